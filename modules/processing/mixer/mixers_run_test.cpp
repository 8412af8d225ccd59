// Runs the calculator on designs with standard and matrix mixers.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class MixerDesign : public TalvorRunFixture {
 protected:
  // Design wraps the given module and connection statements in a design with one DSP and a 4IN4
  // card in slot 1. The connection section is always present, but it is empty when no connections
  // are passed.
  static std::string Design(const std::string& modules, const std::string& connections = "") {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

// Each packed row sets one bit, and output 1 sits in bit 31, so input 1 goes to output 1, input 2
// to output 2, and so on down the diagonal.
const char* const kDesk =
    "Desk (1) : STDMIXER {4,4}:{0.0,F,0.0,F,-6.0,F,0.0,O}:{0.0,F,0.0,F,0.0,F,0.0,F}:"
    "{80000000,40000000,20000000,10000000};\n";

TEST_F(MixerDesign, EachMixerIsOneMatrixProcedure) {
  struct Case {
    const char* name;
    std::string modules;
    std::string connections;
    const char* report;
  };
  // Each expected DSP figure is the sum of the costs noted per procedure. The second case reports
  // 98 + 132 = 230, because the 2 x 1 mixer and the 3 x 3 matrix both run padded to four columns.
  const Case cases[] = {
      // 4 x 4: 166 ns.
      {"a standard mixer", kDesk, "", "CORE_BUILD=1234\nDSP=166/20150\nDELAY=0/16777216\n"},
      // 2 x 1 runs as 2 x 4: 98 ns; 3 x 3 as 3 x 4: 132 ns.
      {"both matrix keywords",
       "Small (1) : STDMIXER {2,1}:{0,F,0,F}:{0,F}:{80000000,80000000};\n"
       "Old (2) : MATRIX {3}:{O,O,O,F,F,F,T,T,T}:{0,0,0,-1,-2,-3,-60,-60,-60};\n",
       "c1 : Small(B1), Old(A2);\n", "CORE_BUILD=1234\nDSP=230/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // RunText returns 0 on success, and the log is printed when it does not.
    EXPECT_EQ(RunText(Design(c.modules, c.connections)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(MixerDesign, TheShippedExampleIsCalculated) {
  // The 4 x 4 desk (166 ns) and the 2 x 2 matrix run as 2 x 4 (98 ns).
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/mixers.txt"), 0) << log_;
  // 166 + 98 = 264.
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=264/20150\nDELAY=0/16777216\n");
}

// Each statement here makes the run return 1 and leave an empty report. A 4 x 12 mixer is not in
// the shape table. A MATRIXHS {2} needs four switch values but is given three.
TEST_F(MixerDesign, RefusedStatementsStopTheLoad) {
  struct Case {
    const char* name;
    std::string modules;
    const char* log;
  };
  const Case cases[] = {
      {"a mixer shape that does not exist", "Odd (1) : STDMIXER {4,12}:{0,F}:{0,F}:{0};\n",
       " !! Load error  'Odd (1) : STDMIXER {4,12}"},
      {"a matrix of 33", "Big (1) : MATRIXHS {33}:{O}:{0};\n", " !! Load error  'Big (1) : MATRIXHS {33}"},
      {"a matrix with a value missing", "Short (1) : MATRIXHS {2}:{O,F,O}:{0,0,0,0};\n",
       " !! Load error  'Short (1) : MATRIXHS {2}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules)), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(c.log), std::string::npos) << log_;
  }
}

}  // namespace
