/*
 * Runs CPennockApp's start-up inside a scratch folder tree. SetUp makes bin, work, run and cfg
 * folders and points a StartupEnvironment at them, so each test decides where the program seems to
 * live, what the current directory is, where the instance lock goes and where the per-user profile
 * is. Start puts the program name before the arguments and calls InitInstance with a dialog that
 * only counts its runs. LatestFile and Count then read the catalogs through collection(). The
 * tests cover where firmware and settings are found, profile patterns, empty catalogs, reloading
 * and the hand-off to a running copy.
 */
#include "programmer/pennock_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "platform/activation_listener.h"
#include "platform/diagnostics.h"
#include "platform/scratch_folder.h"
#include "platform/test_event_loop.h"

namespace fs = std::filesystem;

namespace {

class PennockStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"bin", "work", "run", "cfg"}) fs::create_directories(root_ / folder);
    // Owner-only access, the same 0700 that the dialog tests give the folder they use as runtime
    // folder.
    fs::permissions(root_ / "run", fs::perms::owner_all);
    env_.modulePath = (root_ / "bin" / "pennock").string();
    env_.currentDirectory = (root_ / "work").string();
    env_.runtimeFolder = (root_ / "run").string();
    // The profile sits under the maker's key and the program's file name, as kProfileKey and
    // kUserProfileName give them; the file exists only when a test writes it.
    env_.userProfilePath = (root_ / "cfg" / "Orvane Corp." / "Pennock.ini").string();
  }

  void Touch(const fs::path& folder, std::initializer_list<const char*> names) {
    // The catalogs here are compared by file name only, so every file gets the same short text.
    for (const char* name : names) std::ofstream(folder / name) << "firmware";
  }
  void WriteFile(const std::string& path, const std::string& text) {
    // The profile's folders under cfg do not exist until the first profile is written.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }

  // Takes the arguments by value so the program name can be put in front as argv[0]. A null
  // dialogRuns means the dialog's runs are not counted. Returns what InitInstance returns, which
  // its header says is always false.
  bool Start(CPennockApp& app, std::vector<const char*> args, int* dialogRuns = nullptr) {
    args.insert(args.begin(), "pennock");
    return app.InitInstance(static_cast<int>(args.size()), args.data(), env_, [=](CPennockApp&) {
      if (dialogRuns) ++*dialogRuns;
    });
  }

  // Fails the test through RequireStep when the family has no catalog or no latest entry. A
  // catalog whose pattern matches no file still gives a latest entry, one without a path, and that
  // comes back as "N/A".
  static std::string LatestFile(const CPennockApp& app, DeviceFamily family) {
    Ref<IFirmwareInfo> info;
    RequireStep(app.collection(family)->GetLatest(&info) && info);
    std::string path;
    if (!info->GetPath(&path)) return "N/A";
    return path;
  }
  // Asks Next for one entry at a time until it stops returning S_OK; an empty catalog counts zero.
  static size_t Count(const CPennockApp& app, DeviceFamily family) {
    Ref<IEnumFirmwareInfo> it;
    RequireStep(app.collection(family)->Enumerate(&it) == S_OK && it);
    size_t n = 0;
    Ref<IFirmwareInfo> info[1];
    while (it->Next(info, nullptr) == S_OK) ++n;
    return n;
  }

  ScratchFolder scratch_;
  const fs::path root_ = scratch_.path();
  StartupEnvironment env_;
};

// Firmware is read beside the program (bin), not from the current directory, so qex_v9.000 in work
// is ignored. The Mirel pattern from the profile matches no file in bin.
TEST_F(PennockStartup, FirmwareBesideTheProgramAndSettingsInTheUserProfile) {
  Touch(root_ / "bin", {"qex_v1.002.frm", "tz4100_v2.000.frm", "kv41_v1.200.mot", "kv13_v23.hex"});
  Touch(root_ / "work", {"qex_v9.000.frm"});
  WriteFile(env_.userProfilePath, "[FN_Base_MIREL]\n2=kv41x_:.mot\n");
  CPennockApp app;
  int dialogRuns = 0;
  // -m turns on m_bShowFormatter; the false result is the normal one, with the dialog run once.
  EXPECT_FALSE(Start(app, {"-m"}, &dialogRuns));
  EXPECT_EQ(dialogRuns, 1);
  EXPECT_TRUE(app.commandLine().m_bShowFormatter);
  EXPECT_EQ(app.firmwareDirectory(), (root_ / "bin").string() + "/");
  EXPECT_EQ(app.profile().path(), env_.userProfilePath);
  EXPECT_EQ(LatestFile(app, DeviceFamily::Qex), (root_ / "bin" / "qex_v1.002.frm").string());
  EXPECT_EQ(LatestFile(app, DeviceFamily::Harva), (root_ / "bin" / "tz4100_v2.000.frm").string());
  EXPECT_EQ(LatestFile(app, DeviceFamily::Mirel), "N/A");  // the profile renamed its pattern
  EXPECT_EQ(LatestFile(app, DeviceFamily::Wrendal), (root_ / "bin" / "kv13_v23.hex").string());
  // DeviceFamily::None has no catalog.
  EXPECT_EQ(app.collection(DeviceFamily::None), nullptr);
}

// With -noregistry both the firmware and the profile come from the current directory. The cfg
// profile's QEX pattern, which would match nothing, is therefore not applied, and qex_v9.000 in
// work is found.
TEST_F(PennockStartup, NoRegistryUsesTheCurrentDirectoryForFirmwareAndSettings) {
  Touch(root_ / "bin", {"qex_v1.002.frm"});
  Touch(root_ / "work", {"qex_v9.000.frm"});
  WriteFile(env_.userProfilePath, "[FN_Base_QEX]\n1=nothing_:.frm\n");
  CPennockApp app;
  Start(app, {"-noregistry"});
  EXPECT_EQ(app.firmwareDirectory(), (root_ / "work").string() + "/");
  // The profile file is named after the program file, with an .INI extension.
  EXPECT_EQ(app.profile().path(), (root_ / "work" / "pennock.INI").string());
  EXPECT_EQ(LatestFile(app, DeviceFamily::Qex), (root_ / "work" / "qex_v9.000.frm").string());
}

