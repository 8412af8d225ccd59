// Runs the calculator on designs with AGCs, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

class AgcDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const std::string& modules, const std::string& connections = "") {
    return "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=8IN;\n[CREATOR]\n[MODULE]\nIn (9) : IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, "
           "{0, OFF};\n" +
           modules + "[CONNECTION]\n" + connections;
  }
};

TEST_F(AgcDesign, Figures) {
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
      {"mono unfed", mono, "", ""},
      {"mono fed", mono, "a: In(B1), A(A1);\n", ""},
      {"two mono fed", mono + mono2, "a: In(B1), A(A1), B(A1);\n", ""},
      {"stereo fed", stereo, "l: In(B1), C(A1);\nr: In(B2), C(A2);\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunText(Design(c.modules, c.connections)), 0) << log_;
    EXPECT_EQ(report_, c.report) << log_;
  }
}

}  // namespace
