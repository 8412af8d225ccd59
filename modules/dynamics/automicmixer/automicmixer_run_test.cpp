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

TEST_F(AutoMicMixerDesign, AWellFormedBlockLoadsButIsNotCalculatedYet) {
  const std::string channel = "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}";
  for (const char* type : {"AUTOMICMIX", "AUTOMICMIXER"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(RunText(Design(std::string("Mics (1) : ") + type + " {2}:" + channel + ":" + channel + ":{0, ON, OFF};\n")),
              1);
    EXPECT_EQ(log_.find(" !! Load error"), std::string::npos) << log_;
    EXPECT_NE(log_.find("Module type 'AUTOMICMIXER' of 'Mics' cannot be calculated in this build.\n"), std::string::npos)
        << log_;
  }
}

}  // namespace
