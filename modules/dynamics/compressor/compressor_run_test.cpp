// Runs the calculator on designs with compressors, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class CompressorDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const std::string& modules, const std::string& connections = "") {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n" + connections;
  }
};

TEST_F(CompressorDesign, ModulesShareProcedureBlocksByForm) {
  struct Case {
    const char* name;
    std::string modules;
    const char* report;
  };
  const std::string mono = "A (1) : COMPRESSOR {M}:{L, -10, 2, 5, 100};\n";
  const std::string mono2 = "B (2) : COMPRESSOR {M}:{S, -20, 4, 10, 200, ON};\n";
  const std::string stereo = "C (3) : COMPRESSOR {S}:{M, -20, 4, 10, 200};\n";
  const Case cases[] = {
      // One mono block of capacity 1.
      {"mono", mono, "CORE_BUILD=1234\nDSP=1034/20150\nDELAY=0/16777216\n"},
      // Two mono in one block of capacity 2.
      {"two mono", mono + mono2, "CORE_BUILD=1234\nDSP=1298/20150\nDELAY=0/16777216\n"},
      // A stereo block of capacity 1.
      {"stereo", stereo, "CORE_BUILD=1234\nDSP=1364/20150\nDELAY=0/16777216\n"},
      // Each form its own block.
      {"mono and stereo", mono + stereo, "CORE_BUILD=1234\nDSP=2398/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules)), 0) << log_;
    EXPECT_EQ(report_, c.report) << log_;
  }
}

TEST_F(CompressorDesign, TheShippedExampleIsCalculated) {
  EXPECT_EQ(Run(VELMIRA_SOURCE_DIR "/examples/compressor.txt"), 0) << log_;
  // The trim (760 ns), the stereo compressor (1364) and the two mono ones
  // in one block of capacity 2 (1298).
  EXPECT_EQ(report_, "CORE_BUILD=1234\nDSP=3422/20150\nDELAY=0/16777216\n");
}

TEST_F(CompressorDesign, ARefusedStatementStopsTheRun) {
  struct Case {
    const char* statement;
  };
  const Case cases[] = {
      {"Bad (1) : COMPRESSOR {Mono}:{L, -10, 2, 5, 100};"},
      {"Bad (1) : COMPRESSOR {M},{L, -10, 2, 5, 100};"},
      {"Bad (1) : COMPRESSOR {M}:{L, -10, 2, 5, 100, MAYBE};"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(RunText(Design(std::string(c.statement) + "\n")), 1);
    EXPECT_EQ(report_, "");
    EXPECT_NE(log_.find(std::string(" !! Load error  '") + std::string(c.statement).substr(0, 20)), std::string::npos)
        << log_;
  }
}

}  // namespace
