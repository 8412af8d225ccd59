// Runs the calculator on designs with gates and duckers, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class GateDuckerDesign : public TalvorRunFixture {
 protected:
  // A minimal design, with one DSP and one 4IN4 card, into which the given module statements are
  // inserted.
  static std::string Design(const std::string& modules) {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
  // The report a successful run writes, with time before /20150.
  static std::string Report(uint32_t time) {
    return "CORE_BUILD=1234\nDSP=" + std::to_string(time) + "/20150\nDELAY=0/16777216\n";
  }
};

// Two mono gates cost 708, which is the gate's capacity-2 variant rather than 2 × 492, so modules
// of one family and form share one block's time.
TEST_F(GateDuckerDesign, ModulesShareProcedureBlocksByFamilyAndForm) {
  struct Case {
    const char* name;
    std::string modules;
    uint32_t time;
  };
  const std::string gate = "G1 (1) : GATE {M}:{L, -40, -70, 1, 50, 100};\n";
  const std::string gate2 = "G2 (2) : GATE {M}/{S; -30; -60; 2; 0; 200; ON};\n";
  const std::string stereoGate = "G3 (3) : GATE {S}:{M, -30, -20, 2, 0, 500};\n";
  const std::string ducker = "D1 (4) : DUCKER {M}:{S, -40, -20, 5, 100, 500};\n";
  const std::string ducker2 = "D2 (5) : DUCKER {M}:{L 0,-20,5,100,500};\n";
  const std::string stereoDucker = "D3 (6) : DUCKER {S}:{S, -30, -10, 1, 0, 200, ON};\n";
  const Case cases[] = {
      {"gate", gate, 492},
      {"two gates", gate + gate2, 708},
      {"stereo gate", stereoGate, 804},
      {"ducker", ducker, 638},
      {"two duckers", ducker + ducker2, 924},
      {"stereo ducker", stereoDucker, 968},
      // Each family and form its own block.
      {"all", gate + stereoGate + ducker + stereoDucker, 492 + 804 + 638 + 968},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run returns 0 on success, and the log is printed when a check fails.
    EXPECT_EQ(RunText(Design(c.modules)), 0) << log_;
    EXPECT_EQ(report_, Report(c.time)) << log_;
  }
}

TEST_F(GateDuckerDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/gate_ducker.txt"), 0) << log_;
  // Mono gate 492, stereo gate 804, mono ducker 638, stereo ducker 968.
  EXPECT_EQ(report_, Report(2902)) << log_;
}

// Each statement is one its module's parser refuses, such as a missing group separator, a trailing
// switch of 2 or the unknown selector X.
TEST_F(GateDuckerDesign, ARefusedBlockStopsTheRun) {
  const char* statements[] = {
      "Bad (1) : GATE {M}{L, -40, -70, 1, 50, 100};",
      "Bad (1) : GATE {M}:{L, -40, -70, 1, 50, 100, 2};",
      "Bad (1) : DUCKER {M},{L, -40, -20, 5, 100, 500};",
      "Bad (1) : DUCKER {M}:{L, -40; -20, 5, 100, 500};",
      "Bad (1) : DUCKER {M}:{X, -40, -20, 5, 100, 500};",
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    // A refused block ends the run with 1 and no report, and the log names the statement by its
    // first 20 characters.
    EXPECT_EQ(RunText(Design(std::string(statement) + "\n")), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(std::string(" !! Load error  '") + std::string(statement).substr(0, 20)), std::string::npos)
        << log_;
  }
}

}  // namespace
