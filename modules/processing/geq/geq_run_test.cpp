// Runs the calculator on designs with graphic equalisers, as a user does.

#include <gtest/gtest.h>

#include <string>

#include "shell/talvor_run_fixture.h"

namespace {

// Each Design call wraps modules in a complete one-card project whose only option that varies is
// EQ_OPTIMIZATION.
class GraphicEQDesign : public TalvorRunFixture {
 protected:
  static std::string Design(const char* optimization, const std::string& modules) {
    return std::string("[MISC]\nDSP=1;\nEQ_OPTIMIZATION=") + optimization +
           ";\n[CARDS]\nSLOT1=4IN4;\n[CREATOR]\n[MODULE]\n" + modules + "[CONNECTION]\n";
  }
  static std::string Geq(const char* head, const char* tail = "OFF, OFF") {
    std::string text = std::string(head) + " {";
    // k = 0, 3, ..., 30 take "-1.5; " and the rest take "0, ". That gives 11 bands at -1.5 dB and
    // 20 at 0 dB, with ';' and ',' both used as separators.
    for (int k = 0; k < 31; ++k) text += k % 3 ? "0, " : "-1.5; ";
    return text + tail + "};\n";
  }
};

TEST_F(GraphicEQDesign, CountedAsOneThirtyOneBandFilter) {
  struct Case {
    const char* name;
    const char* optimization;
    std::string modules;
    const char* report;
  };
  const std::string peq = "P (2) : PARAMEQ {5}: {100, 1, 3, -12, LS, OFF}: {250, 1.4, -2, -12, B, OFF}:"
                          " {1000, 2, 1.5, -12, B, OFF}: {4000, 1, -1, -12, B, OFF}: {10000, 0.7, 2, -12, HS, OFF};\n";
  // The two optimisation modes give different DSP counts for the same design, so each design is
  // run under both.
  const Case cases[] = {
      // n = 1, B = 31.
      {"alone", "HIGH_Q", Geq("G (1) : GEQ"), "CORE_BUILD=1234\nDSP=2135/20150\nDELAY=0/16777216\n"},
      {"alone", "MIN_RESOURCES", Geq("G (1) : GRAPHIC_EQ"), "CORE_BUILD=1234\nDSP=1976/20150\nDELAY=0/16777216\n"},
      // Beside a 5-band parametric filter, in the same procedure: n = 2,
      // B = 36.
      {"with a PARAMEQ", "HIGH_Q", Geq("G (1) : GEQ") + peq, "CORE_BUILD=1234\nDSP=2445/20150\nDELAY=0/16777216\n"},
      {"with a PARAMEQ", "MIN_RESOURCES", Geq("G (1) : GEQ") + peq,
       "CORE_BUILD=1234\nDSP=2186/20150\nDELAY=0/16777216\n"},
  };
  for (const Case& c : cases) {
    // The trace names both the case and the mode, because each case name occurs twice.
    SCOPED_TRACE(std::string(c.name) + " " + c.optimization);
    EXPECT_EQ(RunText(Design(c.optimization, c.modules)), 0) << log_;
    EXPECT_EQ(report_, c.report);
  }
}

TEST_F(GraphicEQDesign, ARefusedStatementStopsTheRun) {
  // The tail "OFF; OFF" puts ';' where the comma between bypass and mute must be. The statement is
  // refused, the run returns 1 and no report is written.
  EXPECT_EQ(RunText(Design("HIGH_Q", Geq("Bad (1) : GEQ", "OFF; OFF"))), 1);
  EXPECT_EQ(report_, "");
  EXPECT_NE(log_.find(" !! Load error  'Bad (1) : GEQ {-1.5; 0, "), std::string::npos) << log_;
}

}  // namespace
