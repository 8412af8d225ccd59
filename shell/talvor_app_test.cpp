/*
 * Tests the shell in-process: first how ParseCommandLine splits arguments, then whole runs of
 * CTalvorApp. Most runs use FakeBuild, a build entry that records its arguments in g_entry and
 * hands back a FakeConfig with fixed figures. RunTest gives each case a scratch folder and a Run
 * helper that puts a program name in front of the arguments. Cases check the exit code, the files
 * left in the folder and their bytes, and what the build was given. One case uses the real
 * BuildDesign entry, and the report-failure cases cap file size with FileSizeLimit.
 */
#include "shell/talvor_app.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/qex_config_stub.h"
#include "config/trace_log.h"
#include "platform/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, ArgumentsCountByPosition) {
  struct Case {
    std::vector<const char*> args;
    std::string design, report, log;
    int32_t unit;
  };
  // Each row gives the arguments after the program name, then the expected design, report, log and
  // unit. An empty second argument replaces the default report name with an empty one. atoi gives
  // 0 for "x7" and 7 for "7x". Only one leading dash is stripped, so "--r.txt" keeps one.
  const Case cases[] = {
      {{}, "", "QexResources.txt", "", 160},
      {{"d.txt"}, "d.txt", "QexResources.txt", "", 160},
      {{"d.txt", "r.txt"}, "d.txt", "r.txt", "", 160},
      {{"d.txt", ""}, "d.txt", "", "", 160},
      {{"d.txt", "r.txt", "l.txt", "12"}, "d.txt", "r.txt", "l.txt", 12},
      {{"d.txt", "r.txt", "l.txt", "x7"}, "d.txt", "r.txt", "l.txt", 0},
      {{"d.txt", "r.txt", "l.txt", "7x", "extra"}, "d.txt", "r.txt", "l.txt", 7},
      {{"-d.txt", "--r.txt"}, "d.txt", "-r.txt", "", 160},
      {{"/abs/d.txt", "/abs/r.txt"}, "/abs/d.txt", "/abs/r.txt", "", 160},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"talvor"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(argv));
    CCommandLineInfoEx info;
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);
    EXPECT_EQ(info.m_strFileName, c.design);
    EXPECT_EQ(info.m_reportFileName, c.report);
    EXPECT_EQ(info.m_logFileName, c.log);
    EXPECT_EQ(info.m_unitNumber, c.unit);
    // Every argument is counted, stored or not, so the row ending in "extra" expects 5.
    EXPECT_EQ(info.m_argumentCount, static_cast<int32_t>(c.args.size()));
  }
}

// A configuration that reports fixed figures, and a build entry double that
// records what the run handed it.
class FakeConfig : public RCObjectRootEx<RCObjectSingleThreadModel>, public QexConfigSetupStub {
 public:
  // Counts destructions so a test can check that the run released the configuration exactly once.
  virtual ~FakeConfig() { ++destroyed; }
  bool GetResourceUsage(uint32_t used[3], uint32_t available[3]) override {
    WriteLog("figures asked\n");
    // 4000000000 is above the largest int32, so the report shows it intact only if it is printed
    // as unsigned.
    const uint32_t u[3] = {12345, 4000000000u, 7}, a[3] = {40300, 33554432, 49152};
    for (int i = 0; i < 3; ++i) used[i] = u[i], available[i] = a[i];
    return true;
  }
  static inline int destroyed = 0;
};

// Shared by FakeBuild and the tests; SetUp and each table row reset it, since it outlives every
// run.
struct EntryCall {
  bool succeed = true;
  int32_t presetDspCount = -1, unitId = -1;
  std::string text;
  bool textHasTwoNuls = false;
  int calls = 0;
} g_entry;

