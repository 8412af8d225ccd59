// Runs the calculator on designs with tone controls, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class ToneControlDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const char* optimization, const std::string& modules, const std::string& connections) {
    return std::string("[MISC]\nDSP=1;\nEQ_OPTIMIZATION=") + optimization +
           ";\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

TEST_F(ToneControlDesign, EachModuleIsOneFilterOfThreeBands) {
  struct Case {
    const char* name;
    const char* optimization;
    std::string connections;
    const char* report;
  };
  const std::string modules =
      "Tone (1) : TONECTLEQ {3, OFF, -2.5, OFF, 0, ON};\nBooth (2) : TONECTRLEQ {0; OFF; 0; OFF; 0; OFF};\n";
  const Case cases[] = {
      // Side by side: n = 2, B = 6.
      {"side by side", "HIGH_Q", "", "CORE_BUILD=1234\nDSP=1215/20150\nDELAY=0/16777216\n"},
      {"side by side", "MIN_RESOURCES", "", "CORE_BUILD=1234\nDSP=926/20150\nDELAY=0/16777216\n"},
      // Chained, a filler of 3 (HIGH_Q) or 2 bands waits between them.
      {"chained", "HIGH_Q", "c1 : Tone(B1), Booth(A1);\n", "CORE_BUILD=1234\nDSP=1435/20150\nDELAY=0/16777216\n"},
      {"chained", "MIN_RESOURCES", "c1 : Tone(B1), Booth(A1);\n",
       "CORE_BUILD=1234\nDSP=1010/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.optimization);
    EXPECT_EQ(RunText(Design(c.optimization, modules, c.connections)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(ToneControlDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/tone_and_array_eq.txt"), 0) << log_;
  // Two tone controls and an array equaliser, 3 bands each, in one filter
  // procedure: the unconnected tone control runs between the chained two,
  // so no filler is needed (n = 3, B = 9).
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=1435/20150\nDELAY=0/16777216\n");
}

TEST_F(ToneControlDesign, AMalformedGroupStopsTheRun) {
  EXPECT_EQ(RunText(Design("HIGH_Q", "Bad (1) : TONECTLEQ {3, OFF, -2.5, OFF, 0};\n", "")), 1);
  EXPECT_EQ(report_, "");
  EXPECT_NE(log_.find(" !! Load error  'Bad (1) : TONECTLEQ {3, OFF, -2.5, OFF, 0}"), std::string::npos) << log_;
}

}  // namespace
