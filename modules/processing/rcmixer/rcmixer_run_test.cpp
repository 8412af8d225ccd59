// Runs the calculator on designs with a room-combining mixer.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class RCMixerDesign : public TalvorRunFixture {
 protected:
  // Builds a minimal design with one DSP, a 4IN4 card in slot 1, empty creator and connection
  // sections, and the given module statements, so the mixer runs unconnected.
  static std::string Design(const std::string& modules) {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
};

TEST_F(RCMixerDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/room_combining.txt"), 0) << log_;
  EXPECT_NE(report_.find("DSP="), std::string::npos) << report_;
}

TEST_F(RCMixerDesign, AMixerAloneIsOneEightByFourMatrix) {
  // 8 inputs into 4 outputs: 302 ns, no delay memory.
  EXPECT_EQ(RunText(Design("Rc (1) : RCMIXER {4}:{0.0,O,-10.0,0}:{0.0,O,-10.0,0}:{0.0,O,-10.0,1}:"
                           "{0.0,F,-10.0,1}:{F,O,O};\n")),
            0)
      << log_;
  // The report holds only the build line, the DSP use out of its limit and no delay memory.
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=302/20150\nDELAY=0/16777216\n");
}

TEST_F(RCMixerDesign, RefusedStatementsStopTheLoad) {
  struct Case {
    const char* name;
    const char* modules;
    const char* log;
  };
  // Room counts 2 and 5 have no shape, since only key 4 exists. Four rooms need three switches, as
  // in the accepted statement above, so the third case with two switches is refused.
  const Case cases[] = {
      {"two rooms", "Rc (1) : RCMIXER {2}:{0,O,0,0}:{0,O,0,0}:{F};\n", " !! Load error  'Rc (1) : RCMIXER {2}"},
      {"five rooms",
       "Rc (1) : RCMIXER {5}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F,F};\n",
       " !! Load error  'Rc (1) : RCMIXER {5}"},
      {"a switch missing", "Rc (1) : RCMIXER {4}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F};\n",
       " !! Load error  'Rc (1) : RCMIXER {4}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused statement makes the run return 1, writes no report and logs a load error quoting
    // the statement's start.
    EXPECT_EQ(RunText(Design(c.modules)), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(c.log), std::string::npos) << log_;
  }
}

}  // namespace
