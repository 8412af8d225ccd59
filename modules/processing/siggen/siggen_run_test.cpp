// Runs the calculator on designs with signal generators.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class SignalGeneratorDesign : public TalvorRunFixture {
 protected:
  // Every design has DSP=1 and empty [CARDS], [CREATOR] and [CONNECTION] sections, so only the
  // [MODULE] lines differ between tests.
  static std::string Design(const std::string& modules) {
    return "[MISC]\nDSP=1;\n[CARDS]\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
};

TEST_F(SignalGeneratorDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/signal_generators.txt"), 0) << log_;
  EXPECT_NE(report_.find("DSP="), std::string::npos) << report_;
  // The log must list the four procedure objects' names in exactly this sequence, the noise one
  // twice.
  EXPECT_NE(log_.find("Sig-Gen(SWEEP)(1) : Sig-Gen(SIN)(1) : Sig-Gen(NOISE)(1) : Sig-Gen(NOISE)(1)"),
            std::string::npos)
      << log_;
}

TEST_F(SignalGeneratorDesign, OneGeneratorOfEachKindAddsItsProcessingTime) {
  // 125 ns for the sine, 245 for the noise, 1000 for the sweep.
  EXPECT_EQ(RunText(Design("Sine (1) : SIGGENERATOR {SinWave}:{1000[Hz],-6[dB],OFF};\n"
                           "Noise (2) : SIGNAL_GENERATOR {PinkNoise}:{-20,ON};\n"
                           "Sweep (3) : SIGGENERATOR {Sweep}:{-10,Slow,ON,OFF};\n")),
            0)
      << log_;
  // 1370 = 125 + 245 + 1000; DELAY stays 0 because no generator kind reports delay memory.
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=1370/20150\nDELAY=0/16777216\n");
}

TEST_F(SignalGeneratorDesign, RefusedStatementsStopTheLoad) {
  struct Case {
    const char* name;
    const char* modules;
    const char* log;
  };
  // Square is no kind word, the sine needs three values where two are given, and the sweep's speed
  // must be Fast or Slow.
  const Case cases[] = {
      {"an unknown kind word", "Gen (1) : SIGGENERATOR {Square}:{440,-12,OFF};\n",
       " !! Load error  'Gen (1) : SIGGENERATOR {Square}:{440,-12,OFF}'"},
      {"a value missing", "Gen (1) : SIGGENERATOR {SinWave}:{440,-12};\n",
       " !! Load error  'Gen (1) : SIGGENERATOR {SinWave}:{440,-12}'"},
      {"a speed word that is neither", "Gen (1) : SIGGENERATOR {Sweep}:{-10,Medium,OFF,ON};\n",
       " !! Load error  'Gen (1) : SIGGENERATOR {Sweep}:{-10,Medium,OFF,ON}'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused statement ends the run with 1 and an empty report, and the log quotes it without
    // its semicolon.
    EXPECT_EQ(RunText(Design(c.modules)), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(c.log), std::string::npos) << log_;
  }
}

}  // namespace
