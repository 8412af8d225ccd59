#pragma once
// Pennock's application object: the start-up that makes sure one copy runs,
// works out where firmware files and settings live, reads the command line,
// loads the four firmware catalogs from the patterns in the profile and runs
// the main dialog.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/ref.h"
#include "platform/profile_store.h"
#include "platform/single_instance.h"
#include "programmer/command_line.h"
#include "programmer/device_family.h"
#include "programmer/firmware/firmware_interfaces.h"

// What start-up learns from the system, gathered in one place so that tests
// can run start-up in folders of their own.
struct StartupEnvironment {
  std::string modulePath;        // the running program; empty when unknown
  std::string currentDirectory;  // empty when unknown
  std::string runtimeFolder;     // where the instance lock lives; empty: none
  std::string userProfilePath;   // the per-user profile file; empty: none
};

// The environment of this process.
StartupEnvironment CurrentEnvironment();

class CPennockApp {
 public:
  // The marker a running copy is found by.
  static constexpr char kInstanceName[] = "5C0E2B7A-93D4-4F61-A8E2-1D7B46C9F035";
  // The maker's key the per-user profile lives under.
  static constexpr char kProfileKey[] = "Orvane Corp.";
  // The per-user profile beneath the maker's key, named after the program.
  static constexpr char kUserProfileName[] = "Pennock.ini";

  // The main dialog, run modally with the application it belongs to.
  using MainDialog = std::function<void(CPennockApp& app)>;

  CPennockApp();
  ~CPennockApp();

  // The whole start-up; always false, since the program ends when the main
  // dialog closes. `runDialog` may be empty (nothing is shown).
  bool InitInstance(int argc, const char* const* argv, const StartupEnvironment& env,
                    const MainDialog& runDialog);

  // False when this is the first copy (it then holds the instance lock for
  // the rest of its run) or when no running copy listens; true when a
  // running copy was asked to come to the front.
  bool ActivateRunningInstance(const std::string& name);

  // Replaces the four catalogs by new ones built from the profile's patterns
  // and loaded from the firmware directory. A family whose patterns cannot
  // make a catalog gets an empty one.
  void ReloadFirmwareCollections();

  const CCommandLineInfoEx& commandLine() const { return commandLine_; }
  const std::string& firmwareDirectory() const { return firmwareDirectory_; }
  const ProfileStore& profile() const { return profile_; }
  // The family's catalog; null only for DeviceFamily::None or before
  // ReloadFirmwareCollections.
  IFirmwareCol* collection(DeviceFamily family) const;
  // The lock this copy holds when it is the first; the main dialog listens
  // for later copies with it.
  const InstanceLock* instanceLock() const { return lock_.get(); }

 private:
  std::string runtimeFolder_;
  std::unique_ptr<InstanceLock> lock_;
  CCommandLineInfoEx commandLine_;
  std::string firmwareDirectory_;
  ProfileStore profile_{""};
  // Qex processors, Harva devices, KV-41 units and KV-13 units.
  std::array<Ref<IFirmwareCol>, 4> collections_;
};
