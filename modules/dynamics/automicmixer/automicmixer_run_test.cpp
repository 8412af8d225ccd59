// Runs the calculator on designs with automatic mic mixers, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class AutoMicMixerDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const std::string& modules) {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
};

TEST_F(AutoMicMixerDesign, ARefusedBlockStopsTheRun) {
  const std::string channel = "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}";
  const std::string statements[] = {
      "Bad (1) : AUTOMICMIX {0}:{0, ON, OFF};",
      "Bad (1) : AUTOMICMIX {33}:" + channel + ":{0, ON, OFF};",
      "Bad (1) : AUTOMICMIX {2}:" + channel + ":{0, ON, OFF};",
      "Bad (1) : AUTOMICMIXER {1}:{OFF, 0, 1}:{0, ON, OFF};",
      "Bad (1) : AUTOMICMIX {1}:" + channel + ":{0, ON, OFF, x};",
      "Bad (1) : AUTOMICMIX {1}:" + channel + ";",
  };
  for (const std::string& statement : statements) {
    SCOPED_TRACE(statement);
    EXPECT_EQ(RunText(Design(statement + "\n")), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(" !! Load error  '" + statement.substr(0, 20)), std::string::npos) << log_;
  }
}

TEST_F(AutoMicMixerDesign, DesignsWithMixersAreCalculated) {
  const std::string channel = "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}";
  // Without I/O modules the card adds nothing; the mixer's inputs are left
  // unfed.
  struct Case {
    const char* name;
    std::string modules;
    const char* report;
  };
  const Case cases[] = {
      // Gate control 995, gain 305, a two-channel meter 322 and one
      // two-band pre-filter 758; the mute selector costs nothing.
      {"one channel", "Mics (1) : AUTOMICMIX {1}:" + channel + ":{0, ON, OFF};\n",
       "CORE_BUILD=1234\nDSP=2380/20150\nDELAY=0/16777216\n"},
      // Both type words make the same module: 1390 + 610 + 358 and two
      // pre-filters in one filter procedure of four bands (842).
      {"two channels, long word", "Mics (1) : AUTOMICMIXER {2}:" + channel + ":" + channel + ":{0, ON, OFF, 1};\n",
       "CORE_BUILD=1234\nDSP=3200/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules)), 0) << log_;
    EXPECT_EQ(report_, c.report) << log_;
    EXPECT_EQ(log_.find(" !! Load error"), std::string::npos) << log_;
  }
}

TEST_F(AutoMicMixerDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/automic.txt"), 0) << log_;
  // Eight inputs (712) and four outputs (656), the gate control (2180) and
  // gain (1220) of four channels, a five-channel meter (430) and the four
  // pre-filters in one filter procedure of eight bands (1010).
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=6208/20150\nDELAY=0/16777216\n") << log_;
  EXPECT_NE(log_.find("AMMS_GateControl(1) : AMMS_Gain(1) : MeterHS(1)"), std::string::npos) << log_;
}

}  // namespace