bool FakeBuild(int32_t preset, int32_t unit, const char* text, LoadErrorRecord* record,
               IProgressNotify2* sink, Ref<IQexConfigSetup>* out) {
  ++g_entry.calls;
  g_entry.presetDspCount = preset;
  g_entry.unitId = unit;
  g_entry.text = text;
  // The string copy stops at the first NUL, so the two bytes after its length are ReadDesign's
  // padding; for an empty design they are text[0] and text[1].
  g_entry.textHasTwoNuls = text[g_entry.text.size()] == '\0' && text[g_entry.text.size() + 1] == '\0';
  EXPECT_NE(record, nullptr);
  EXPECT_NE(sink, nullptr);
  // Goes through the log sink, so it reaches a file only when the run was given a log.
  WriteLog("building %s\n", "now");
  if (!g_entry.succeed) return false;
  return CreateObject<RCObject2<FakeConfig>>(NullStruct{}, out);
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_entry = {};
    FakeConfig::destroyed = 0;
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  int Run(std::vector<std::string> args) {
    std::vector<const char*> argv{"talvor"};
    for (auto& a : args) argv.push_back(a.c_str());
    CTalvorApp app(&FakeBuild);
    // InitInstance returns false on success as well, so the exit code is the only result.
    EXPECT_FALSE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
    return app.ExitInstance();
  }

  ScratchFolder scratch_;
  // Initialised after scratch_, which is declared first, so the folder exists when its path is
  // taken.
  const fs::path dir_ = scratch_.path();
};

TEST_F(RunTest, SuccessWritesThreeReportLinesAndTheLog) {
  std::ofstream(Path("d.txt"), std::ios::binary) << "[MISC]\nDSP=1;\n";
  // The fourth argument, 161, must reach the entry as the unit id; the preset count passed is the
  // literal 0.
  EXPECT_EQ(Run({Path("d.txt"), Path("r.txt"), Path("l.txt"), "161"}), 0);
  EXPECT_EQ(Read(Path("r.txt")), "CORE_BUILD=1234\nDSP=12345/40300\nDELAY=4000000000/33554432\n");
  // Both lines land in the log because the sink is set before the build and cleared only when
  // InitInstance returns.
  EXPECT_EQ(Read(Path("l.txt")), "building now\nfigures asked\n");
  EXPECT_EQ(g_entry.presetDspCount, 0);
  EXPECT_EQ(g_entry.unitId, 161);
  EXPECT_EQ(g_entry.text, "[MISC]\nDSP=1;\n");
  EXPECT_TRUE(g_entry.textHasTwoNuls);
  EXPECT_EQ(FakeConfig::destroyed, 1) << "the configuration is released after the report";
}

// The configuration holds the run's progress sink and releases it with
// itself; the sink is one static object for every run, so no release may
// free it.
TEST_F(RunTest, TheProgressSinkOutlivesEveryBuildThatHoldsIt) {
  std::ofstream(Path("d.txt"), std::ios::binary) << "[MISC]\nDSP=1;\n[CARDS]\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";
  const std::string design = Path("d.txt"), report = Path("r.txt");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const char* argv[] = {"talvor", design.c_str(), report.c_str()};
    // The default constructor uses the real BuildDesign entry, so a real configuration holds the
    // sink, not FakeConfig.
    CTalvorApp app;
    EXPECT_FALSE(app.InitInstance(3, argv));
    EXPECT_EQ(app.ExitInstance(), 0);
    // The second run must give the same bytes as the first.
    EXPECT_EQ(Read(report), "CORE_BUILD=1234\nDSP=0/20150\nDELAY=0/16777216\n");
  }
}

TEST_F(RunTest, FailuresGiveTheirExitCodesAndLeaveTheRightFiles) {
  std::ofstream(Path("d.txt")) << "x";
  // Sparse: the length does not fit 32 bits, the disk holds nothing.
  std::ofstream(Path("big.txt")) << "[MISC]\n";
  // A length of 2^32 + 7 exceeds the uint32 range, so ReadDesign refuses the file before reading
  // any of it.
  fs::resize_file(Path("big.txt"), (uint64_t{1} << 32) + 7);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool succeed;
    int exitCode;
    bool reportExists;
    int entryCalls;
  };
  // The report is opened only after the design is read, so design failures leave no r.txt. The log
  // is opened after the report, so a log failure leaves an empty r.txt.
  const Case cases[] = {
      {"no arguments", {}, true, -1, false, 0},
      {"missing design", {Path("nope.txt"), Path("r.txt")}, true, -1, false, 0},
      {"design is a folder", {dir_.string(), Path("r.txt")}, true, -1, false, 0},
      {"design longer than 32 bits", {Path("big.txt"), Path("r.txt")}, true, -1, false, 0},
      {"report in missing folder", {Path("d.txt"), Path("no/r.txt")}, true, -2, false, 0},
      {"log in missing folder", {Path("d.txt"), Path("r.txt"), Path("no/l.txt")}, true, -3, true, 0},
      {"build fails", {Path("d.txt"), Path("r.txt"), Path("l.txt")}, false, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("r.txt"));
    g_entry = {};
    g_entry.succeed = c.succeed;
    EXPECT_EQ(Run(c.args), c.exitCode);
    EXPECT_EQ(fs::exists(Path("r.txt")), c.reportExists);
    if (c.reportExists) {
      EXPECT_EQ(fs::file_size(Path("r.txt")), 0u);
    }
    EXPECT_EQ(g_entry.calls, c.entryCalls);
  }
  // Only the build-fails row writes l.txt; the failing log row points into a missing folder.
  EXPECT_EQ(Read(Path("l.txt")), "building now\n") << "the failed build's diagnostics stay in the log";
}

