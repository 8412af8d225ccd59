// Runs the calculator on designs with peak/RMS limiters and level meters, as
// a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class LimiterMeterDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const std::string& modules, const std::string& connections = "") {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

TEST_F(LimiterMeterDesign, LimitersAndMetersAreCounted) {
  struct Case {
    const char* name;
    std::string modules;
    const char* report;
  };
  const std::string mono = "L (1) : PkRMS {M}:{S, -6, 4, 1, 100, OFF, -10, 1000, 2000};\n";
  const std::string stereo = "S (2) : PkRMS {S}:{M, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON};\n";
  const Case cases[] = {
      // Capacity-1 rows: 3815 ns mono, 5039 ns stereo; the side-chain
      // selector costs nothing.
      {"mono limiter", mono, "CORE_BUILD=1234\nDSP=3815/20150\nDELAY=0/16777216\n"},
      {"stereo limiter", stereo, "CORE_BUILD=1234\nDSP=5039/20150\nDELAY=0/16777216\n"},
      // Two mono limiters share a capacity-2 block: 5519 ns.
      {"two mono", mono + "L2 (3) : PkRMS {MONO}:{L, -6, 4, 1, 100, ON, -10, 1000, 2000, OFF};\n",
       "CORE_BUILD=1234\nDSP=5519/20150\nDELAY=0/16777216\n"},
      // One meter block over 2 + 4 channels: 36 x 6 + 250 ns.
      {"meters", "M1 (4) : METER {PEAK, 2, OFF};\nM2 (5) : METERHS {RMS, 4, ON};\n",
       "CORE_BUILD=1234\nDSP=466/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(LimiterMeterDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/limiter_meter.txt"), 0) << log_;
  // Four inputs and four outputs, a 2- and a 3-channel meter block (322 and
  // 358 ns), a capacity-1 stereo and mono limiter (5039 and 3815 ns).
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=10846/20150\nDELAY=0/16777216\n");
  EXPECT_NE(log_.find("MeterHS(1) : PeakRmsLimiter(1) : PeakRmsLimiter(1) : MeterHS(1)"), std::string::npos) << log_;
}

TEST_F(LimiterMeterDesign, ARefusedStatementStopsTheRun) {
  struct Case {
    const char* statement;
    const char* quoted;
  };
  const Case cases[] = {
      {"Bad (1) : PkRMS {M}:{S, -6, 4, 1, 100, OFF, -10, 1000};\n", " !! Load error  'Bad (1) : PkRMS {M}"},
      {"Bad (1) : METER {PEAK, 256, OFF};\n", " !! Load error  'Bad (1) : METER {PEAK, 256, OFF}"},
      {"Bad (1) : METERHS {PEAK, 0, OFF};\n", " !! Load error  'Bad (1) : METERHS {PEAK, 0, OFF}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(RunText(Design(c.statement)), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(c.quoted), std::string::npos) << log_;
  }
}

}  // namespace
