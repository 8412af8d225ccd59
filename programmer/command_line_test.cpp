/*
 * Checks, case by case from a table, that ParseCommandLine sets each of CCommandLineInfoEx's five
 * flags exactly as the given arguments ask.
 */
#include "programmer/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PennockCommandLine, SwitchesSetTheirFlags) {
  struct Case {
    std::vector<const char*> args;
    // formatter layout, show formatter, manual entry, formatter binary, no registry
    bool flags[5];
  };
  // A bare "-" leaves empty text, which is ignored; "m" and "noregistry" without a prefix are not
  // switches and so set nothing.
  const Case cases[] = {
      {{"-m"}, {false, true, false, false, false}},
      {{"-Mode"}, {false, true, false, false, false}},
      {{"/m"}, {false, true, false, false, false}},
      {{"-b"}, {true, true, false, true, false}},
      {{"-G"}, {true, true, false, false, false}},
      {{"-e"}, {false, false, true, false, false}},
      {{"-noregistry"}, {false, false, false, false, true}},
      {{"/NOREGISTRY"}, {false, false, false, false, true}},
      {{"-NOREG"}, {false, false, false, false, false}},
      // "N" is no switch letter, and the first letter decides before the
      // whole word is looked at.
      {{"-Ex", "-noregistryx"}, {false, false, true, false, false}},
      {{"-", "m", "noregistry", ""}, {false, false, false, false, false}},
      {{"-e", "-g", "-noregistry"}, {true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    // The program name goes first because the parser skips argv[0].
    std::vector<const char*> argv = {"pennock"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The trace prints the case's arguments, so a failure shows which case it was.
    SCOPED_TRACE(testing::PrintToString(c.args));
    CCommandLineInfoEx info;
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &info);
    EXPECT_EQ(info.m_bFormatterLayout, c.flags[0]);
    EXPECT_EQ(info.m_bShowFormatter, c.flags[1]);
    EXPECT_EQ(info.m_bManualEntry, c.flags[2]);
    EXPECT_EQ(info.m_bFormatterBinary, c.flags[3]);
    EXPECT_EQ(info.m_bNoRegistry, c.flags[4]);
  }
}

}  // namespace
