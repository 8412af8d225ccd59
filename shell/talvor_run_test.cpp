// Runs the shipped binary the way a user does and checks what the shell sees.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Each case gets its own scratch folder, and commands run from it, so relative names in the
// arguments land there.
class TalvorBinary : public ::testing::Test {
 protected:
  // Exit status as the shell reports it (0..255).
  int Run(const std::string& args) {
    // args is spliced into the shell command unquoted, so callers quote any path that may hold
    // spaces. Output is discarded, so only the exit status and the files are checked.
    std::string cmd = "cd '" + dir_.string() + "' && '" TALVOR_BINARY "' " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // A run ended by a signal gives -1000, which no expected status here equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  // A file the run left in the test's directory, whole.
  std::string ReadFile(const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  ScratchFolder scratch_;
  // Declared after scratch_, so the folder exists before its path is read.
  const fs::path dir_ = scratch_.path();
};

TEST_F(TalvorBinary, ExitCodesAsTheShellSeesThem) {
  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n";
  // The in-process exit codes -1, -2 and -3 reach the shell as their low eight bits: 255, 254 and
  // 253.
  EXPECT_EQ(Run(""), 255);
  EXPECT_TRUE(fs::is_empty(dir_ / "d.txt") == false);
  // The design is read before the report is opened, so a run without a design creates no default
  // report.
  EXPECT_FALSE(fs::exists(dir_ / "QexResources.txt"));
  EXPECT_EQ(Run("missing.txt"), 255);
  EXPECT_EQ(Run("d.txt no/r.txt"), 254);
  EXPECT_EQ(Run("d.txt r.txt no/l.txt"), 253);
  // The report is opened before the log, so a failing log still leaves the report created, and
  // empty.
  EXPECT_TRUE(fs::exists(dir_ / "r.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  std::ofstream(dir_ / "built.txt") << "[MISC]\nDSP=1;\n[CARDS]\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";
  // /dev/full opens but rejects writes, so the report step fails with 254 after a successful
  // build.
  EXPECT_EQ(Run("built.txt /dev/full"), 254) << "a report that cannot be written is a failure";
  EXPECT_EQ(Run("built.txt r.txt /dev/full"), 0) << "a log that cannot be written is not";
  // 45 is 16 + 12 + 17: the lines CORE_BUILD=1234, DSP=0/20150 and DELAY=0/16777216, each with its
  // newline.
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 45u);
}

TEST_F(TalvorBinary, LoadErrorLeavesEmptyReportAndDiagnosticsInTheLog) {
  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nSLOT9=8IN;\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";
  // The SLOT9=8IN line fails the load: exit 1, and the report, opened before the build, stays
  // empty.
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  std::ifstream log(dir_ / "l.txt");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" !! Load error  'SLOT9=8IN'\n"), std::string::npos) << text;
  // The log holds both the error line for that card and the section progress line.
  EXPECT_NE(text.find("Loading SpeakerEQ.\n"), std::string::npos) << text;
}

TEST_F(TalvorBinary, DesignWithoutModulesReportsTheProcessorCapacity) {
  struct Case {
    const char* misc;
    const char* report;
  };
  // The available figures grow by 20150 and 16777216 per DSP. Used DSP time comes only from the
  // cuts: DSP=2 has one cut, 430 + 420 = 850 ns, and DSP=4 has three, 3 * 850 = 2550.
  const Case cases[] = {
      {"DSP=1;", "CORE_BUILD=1234\nDSP=0/20150\nDELAY=0/16777216\n"},
      // Every cut between DSPs carries a sending and a receiving link of at
      // least two slots: (15 * 2 + 400) + (10 * 2 + 400) ns per cut.
      {"DSP=2;", "CORE_BUILD=1234\nDSP=850/40300\nDELAY=0/33554432\n"},
      {"DSP=4;", "CORE_BUILD=1234\nDSP=2550/80600\nDELAY=0/67108864\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misc);
    // One card in slot 1 and no modules, so nothing but the cuts costs time.
    std::ofstream(dir_ / "d.txt") << "[MISC]\n" << c.misc << "\n[CARDS]\nSLOT1=4IN4OUT;\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";
    EXPECT_EQ(Run("d.txt r.txt"), 0);
    std::ifstream report(dir_ / "r.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.report);
  }
  // The shipped example runs the same way.
  EXPECT_EQ(Run("'" VELMIRA_SOURCE_DIR "/examples/small_room.txt' example.txt"), 0);
  // Only the size is checked: 45 bytes, the same as the report checked at the end of the exit-code
  // test.
  EXPECT_EQ(fs::file_size(dir_ / "example.txt"), 45u);
}

TEST_F(TalvorBinary, SpeakerEQAndArrayEQSectionsAreRead) {
  std::string preset = "{1, Lobby}, {A5";
  // The preset entry is a header, then A5 followed by 36 zeros, closed when the file is written.
  for (int i = 1; i < 37; ++i) preset += ", 0";
  std::ofstream(dir_ / "d.txt") << "[SpeakerEQ]\n" << preset << "};\n[ArrayEQ]\n{2, 30, 1.5, 7, 8};\n"
                                << "[MISC]\nDSP=1;\n[CARDS]\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 0);
  std::ifstream log(dir_ / "l.txt");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // The three progress lines must appear together and in this order, though the design has no
  // GROUP section.
  EXPECT_NE(text.find("Loading SpeakerEQ.\nLoading ArrayEQ.\nLoading GROUP.\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find(" !! Load error"), std::string::npos) << text;
}

TEST_F(TalvorBinary, IOModulesPutTheirChannelsIntoTheFigures) {
  // Input over 12 global channels and output over 8: 14 ns a channel and
  // 600 ns each.
  EXPECT_EQ(Run("'" VELMIRA_SOURCE_DIR "/examples/stage_io.txt' r.txt l.txt"), 0);
  std::ifstream report(dir_ / "r.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  // (600 + 12 * 14) + (600 + 8 * 14) = 768 + 712 = 1480.
  EXPECT_EQ(text, "CORE_BUILD=1234\nDSP=1480/20150\nDELAY=0/16777216\n");

  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN;\n[CREATOR]\n[MODULE]\n"
                                << "Mics(1): IN (3, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};\n[CONNECTION]\n";
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  std::ifstream log(dir_ / "l.txt");
  std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // The IN module names slot 3 while only slot 1 holds a card; the reason line must come directly
  // before the load error.
  EXPECT_NE(logged.find("Corresponding IO card doesn't exist(slot no. 3)\n !! Load error  'Mics(1): IN (3, 4)"),
            std::string::npos)
      << logged;
}

TEST_F(TalvorBinary, GpoAndLoopbackModulesAddNoFigures) {
  // Both shipped designs carry four inputs and four outputs and nothing
  // else that costs time: (600 + 4 * 14) ns each way.
  for (const char* example : {"relay_panel.txt", "feedback_loop.txt"}) {
    SCOPED_TRACE(example);
    EXPECT_EQ(Run(std::string("'" VELMIRA_SOURCE_DIR "/examples/") + example + "' r.txt l.txt"), 0);
    // 600 + 4 * 14 = 656 each way, 1312 in all, for both designs.
    EXPECT_EQ(ReadFile("r.txt"), "CORE_BUILD=1234\nDSP=1312/20150\nDELAY=0/16777216\n");
  }

  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nGPSLOT1=GPIO;\n[CREATOR]\n[MODULE]\n"
                                << "Relays(1): GPO (1): {ON, OFF, ON};\n[CONNECTION]\n";
  // The GPO statement on the GPIO card fails the load, and the report stays empty.
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  const std::string logged = ReadFile("l.txt");
  EXPECT_NE(logged.find(" !! Load error  'Relays(1): GPO (1): {ON, OFF, ON}'"), std::string::npos) << logged;
}

TEST_F(TalvorBinary, NetworkCardModuleCountsItsChannels) {
  // Eight inputs and sixteen outputs: (600 + 8 * 14) + (600 + 16 * 14) ns.
  EXPECT_EQ(Run("'" VELMIRA_SOURCE_DIR "/examples/network_stage.txt' r.txt l.txt"), 0);
  // (600 + 8 * 14) + (600 + 16 * 14) = 712 + 824 = 1536.
  EXPECT_EQ(ReadFile("r.txt"), "CORE_BUILD=1234\nDSP=1536/20150\nDELAY=0/16777216\n");

  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=COBRANET16;\n[CREATOR]\n[MODULE]\n"
                                << "Net{\"A\"}(1): COBRANET (1, 12, 0, \"S\", 10.0.0.5, 00-00-00-00-00-00, \"\"): "
                                << "{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:"
                                << "{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{1, 1};\n[CONNECTION]\n";
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  const std::string logged = ReadFile("l.txt");
  // The COBRANET statement on this card is refused with a conflict line directly before the load
  // error.
  EXPECT_NE(logged.find("Conflict between MODULES(I/O) and CARDS.\n !! Load error  'Net{\"A\"}(1): COBRANET"),
            std::string::npos)
      << logged;
}

TEST_F(TalvorBinary, RoutersAndSelectorsAddNoFigures) {
  // Only the eight inputs and four outputs cost time: (600 + 8 * 14) +
  // (600 + 4 * 14) ns.
  EXPECT_EQ(Run("'" VELMIRA_SOURCE_DIR "/examples/zone_router.txt' r.txt l.txt"), 0);
  // (600 + 8 * 14) + (600 + 4 * 14) = 712 + 656 = 1368.
  EXPECT_EQ(ReadFile("r.txt"), "CORE_BUILD=1234\nDSP=1368/20150\nDELAY=0/16777216\n");

  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN;\n[CREATOR]\n[MODULE]\n"
                                << "Buses(1): ROUTER {4, 12}: {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};\n[CONNECTION]\n";
  // A ROUTER statement alone on a 4IN card fails the load.
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  const std::string logged = ReadFile("l.txt");
  EXPECT_NE(logged.find(" !! Load error  'Buses(1): ROUTER {4, 12}"), std::string::npos) << logged;
}

TEST_F(TalvorBinary, GroupSectionLoadsAndABadStatementFailsTheLoad) {
  // Groups add no processing: the figures are those of the same rack without them.
  EXPECT_EQ(Run("'" VELMIRA_SOURCE_DIR "/examples/stage_groups.txt' r.txt l.txt"), 0);
  // The same 1480 as stage_io.txt gives.
  EXPECT_EQ(ReadFile("r.txt"), "CORE_BUILD=1234\nDSP=1480/20150\nDELAY=0/16777216\n");

  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4OUT;\n[CREATOR]\n[MODULE]\n"
                                << "M1(1): 4IN4OUT (1): {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, "
                                << "{Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}: {0, OFF, OFF}, {0, OFF, OFF}, "
                                << "{0, OFF, OFF}, {0, OFF, OFF};\n[CONNECTION]\n"
                                << "[GROUP]\nGROUP1 GAIN {M1};\nGROUP2 SELECTOR {M1};\n";
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  const std::string logged = ReadFile("l.txt");
  EXPECT_NE(logged.find(" !! Load error  'GROUP2 SELECTOR {M1}'\n"), std::string::npos) << logged;
  // Only the failing statement is echoed: GROUP1, which comes before it, must not appear in the
  // log at all.
  EXPECT_EQ(logged.find("GROUP1 GAIN"), std::string::npos) << logged;
}

TEST_F(TalvorBinary, SurroundDecoderDesignsCalculate) {
  // Eight decoded inputs and eight outputs: (600 + 8 * 14) ns each way.
  EXPECT_EQ(Run("'" VELMIRA_SOURCE_DIR "/examples/home_theater.txt' r.txt l.txt"), 0);
  // (600 + 8 * 14) * 2 = 712 * 2 = 1424.
  EXPECT_EQ(ReadFile("r.txt"), "CORE_BUILD=1234\nDSP=1424/20150\nDELAY=0/16777216\n");

  std::ofstream(dir_ / "d.txt") << "[MISC]\nDSP=1;\n[CARDS]\nSLOT2=SURROUND;\n[CREATOR]\n[MODULE]\n"
                                << "Surr1{\"Main\"}(1): SURROUND (2):{A,N,S,0,0};\n[CONNECTION]\n";
  EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
  EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
  const std::string logged = ReadFile("l.txt");
  // The statement's whole text must follow the error marker.
  EXPECT_NE(logged.find(" !! Load error  'Surr1{\"Main\"}(1): SURROUND (2):{A,N,S,0,0}'"), std::string::npos)
      << logged;
}

// Designs that cannot be built end with exit 1 and an empty report, and the
// log says why.
TEST_F(TalvorBinary, FailedBuildsSayWhyInTheLog) {
  const std::string head = "[CARDS]\n[CREATOR]\n[MODULE]\n";
  // Large enough for the longest line built below, "c1250 : G1249(B1), G1250(A1);\n", which is 30
  // characters.
  char line[64];
  std::string delays = "[MISC]\nDSP=2;\n" + head;
  // Eight DELAY modules with eight taps each, on a design of two DSPs.
  for (int i = 1; i <= 8; ++i) {
    std::snprintf(line, sizeof line, "D%d : DELAY {8}", i);
    delays += line;
    for (int tap = 0; tap < 8; ++tap) delays += ":{96000, OFF}";
    delays += ";\n";
  }
  delays += "[CONNECTION]\n";
  std::string chain = "[MISC]\nDSP=4;\n" + head;
  std::string joins = "[CONNECTION]\n";
  // Gains G1001 to G1250, each fed from the previous one's B1 into its own A1: 249 links.
  for (int i = 1001; i <= 1250; ++i) {
    std::snprintf(line, sizeof line, "G%d : GAIN {0, OFF};\n", i);
    chain += line;
    std::snprintf(line, sizeof line, "c%d : G%d(B1), G%d(A1);\n", i, i - 1, i);
    // Skipped for the first gain, whose predecessor G1000 does not exist.
    if (i > 1001) joins += line;
  }
  chain += joins;
  std::string bands;
  for (int band = 0; band < 31; ++band) bands += "0, ";
  std::string geqs = "[MISC]\nDSP=2;\n" + head + "Sum : GAIN {0, OFF};\n";
  // Twenty GEQ modules of 31 bands each; only Q10 is linked, into Sum.
  for (int i = 10; i < 30; ++i) {
    std::snprintf(line, sizeof line, "Q%d : GEQ {", i);
    geqs += line;
    geqs += bands;
    geqs += "OFF, OFF};\n";
  }
  geqs += "[CONNECTION]\nc : Q10(B1), Sum(A1);\n";

  struct Case {
    const char* name;
    std::string design;
    const char* logged;
  };
  // Each row gives the reason the build must log. All of them fail after the text has loaded, so
  // no load error line may appear.
  const Case cases[] = {
      {"delay lines on the first of two DSPs", delays,
       "Cannot fit DSP1: processing time of 26654 ns is over its 20150, and the cut after it cannot move back.\n"},
      {"a chain of 250 gains on four DSPs", chain,
       "Cannot fit DSP1: processing time of 31070 ns is over its 20150, and the cut after it cannot move back.\n"},
      {"20 graphic equalisers on the first of two DSPs", geqs,
       "Cannot fit DSP1: work memory of 25700 bytes is over its 24576, and the cut after it cannot move back.\n"},
      {"two gains feeding each other",
       "[MISC]\nDSP=1;\n" + head + "A : GAIN {0, OFF};\nB : GAIN {0, OFF};\n"
       "[CONNECTION]\nab : A(B1), B(A1);\nba : B(B1), A(A1);\n",
       "Modules feed each other in a loop through 'B'.\n"},
      {"COBRANET on an input card",
       "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=8IN;\n[CREATOR]\n[MODULE]\n"
       "Net{\"A\"}(1): COBRANET (1, 8, 0, \"S\", 10.0.0.5, 00-00-00-00-00-00, \"\"): "
       "{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{0, OFF}:{1, 1};\n[CONNECTION]\n",
       "Module 'Net': the card in slot 1 has no 'SysDesc' generator.\n"},
      {"five DSPs", "[MISC]\nDSP=5;\n" + head + "[CONNECTION]\n", "Number of DSPs 5 is out of range (1 to 4).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ / "d.txt", std::ios::trunc) << c.design;
    // Every row fails the build: exit 1, and the report opened before it stays empty.
    EXPECT_EQ(Run("d.txt r.txt l.txt"), 1);
    EXPECT_EQ(fs::file_size(dir_ / "r.txt"), 0u);
    const std::string logged = ReadFile("l.txt");
    EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    EXPECT_EQ(logged.find(" !! Load error"), std::string::npos) << logged;
  }
}

TEST_F(TalvorBinary, AbsolutePathsWork) {
  std::ofstream(dir_ / "d.txt") << "";
  std::string d = (dir_ / "d.txt").string(), r = (dir_ / "r.txt").string();
  // An empty design never builds: exit 1 and an empty report at the absolute path.
  EXPECT_EQ(Run("'" + d + "' '" + r + "'"), 1);
  EXPECT_TRUE(fs::exists(r));
  EXPECT_EQ(fs::file_size(r), 0u);
}

}  // namespace