// Restores the file size limit and SIGXFSZ on leaving a test case.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of killing the test
  // process; with RLIM_INFINITY the saved limit is kept.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    if (bytes == RLIM_INFINITY) return;
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(RunTest, AReportThatCannotBeWrittenFailsTheRunAndLeavesNoHalfReport) {
  std::ofstream(Path("d.txt")) << "x";
  const std::string whole = "CORE_BUILD=1234\nDSP=12345/40300\nDELAY=4000000000/33554432\n";
  struct Case {
    const char* name;
    std::string report, log;
    rlim_t fileSizeLimit;  // bytes any file of the run may grow to
    bool succeed;
    int exitCode;
    std::string reportText;  // checked when the report is in the folder
    std::vector<std::string> files;  // the folder afterwards
  };
  // The whole report is 16 + 16 + 26 = 58 bytes, so a 30-byte limit cuts it inside its second
  // line. /dev/full opens but refuses every write. Either failure makes WriteReport return false,
  // and EmptyReport then truncates r.txt to zero bytes. A log that cannot be written leaves the
  // exit code alone.
  const Case cases[] = {
      {"report on a full disk", "/dev/full", "", RLIM_INFINITY, true, -2, "", {"d.txt"}},
      {"report on a full disk, with a log", "/dev/full", Path("l.txt"), RLIM_INFINITY, true, -2, "",
       {"d.txt", "l.txt"}},
      {"report on a full disk, build fails", "/dev/full", "", RLIM_INFINITY, false, 1, "", {"d.txt"}},
      {"report cut after 30 bytes", Path("r.txt"), "", 30, true, -2, "", {"d.txt", "r.txt"}},
      {"log on a full disk", Path("r.txt"), "/dev/full", RLIM_INFINITY, true, 0, whole,
       {"d.txt", "r.txt"}},
      {"log on a full disk, build fails", Path("r.txt"), "/dev/full", RLIM_INFINITY, false, 1, "",
       {"d.txt", "r.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("r.txt"));
    fs::remove(Path("l.txt"));
    g_entry = {};
    g_entry.succeed = c.succeed;
    std::vector<std::string> args{Path("d.txt"), c.report};
    if (!c.log.empty()) args.push_back(c.log);
    int code;
    {
      // The limit covers Run alone, so the checks below can read files freely.
      FileSizeLimit limit(c.fileSizeLimit);
      code = Run(args);
    }
    EXPECT_EQ(code, c.exitCode);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
    // Sorted because directory iteration order is unspecified.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
    if (fs::exists(Path("r.txt"))) {
      EXPECT_EQ(Read(Path("r.txt")), c.reportText);
    }
    if (fs::exists(Path("l.txt"))) {
      EXPECT_EQ(Read(Path("l.txt")), "building now\nfigures asked\n") << "the log stays whole";
    }
    // Every row reaches the build, since both files open before it is called.
    EXPECT_EQ(g_entry.calls, 1);
  }
}

TEST_F(RunTest, EmptyDesignIsReadAndEmptyReportNameMeansCalcResult) {
  // A zero-length design still reads successfully and hands the build only the two NUL bytes.
  std::ofstream(Path("empty.txt"));
  fs::path cwd = fs::current_path();
  // The relative names resolve against the scratch folder, so the fallback report lands there.
  fs::current_path(dir_);
  int code = Run({"empty.txt", ""});
  fs::current_path(cwd);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_entry.text, "");
  EXPECT_TRUE(g_entry.textHasTwoNuls);
  EXPECT_TRUE(fs::exists(dir_ / "calc_result.txt"));
  // The empty argument is stored as given, so the run's own fallback picks the name, not the
  // parser's default.
  EXPECT_FALSE(fs::exists(dir_ / "QexResources.txt"));
}

}  // namespace
