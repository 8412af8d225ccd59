/*
 * Tests CreateConnection and IConnection against real terminals made by name. The Terminals helper
 * builds and keeps each terminal on first use, so a name repeated in a statement yields the same
 * object, and InputNames turns a connection's input range back into names for comparison. The
 * table cases check which statements are accepted, what is logged when two outputs appear, and
 * that a refused statement leaves the out reference as it was. The ReplaceInput cases check that a
 * failed replacement changes nothing and that no replacement joins any terminal.
 */
#include "dspbuild/connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dspbuild/loopback_terminals.h"
#include "dspbuild/terminal_test_doubles.h"
#include "config/log_capture.h"

namespace {

using terminal_doubles::SourceName;
using ::testing::ElementsAre;

// Terminals by name: "B..." are outputs, "A..." inputs, "L..." a loopback
// input (which does not answer QueryInterface), "null" no terminal.
class Terminals {
 public:
  // Looks up terminals already made before creating one, so each name maps to one object for the
  // life of the helper; "null" yields nullptr, a leading B gives an output, L a loopback input,
  // and any other name an ordinary input.
  ITerminal* Get(const std::string& name) {
    if (name == "null") return nullptr;
    for (auto& t : inputs_)
      if (name == t->GetName()) return t.get();
    for (auto& t : outputs_)
      if (name == t->GetName()) return t.get();
    if (name[0] == 'B') {
      Ref<IOutputTerminal> t;
      CreateOutputTerminal(name.c_str(), -1, &t);
      outputs_.push_back(t);
      return t.get();
    }
    Ref<IInputTerminal> t;
    if (name[0] == 'L') {
      Loopback::CreateInputTerminalForLB(name.c_str(), &t);
    } else {
      CreateInputTerminal(name.c_str(), -1, &t);
    }
    inputs_.push_back(t);
    return t.get();
  }
  IInputTerminal* Input(const std::string& name) { return static_cast<IInputTerminal*>(Get(name)); }

  std::vector<ITerminal*> List(const std::vector<std::string>& names) {
    std::vector<ITerminal*> list;
    for (const auto& n : names) list.push_back(Get(n));
    return list;
  }

 private:
  std::vector<Ref<IInputTerminal>> inputs_;
  std::vector<Ref<IOutputTerminal>> outputs_;
};

std::vector<std::string> InputNames(IConnection* c) {
  std::vector<std::string> names;
  for (const Ref<IInputTerminal>& t : c->GetInputRange()) names.emplace_back(t->GetName());
  return names;
}

TEST(Connection, TerminalsOfAStatement) {
  struct Case {
    const char* what;
    std::vector<std::string> terminals;
    bool made;
    const char* output;  // null: none
    std::vector<std::string> inputs;
    const char* log;
  } cases[] = {
      {"one output, three inputs", {"B1", "A1", "A2", "A3"}, true, "B1", {"A1", "A2", "A3"}, ""},
      {"output after inputs", {"A2", "A1", "B1", "A3"}, true, "B1", {"A2", "A1", "A3"}, ""},
      {"no output", {"A1", "A2"}, true, nullptr, {"A1", "A2"}, ""},
      {"same input twice", {"B1", "A1", "A1"}, true, "B1", {"A1", "A1"}, ""},
      {"two outputs", {"A1", "B1", "A2", "B2"}, false, nullptr, {},
       "2 or more outputs are connected :\n  'B1'  'B2'\n"},
      {"a missing terminal", {"B1", "null", "A1"}, false, nullptr, {}, ""},
      {"a terminal without faces", {"B1", "L1"}, false, nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminals t;
    std::vector<ITerminal*> list = t.List(c.terminals);
    LogCapture log;
    Ref<IConnection> kept;
    // An empty statement still gives a valid connection, which preloads made; a refused call must
    // leave made equal to kept.
    CreateConnection("c", std::span<ITerminal* const>(), &kept);
    Ref<IConnection> made = kept;
    ASSERT_EQ(CreateConnection("c", list, &made), c.made);
    EXPECT_EQ(log.Text(), c.log);
    if (!c.made) {
      EXPECT_EQ(made.get(), kept.get()) << "a refused statement hands nothing out";
      continue;
    }
    Ref<IOutputTerminal> output;
    EXPECT_EQ(made->GetOutputTerminal(&output), c.output != nullptr);
    if (c.output) {
      EXPECT_STREQ(output->GetName(), c.output);
    }
    EXPECT_EQ(InputNames(made.get()), c.inputs);
  }
}

TEST(Connection, TheSecondJoinOfAnInputListedTwiceIsRefused) {
  Terminals t;
  Ref<IConnection> c;
  ASSERT_TRUE(CreateConnection("c", t.List({"B1", "A1", "A1"}), &c));
  Ref<IOutputTerminal> output;
  ASSERT_TRUE(c->GetOutputTerminal(&output));
  std::vector<bool> joined;
  // A1 appears twice in the range, so the same input is offered to Connect twice: the first call
  // joins it to B1 and the second is refused.
  for (const Ref<IInputTerminal>& input : c->GetInputRange()) joined.push_back(output->Connect(input.get()));
  EXPECT_THAT(joined, ElementsAre(true, false));
  EXPECT_EQ(SourceName(t.Input("A1")), "B1");
}

TEST(Connection, ReplaceInput) {
  struct Case {
    const char* what;
    const char* old;
    std::vector<std::string> with;
    bool result;
    std::vector<std::string> inputs;
  } cases[] = {
      {"first of three by two", "A1", {"N1", "N2"}, true, {"A2", "A3", "N1", "N2"}},
      {"by none", "A2", {}, true, {"A1", "A3"}},
      {"not in the list", "N1", {"N2"}, false, {"A1", "A2", "A3"}},
      {"a null replacement", "A1", {"N1", "null"}, false, {"A1", "A2", "A3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminals t;
    Ref<IConnection> conn;
    ASSERT_TRUE(CreateConnection("c", t.List({"B1", "A1", "A2", "A3"}), &conn));
    std::vector<IInputTerminal*> with;
    // Names not yet seen, such as N1 and N2, are made here as fresh unjoined inputs, so "not in
    // the list" passes a real terminal the connection never held.
    for (const auto& n : c.with) with.push_back(t.Input(n));
    // In "a null replacement" A1 is present, yet the call fails and the list stays whole because
    // every replacement is checked before A1 is erased.
    EXPECT_EQ(conn->ReplaceInput(t.Input(c.old), with), c.result);
    EXPECT_EQ(InputNames(conn.get()), c.inputs);
    // Only the list changed: nothing was joined.
    EXPECT_EQ(SourceName(t.Input("A1")), "-");
  }
}

}  // namespace
