/*
 * Checks m_bAdvanced for whole argument lists, program name included, as ParseCommandLine receives
 * them.
 */
#include "netsetup/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace wistra {
namespace {

TEST(WistraCommandLine, AdvancedSwitch) {
  struct Case {
    std::vector<const char*> args;
    bool advanced;
  };
  // "ADV" without a switch character and "/XADV" do not count. "/ADVx" after "/p" still sets the
  // flag.
  const Case cases[] = {
      {{"wistra"}, false},
      {{"wistra", "/ADV"}, true},
      {{"wistra", "/adv"}, true},
      {{"wistra", "/Advanced"}, true},
      {{"wistra", "-adv"}, true},
      {{"wistra", "/AD"}, false},
      {{"wistra", "ADV"}, false},
      {{"wistra", "/XADV"}, false},
      {{"wistra", "/p", "/ADVx"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args.back() : "(none)");
    CCommandLineInfoEx info;
    // Index 0, "wistra", is skipped as the program name.
    ParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), &info);
    EXPECT_EQ(info.m_bAdvanced, c.advanced);
  }
}

}  // namespace
}  // namespace wistra
