/*
 * Starts the programmer: keeps it to one running instance, picks the firmware folder and the
 * settings profile, loads each device family's firmware catalog from that folder, then runs the
 * main dialog. CurrentEnvironment gathers the program path, the working directory, the runtime
 * folder and the user profile path, and InitInstance uses them in that order. Catalogs are read
 * only after the profile is chosen, because their file patterns come from it. collection maps a
 * family to its catalog.
 */
#include "programmer/pennock_app.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/diagnostics.h"
#include "programmer/firmware/firmware_catalog.h"

namespace {

std::string WithSlash(std::string folder) {
  // "/opt/pennock" becomes "/opt/pennock/"; an empty string becomes "/".
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

// The program's file name with the extension ".INI", as the private profile
// file is named.
std::string DefaultProfileFileName(const std::string& modulePath) {
  // "/usr/bin/pennock" gives "pennock.INI"; a path with no stem falls back to "pennock.INI".
  std::string stem = std::filesystem::path(modulePath).stem().string();
  if (stem.empty()) stem = "pennock";
  return stem + ".INI";
}

int FamilyIndex(DeviceFamily family) {
  // The index is the family's slot in collections_, in the order of kFirmwareCatalogProfiles; None
  // gives -1.
  switch (family) {
    case DeviceFamily::Qex:
      return 0;
    case DeviceFamily::Harva:
      return 1;
    case DeviceFamily::Mirel:
      return 2;
    case DeviceFamily::Wrendal:
      return 3;
    case DeviceFamily::None:
      break;
  }
  return -1;
}

}  // namespace

StartupEnvironment CurrentEnvironment() {
  StartupEnvironment env;
  std::error_code error;
  // On error the field stays empty, and InitInstance falls back to the working directory and then
  // to ".".
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) env.modulePath = exe.string();
  std::filesystem::path cwd = std::filesystem::current_path(error);
  if (!error) env.currentDirectory = cwd.string();
  env.runtimeFolder = InstanceRuntimeFolder();
  env.userProfilePath = UserProfilePath(CPennockApp::kProfileKey, CPennockApp::kUserProfileName);
  return env;
}

CPennockApp::CPennockApp() = default;
CPennockApp::~CPennockApp() = default;

bool CPennockApp::InitInstance(int argc, const char* const* argv, const StartupEnvironment& env,
                               const MainDialog& runDialog) {
  runtimeFolder_ = env.runtimeFolder;
  // When another instance holds the lock and the activation message goes through, start-up ends
  // here; if sending fails, this instance carries on without the lock.
  if (ActivateRunningInstance(kInstanceName)) return false;

  // Firmware lives beside the program. Without a program path the current
  // directory, or ".", stands in as the folder itself: cutting a component
  // off a folder would search its parent (or, for ".", the root).
  if (!env.modulePath.empty()) {
    firmwareDirectory_ = WithSlash(std::filesystem::path(env.modulePath).parent_path().string());
  } else if (!env.currentDirectory.empty()) {
    firmwareDirectory_ = WithSlash(env.currentDirectory);
  } else {
    firmwareDirectory_ = "./";
  }

  ParseCommandLine(argc, argv, &commandLine_);

  // With this option, both the firmware folder and the profile move to the current directory,
  // overriding the folder picked above.
  if (commandLine_.m_bNoRegistry) {
    std::string here = WithSlash(env.currentDirectory.empty() ? "." : env.currentDirectory);
    firmwareDirectory_ = here;
    profile_ = ProfileStore(here + DefaultProfileFileName(env.modulePath));
  } else {
    profile_ = ProfileStore(env.userProfilePath);
  }

  // This must follow the profile choice, since each family's patterns are read from that profile.
  ReloadFirmwareCollections();

  if (runDialog) runDialog(*this);
  // The result is false whether or not the dialog ran.
  return false;
}

bool CPennockApp::ActivateRunningInstance(const std::string& name) {
  auto lock = std::make_unique<InstanceLock>(runtimeFolder_, name);
  if (lock->TryAcquire()) {
    // The lock is kept in lock_ only when it was acquired.
    lock_ = std::move(lock);
    return false;
  }
  return SendActivation(runtimeFolder_, name);
}

void CPennockApp::ReloadFirmwareCollections() {
  // Resetting first means no catalog from an earlier load survives a failed create.
  for (Ref<IFirmwareCol>& collection : collections_) collection.Reset();

  ProfileTextReader read = [this](std::string_view section, std::string_view entry,
                                  std::string_view fallback) {
    return profile_.GetString(section, entry, fallback);
  };
  for (size_t i = 0; i < collections_.size(); ++i) {
    const FirmwareCatalogProfile& family = kFirmwareCatalogProfiles[i];
    std::vector<std::string> patterns = ReadFirmwarePatterns(family, read);
    if (family.create(patterns, &collections_[i])) continue;
    // The rest of the programmer counts on every family having a catalog: a
    // pattern without ':' leaves the family with an empty one.
    DiagnosticLog("Profile section %s holds a file pattern without ':'; its firmware is not listed",
                  family.section);
    // The result of this second create is not checked.
    family.create({}, &collections_[i]);
  }

  for (Ref<IFirmwareCol>& collection : collections_) {
    // A family whose create left it null is skipped.
    if (collection) collection->Load(firmwareDirectory_);
  }
}

IFirmwareCol* CPennockApp::collection(DeviceFamily family) const {
  int index = FamilyIndex(family);
  // A family without an index gives null instead of indexing with -1.
  return index < 0 ? nullptr : collections_[static_cast<size_t>(index)].get();
}
