// Runs the calculator on designs with delay lines, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class DelayDesign : public TalvorRunFixture {
 protected:
  // Wraps module statements in a minimal design with one DSP and a 4IN4 card in slot 1, and no
  // connections.
  static std::string Design(const std::string& modules) {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
};

// The DSP and DELAY figures equal a single variant's. One line gives row (1, 1); three lines give
// row (1, 4) rather than three times row (1, 1), which shows they share one procedure.
TEST_F(DelayDesign, DelaysOfOneTapCountShareAProcedure) {
  struct Case {
    const char* name;
    std::string modules;
    const char* report;
  };
  const Case cases[] = {
      {"one 1-tap", "D (1) : DELAY {1}:{4800, OFF};\n", "CORE_BUILD=1234\nDSP=1034/20150\nDELAY=576000/16777216\n"},
      {"three 1-tap",
       "A (1) : DELAY {1}:{48, OFF};\nB (2) : DELAY {1}:{96, OFF};\nC (3) : DELAY {1}:{144, ON};\n",
       "CORE_BUILD=1234\nDSP=2596/20150\nDELAY=2304000/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

// A 3-tap line has no variant, so the statement is refused. The run returns 1, writes no report
// and logs the statement.
TEST_F(DelayDesign, ARefusedStatementStopsTheRun) {
  EXPECT_EQ(RunText(Design("Bad (1) : DELAY {3}:{48, OFF}:{48, OFF}:{48, OFF};\n")), 1);
  EXPECT_EQ(report_, "");
  EXPECT_NE(log_.find(" !! Load error  'Bad (1) : DELAY {3}"), std::string::npos) << log_;
}

}  // namespace
