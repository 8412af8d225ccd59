// Runs the calculator on designs with parametric equalisers, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

// Builds design text and runs it through TalvorRunFixture; the tests read its log_ and report_.
class ParamEQDesign : public TalvorRunFixture {
 protected:
  // Puts one DSP, a 4IN4 card in slot 1, the given EQ_OPTIMIZATION, the module lines and the
  // connection lines into one design text.
  static std::string Design(const char* optimization, const std::string& modules, const std::string& connections) {
    return std::string("[MISC]\nDSP=1;\nEQ_OPTIMIZATION=") + optimization +
           ";\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

// Five bands, given to both modules so that the layouts match the n = 2, B = 10 builder cases.
const char* const kFiveBands =
    "{5}: {100, 1, 3, -12, LS, OFF}: {250, 1.4, -2, -12, B, OFF}: {1000, 2, 1.5, -12, B, OFF}:"
    " {4000, 1, -1, -12, B, OFF}: {10000, 0.7, 2, -12, HS, OFF};\n";

// The DSP times in the reports equal the IIR procedure test's figures: 1380 and 1094 side by side,
// and 1600 and 1178 with the filler.
TEST_F(ParamEQDesign, FiltersAreCountedUnderBothOptimizations) {
  struct Case {
    const char* name;
    const char* optimization;
    std::string connections;
    const char* report;
  };
  const Case cases[] = {
      // Two 5-band filters side by side: one procedure, n = 2, B = 10.
      {"side by side", "HIGH_Q", "", "CORE_BUILD=1234\nDSP=1380/20150\nDELAY=0/16777216\n"},
      {"side by side", "MIN_RESOURCES", "", "CORE_BUILD=1234\nDSP=1094/20150\nDELAY=0/16777216\n"},
      // In a chain a filler of 3 (HIGH_Q) or 2 bands waits between them.
      {"chained", "HIGH_Q", "c1 : A(B1), B(A1);\n", "CORE_BUILD=1234\nDSP=1600/20150\nDELAY=0/16777216\n"},
      {"chained", "MIN_RESOURCES", "c1 : A(B1), B(A1);\n", "CORE_BUILD=1234\nDSP=1178/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.optimization);
    // A is declared as PARAMEQ and B as PEQ, each with the same five bands.
    const std::string modules = std::string("A (1) : PARAMEQ ") + kFiveBands + "B (2) : PEQ " + kFiveBands;
    EXPECT_EQ(RunText(Design(c.optimization, modules, c.connections)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(ParamEQDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/parametric_eq.txt"), 0) << log_;
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=1500/20150\nDELAY=0/16777216\n");
}

// A 1-band filter loads but stops at QModule's builder with its log line, while 32 bands fail
// already at load. Both runs return 1 and leave the report empty.
TEST_F(ParamEQDesign, FiltersTheProcedureCannotTakeFailTheBuild) {
  std::string bands32 = "{32}";
  for (int i = 0; i < 32; ++i) bands32 += ": {1000, 1, 0, -12, B, OFF}";
  struct Case {
    const char* name;
    std::string modules;
    const char* log;
  };
  const Case cases[] = {
      {"one band", "Mono (1) : PARAMEQ {1}: {1000, 1, 0, -12, B, OFF};\n",
       "Filter 'Mono' has 1 band(s): a filter needs at least two bands\nError @ Totalizer::Init()\n"},
      {"32 bands", "Big (1) : PARAMEQ " + bands32 + ";\n", " !! Load error  'Big (1) : PARAMEQ {32}: {1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design("HIGH_Q", c.modules, "")), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(c.log), std::string::npos) << log_;
  }
}

}  // namespace
