// Runs the calculator on designs with gain stages, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class GainDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const std::string& modules, const std::string& connections = "") {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

TEST_F(GainDesign, StagesAreOneGainProcedure) {
  struct Case {
    const char* name;
    std::string modules;
    std::string connections;
    const char* report;
  };
  const std::string two = "A (1) : GAIN {0, OFF};\nB (2) : GAIN {-6.5, ON};\n";
  const Case cases[] = {
      // n = 1: 760 ns.
      {"one", "A (1) : GAIN {0, OFF};\n", "", "CORE_BUILD=1234\nDSP=760/20150\nDELAY=0/16777216\n"},
      // Side by side n = 2; chained a dummy waits between them, n = 3.
      {"side by side", two, "", "CORE_BUILD=1234\nDSP=820/20150\nDELAY=0/16777216\n"},
      {"chained", two, "c1 : A(B1), B(A1);\n", "CORE_BUILD=1234\nDSP=880/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules, c.connections)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(GainDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/gain_delay.txt"), 0) << log_;
  // The trim runs before the delay and the level after it: two gain
  // procedures (760 + 820 ns) and one 2-tap delay (1672 ns).
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=3252/20150\nDELAY=576000/16777216\n");
  EXPECT_NE(log_.find("Destroying Gain-QModule 'Trim'\n"), std::string::npos);
}

TEST_F(GainDesign, ARefusedStatementStopsTheRun) {
  EXPECT_EQ(RunText(Design("Bad (1) : GAIN {-6.5 OFF};\n")), 1);
  EXPECT_EQ(report_, "");
  EXPECT_NE(log_.find(" !! Load error  'Bad (1) : GAIN {-6.5 OFF}"), std::string::npos) << log_;
}

}  // namespace
