// Runs the calculator on designs with AGCs, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class AgcDesign : public TalvorRunFixture {
 protected:
  // A trim stage T whose output can feed the AGCs.
  static std::string Design(const std::string& modules, const std::string& connections = "") {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\nT (9) : GAIN {0, OFF};\n" + modules +
           "[CONNECTION]\n" + connections;
  }
};

TEST_F(AgcDesign, PreFiltersCountWithTheBlocks) {
  struct Case {
    const char* name;
    std::string modules;
    std::string connections;
    const char* report;
  };
  const std::string mono = "A (1) : AGC {M}:{L, -20, -50, 10, 50};\n";
  const std::string mono2 = "B (2) : AGC {M}:{M, -10, -40, 5, 20, ON, OFF};\n";
  const std::string stereo = "C (3) : AGC {S}:{M, -20, -50, 10, 50, OFF, ON};\n";
  const Case cases[] = {
      // The trim (760) and a mono block of capacity 1 (1034), no pre-filter.
      {"mono unfed", mono, "", "CORE_BUILD=1234\nDSP=1794/20150\nDELAY=0/16777216\n"},
      // One two-band pre-filter (758) more.
      {"mono fed", mono, "a: T(B1), A(A1);\n", "CORE_BUILD=1234\nDSP=2552/20150\nDELAY=0/16777216\n"},
      // Two mono in one block of capacity 2 (1408), their pre-filters in
      // one filter procedure of four bands (842).
      {"two mono fed", mono + mono2, "a: T(B1), A(A1), B(A1);\n",
       "CORE_BUILD=1234\nDSP=3010/20150\nDELAY=0/16777216\n"},
      // A stereo block (1452) and its two pre-filters (842).
      {"stereo fed", stereo, "l: T(B1), C(A1), C(A2);\n", "CORE_BUILD=1234\nDSP=3054/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules, c.connections)), 0) << log_;
    EXPECT_EQ(report_, c.report) << log_;
  }
}

TEST_F(AgcDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/agc.txt"), 0) << log_;
  // A mono (1034) and a stereo (1452) AGC with their three pre-filters in
  // one filter procedure of six bands (926), and the cards' procedures.
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=4780/20150\nDELAY=0/16777216\n") << log_;
  EXPECT_NE(log_.find("Filter(3) : A.G.C.(1) : A.G.C.(1)"), std::string::npos) << log_;
}

TEST_F(AgcDesign, RefusedDesignsStopTheRun) {
  struct Case {
    const char* name;
    std::string modules;
    std::string connections;
    const char* log;
  };
  const Case cases[] = {
      {"one bypass item", "Bad (1) : AGC {M}:{L, -20, -50, 10, 50, ON};\n", "",
       " !! Load error  'Bad (1) : AGC {M}:{L, -20, -50, 10, 50, ON}'"},
      {"side-chain trigger", "Bad (1) : AGC {M}:{S, -20, -50, 10, 50};\n", "", " !! Load error  'Bad (1) : AGC"},
      {"mono word", "Bad (1) : AGC {Mono}:{L, -20, -50, 10, 50};\n", "", " !! Load error  'Bad (1) : AGC"},
      // The design feeds the detector the pre-filter must drive: no DSP
      // program is laid out.
      {"fed detector", "A (1) : AGC {M}:{L, -20, -50, 10, 50};\n", "a: T(B1), A(A1), A(A2);\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules, c.connections)), 1) << log_;
    EXPECT_EQ(report_, "");
    if (c.log) {
      EXPECT_NE(log_.find(c.log), std::string::npos) << log_;
    } else {
      EXPECT_EQ(log_.find("For DSP1"), std::string::npos) << log_;
    }
  }
}

}  // namespace
