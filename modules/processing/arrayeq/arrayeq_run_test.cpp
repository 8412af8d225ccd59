// Runs the calculator on designs with array equalisers, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

// Gives each test a full calculator run over a configuration text, then checks its exit code,
// report and log.
class ArrayEQDesign : public TalvorRunFixture {
 protected:
  // Wraps the given module lines in a design with one 4IN4 card in slot 1 and an empty connection
  // section. The optimization mode goes into EQ_OPTIMIZATION.
  static std::string Design(const char* optimization, const std::string& modules) {
    return std::string("[MISC]\nDSP=1;\nEQ_OPTIMIZATION=") + optimization +
           ";\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
};

TEST_F(ArrayEQDesign, OneModuleIsOneFilterOfThreeBands) {
  struct Case {
    const char* optimization;
    const char* report;
  };
  // n = 1, B = 3.
  const Case cases[] = {
      {"HIGH_Q", "CORE_BUILD=1234\nDSP=980/20150\nDELAY=0/16777216\n"},
      {"MIN_RESOURCES", "CORE_BUILD=1234\nDSP=800/20150\nDELAY=0/16777216\n"},
  };
  // Each optimization mode is run in turn, and the trace names the mode in any failure. Only the
  // DSP usage in the report changes between the two modes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.optimization);
    EXPECT_EQ(RunText(Design(c.optimization, "Arr (1) : ARRAYEQ1 {1000, 2.0, -3, B, OFF, , 4, 60};\n")), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(ArrayEQDesign, AMalformedGroupStopsTheRun) {
  // The group has seven fields instead of eight because the empty one before 4 is missing. The run
  // exits with 1, writes no report and logs the module text.
  EXPECT_EQ(RunText(Design("HIGH_Q", "Bad (1) : ARRAYEQ1 {1000, 2.0, -3, B, OFF, 4, 60};\n")), 1);
  EXPECT_EQ(report_, "");
  EXPECT_NE(log_.find(" !! Load error  'Bad (1) : ARRAYEQ1 {1000, 2.0, -3, B, OFF, 4, 60}"), std::string::npos)
      << log_;
}

}  // namespace