// The profile's patterns, written here as prefix:suffix, choose the files of a family; with no
// profile all three qex_ files are in the catalog.
TEST_F(PennockStartup, ProfilePatternSelectsTheFilesOfAFamily) {
  Touch(root_ / "bin", {"qex_vbuild_9.frm", "qex_v7.frm", "qex_build_12.frm"});
  {
    CPennockApp app;
    Start(app, {});
    // Under the default pattern qex_build_12 ranks as the latest of the three.
    EXPECT_EQ(LatestFile(app, DeviceFamily::Qex), (root_ / "bin" / "qex_build_12.frm").string());
    EXPECT_EQ(Count(app, DeviceFamily::Qex), 3u);
  }
  // From here only names that start with qex_v and end in .frm belong to the family.
  WriteFile(env_.userProfilePath, "[FN_Base_QEX]\n1=qex_v:.frm\n");
  CPennockApp app;
  Start(app, {});
  // Only qex_v* files: "build_9" and "7" are their version texts now.
  EXPECT_EQ(LatestFile(app, DeviceFamily::Qex), (root_ / "bin" / "qex_vbuild_9.frm").string());
  EXPECT_EQ(Count(app, DeviceFamily::Qex), 2u);
}

// Neither an empty pattern nor one without the separator makes a catalog. Each such family still
// gets an empty, non-null one and a diagnostic line that names its profile section, while the
// other families load as usual.
TEST_F(PennockStartup, UnusablePatternsLeaveAnEmptyCatalog) {
  Touch(root_ / "bin", {"tz4100_v2.000.frm", "mirel_v1.000.mot", "kv41_v1.100.mot", "kv13_v23.hex"});
  // An empty entry is an empty pattern, not the default.
  WriteFile(env_.userProfilePath, "[FN_Base_HARVA]\n1=\n[FN_Base_MIREL]\n2=kv41.mot\n");
  std::vector<std::string> lines;
  // The sink is swapped in only around Start, so the lines counted come from start-up alone.
  DiagnosticSink old = SetDiagnosticSink([&](std::string_view line) { lines.emplace_back(line); });
  CPennockApp app;
  Start(app, {});
  SetDiagnosticSink(old);
  ASSERT_NE(app.collection(DeviceFamily::Harva), nullptr);
  ASSERT_NE(app.collection(DeviceFamily::Mirel), nullptr);
  EXPECT_EQ(Count(app, DeviceFamily::Harva), 0u);
  EXPECT_EQ(Count(app, DeviceFamily::Mirel), 0u);
  EXPECT_EQ(LatestFile(app, DeviceFamily::Wrendal), (root_ / "bin" / "kv13_v23.hex").string());
  // One line per unusable family, Harva's first.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("FN_Base_HARVA"), std::string::npos);
  EXPECT_NE(lines[1].find("FN_Base_MIREL"), std::string::npos);
}

// Reloading reads the directory again. An entry taken from the old catalog stays usable, because
// old holds a reference to it across the replacement.
TEST_F(PennockStartup, ReloadReplacesTheCatalogsAndKeepsHandedOutEntries) {
  Touch(root_ / "bin", {"qex_v1.002.frm"});
  CPennockApp app;
  Start(app, {});
  Ref<IFirmwareInfo> old;
  ASSERT_TRUE(app.collection(DeviceFamily::Qex)->GetLatest(&old));

  Touch(root_ / "bin", {"qex_v1.010.frm"});
  app.ReloadFirmwareCollections();
  EXPECT_EQ(LatestFile(app, DeviceFamily::Qex), (root_ / "bin" / "qex_v1.010.frm").string());
  EXPECT_EQ(Count(app, DeviceFamily::Qex), 2u);
  std::string path;
  ASSERT_TRUE(old->GetPath(&path));
  EXPECT_EQ(path, (root_ / "bin" / "qex_v1.002.frm").string());
}

// The first copy's dialog returns at once, yet first keeps the lock for as long as the object
// lives. Nobody listens on it yet, so early finds no copy to ask and runs its own dialog without a
// lock.
TEST_F(PennockStartup, ASecondCopyBringsTheFirstForwardOnceItListens) {
  TestApplication();
  CPennockApp first;
  int firstDialog = 0;
  Start(first, {}, &firstDialog);
  ASSERT_NE(first.instanceLock(), nullptr);
  ASSERT_TRUE(first.instanceLock()->held());

  // Started before the first copy has its window: runs as a second copy,
  // without the lock.
  CPennockApp early;
  int earlyDialog = 0;
  Start(early, {}, &earlyDialog);
  EXPECT_EQ(earlyDialog, 1);
  EXPECT_EQ(early.instanceLock(), nullptr);

  // Once a listener uses the first copy's lock, late's request reaches it: no dialog runs, and the
  // callback must fire within 3000 ms of events.
  int activations = 0;
  ActivationListener listener;
  ASSERT_TRUE(listener.Listen(*first.instanceLock(), [&] { ++activations; }));
  CPennockApp late;
  int lateDialog = 0;
  EXPECT_FALSE(Start(late, {}, &lateDialog));
  EXPECT_EQ(lateDialog, 0);
  EXPECT_TRUE(RunEventsUntil([&] { return activations == 1; }, 3000));
}

}  // namespace
