// Runs the calculator on designs with crossovers, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class CrossoverDesign : public TalvorRunFixture {
 protected:
  // Builds a whole design: one DSP, a 4IN4 card in slot 1 and the given EQ_OPTIMIZATION, then the
  // module statements and the connections, which default to none.
  static std::string Design(const char* optimization, const std::string& modules, const std::string& connections = "") {
    return std::string("[MISC]\nDSP=1;\nEQ_OPTIMIZATION=") + optimization +
           ";\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

TEST_F(CrossoverDesign, EveryBandIsAFilterMember) {
  struct Case {
    const char* name;
    const char* optimization;
    std::string modules;
    const char* report;
  };
  const Case cases[] = {
      // Two edges: n = 2, B = 8.
      {"two-way", "HIGH_Q", "X (1) : CROSSOVER2 {Lin24, 500, 0, OFF, OFF}: {Lin24, 500, -3, ON, OFF};\n",
       "CORE_BUILD=1234\nDSP=1290/20150\nDELAY=0/16777216\n"},
      {"two-way", "MIN_RESOURCES", "X (1) : CROSSOVER2 {Lin24, 500, 0, OFF, OFF}: {Lin24, 500, -3, ON, OFF};\n",
       "CORE_BUILD=1234\nDSP=1010/20150\nDELAY=0/16777216\n"},
      // Edge, middle, edge: n = 3, B = 16.
      {"three-way", "HIGH_Q",
       "X (1) : CROSSOVER3 {Lin24, 300, 0, OFF, OFF}: {Lin24, 300, Lin24, 3000, 0, OFF, OFF}:"
       " {Lin24, 3000, 0, OFF, OFF};\n",
       "CORE_BUILD=1234\nDSP=1740/20150\nDELAY=0/16777216\n"},
      {"three-way", "MIN_RESOURCES",
       "X (1) : CROSSOVER3 {Lin24, 300, 0, OFF, OFF}: {Lin24, 300, Lin24, 3000, 0, OFF, OFF}:"
       " {Lin24, 3000, 0, OFF, OFF};\n",
       "CORE_BUILD=1234\nDSP=1346/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.optimization);
    // A run that returns 0 fills report_; log_ is printed when the run fails.
    EXPECT_EQ(RunText(Design(c.optimization, c.modules)), 0) << log_;
    // For each design HIGH_Q reports more DSP use than MIN_RESOURCES: 1290 against 1010, and 1740
    // against 1346.
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(CrossoverDesign, TheShippedExampleIsCalculatedUnderBothOptimizations) {
  const std::string example = Read(VELMIRA_SOURCE_DIR "/examples/eq_crossover.txt");
  ASSERT_NE(example.find("EQ_OPTIMIZATION=HIGH_Q;"), std::string::npos);
  // The I/O modules take 1312 ns. The equaliser feeds the three bands, so a
  // filler waits between it and them: one filter procedure of n = 5, B = 31
  // + 4 + 8 + 4 + 3 (HIGH_Q, 3350 ns) or + 2 (MIN_RESOURCES, 2732 ns).
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/eq_crossover.txt"), 0) << log_;
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=4662/20150\nDELAY=0/16777216\n");

  // The same example with only the optimization word changed. The ASSERT above guarantees that
  // "HIGH_Q;" is found, and 7 is its length.
  std::string minimal = example;
  minimal.replace(minimal.find("HIGH_Q;"), 7, "MIN_RESOURCES;");
  EXPECT_EQ(RunText(minimal), 0) << log_;
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=4044/20150\nDELAY=0/16777216\n");
}

TEST_F(CrossoverDesign, ARefusedStatementStopsTheRun) {
  // CROSSOVER3 gets only two groups, and its second group, read as a middle band, has no second
  // edge: the 0 is not a crossover type word. The run returns 1, writes no report and logs the
  // statement as a load error.
  EXPECT_EQ(RunText(Design("HIGH_Q", "Bad (1) : CROSSOVER3 {Lin24, 300, 0, OFF, OFF}: {Lin24, 3000, 0, OFF, OFF};\n")),
            1);
  EXPECT_EQ(report_, "");
  EXPECT_NE(log_.find(" !! Load error  'Bad (1) : CROSSOVER3 {Lin24, 300"), std::string::npos) << log_;
}

}  // namespace
