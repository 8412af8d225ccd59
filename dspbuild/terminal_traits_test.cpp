/*
 * Checks the terminal selector trait by wiring source outputs into a routing module's input group
 * and watching what a downstream input's address writer receives as the selection changes. Router
 * builds the group, the trait and the routing output. SelectorTest adds four addressed sources and
 * one downstream input, then solves all addresses once, so every case starts with the first input
 * selected and one write already made. The free tests cover a chain of routers, a ring of routers
 * and an empty group.
 */
#include "dspbuild/terminal_traits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dspbuild/terminal_test_doubles.h"
#include "config/log_capture.h"
#include "framework/step_test_support.h"

namespace {

using terminal_doubles::Address;
using terminal_doubles::Make;
using terminal_doubles::Word;

Ref<IInputTerminal> Input(const std::string& name) {
  Ref<IInputTerminal> t;
  RequireStep(CreateInputTerminal(name.c_str(), -1, &t) && t);
  return t;
}

Ref<IOutputTerminal> Output(const std::string& name) {
  Ref<IOutputTerminal> t;
  RequireStep(CreateOutputTerminal(name.c_str(), -1, &t) && t);
  return t;
}

std::string Numbered(char letter, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%d", letter, n);
  return name;
}

// A routing module: a group of inputs and one output whose trait selects
// among them.
struct Router {
  // Inputs are named A1 to An in group order, so Select(0) picks A1.
  explicit Router(int inputs) {
    Ref<IInputTerminalListBuilder> list;
    RequireStep(CreateInputTerminalList(&list) && list);
    for (int i = 0; i < inputs; ++i) {
      in.push_back(Input(Numbered('A', i + 1)));
      list->Add(in.back().get());
    }
    Ref<IEnumInputTerminal> group;
    list->GetEnum(&group);
    Ref<IOutputTerminalTrait> trait;
    RequireStep(CreateTerminalSelectorTrait(group.get(), &trait, &selector) && trait && selector);
    out = Output("B1");
    EXPECT_TRUE(out->SetTrait(trait.get()));
  }

  std::vector<Ref<IInputTerminal>> in;
  Ref<IOutputTerminal> out;
  Ref<IOutputGroupSelector> selector;
};

// Four sources at table offsets 0x100, 0x200, ... feeding a router of four,
// whose output feeds one downstream input with a word.
class SelectorTest : public ::testing::Test {
 protected:
  // Source i (counting from 0) gets address 0x100*(i+1) and feeds input i, so selecting index 3
  // should give 0x400. The closing SolveTerminalAddresses call makes the first write into the
  // word.
  SelectorTest() : router(4) {
    for (int i = 0; i < 4; ++i) {
      sources.push_back(Output(Numbered('S', i + 1)));
      addresses.push_back(Make<Address>(0x100 * (i + 1)));
      sources.back()->SetAddress(addresses.back().get());
      sources.back()->Connect(router.in[static_cast<std::size_t>(i)].get());
    }
    router.out->Connect(downstream.get());
    downstream->SetAddressWriter(word.get());
    SolveTerminalAddresses();
  }

  // Subtracts the bank base so that expectations read as the plain source address, for example
  // 0x100 while A1 is selected.
  uint32_t Seen() const { return word->bank[0] - Word::kBankBase[0]; }

  Router router;
  std::vector<Ref<IOutputTerminal>> sources;
  std::vector<Ref<Address>> addresses;
  Ref<IInputTerminal> downstream = Input("D1");
  Ref<Word> word = Make<Word>();
};

TEST_F(SelectorTest, TheOutputCarriesTheSelectedInputsSource) {
  EXPECT_EQ(Seen(), 0x100u) << "the first input is selected at the start";
  struct Step {
    int32_t select;
    bool address;
    uint32_t word;       // written into the bank with base kBankBase[0]
    int32_t writes;      // in total since the start
  } steps[] = {
      {3, true, 0x2A000 + 0x400, 2},
      {3, true, 0x2A000 + 0x400, 2},  // the same selection re-solves nothing
      {4, false, NullSignalAddress, 3},
      {-2, false, NullSignalAddress, 3},  // still none
      {1, true, 0x2A000 + 0x200, 4},
  };
  // Each step starts from the state the previous one left. Repeating 3 adds no write. Index 4 is
  // one past the last of four inputs, so it selects none and writes NullSignalAddress once. Index
  // -2 keeps that state without writing. Index 1 moves to the second source at 0x200. Select
  // answers true in every step, even when the index is out of range.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.select);
    EXPECT_TRUE(router.selector->Select(s.select));
    int32_t address = 0;
    EXPECT_EQ(router.out->GetAddress(&address), s.address);
    EXPECT_EQ(word->bank[0], s.word);
    EXPECT_EQ(word->writes, s.writes);
  }
}

TEST_F(SelectorTest, ARoutingOutputTakesNoAddressOfItsOwn) {
  Ref<Address> at = Make<Address>(0x40);
  EXPECT_FALSE(router.out->SetAddress(at.get()));
}

TEST_F(SelectorTest, TheGroupInputsHaveOnlyTheSelectorsFace) {
  // With the normal trait still in place these would answer the source's
  // address and take a word.
  LogCapture log;
  for (auto& input : router.in) {
    int32_t address = 0;
    EXPECT_FALSE(input->GetAddress(&address));
    EXPECT_FALSE(input->SetAddressWriter(word.get()));
  }
  SolveTerminalAddresses();
  EXPECT_EQ(log.Text(), "") << "no routing input may be queued";
}

TEST_F(SelectorTest, ANewSourceOnTheSelectedInputReachesDownstream) {
  Ref<IOutputTerminal> other = Output("S9");
  Ref<Address> at = Make<Address>(0x900);
  other->SetAddress(at.get());
  // S1 is detached from A1 and S9 is attached in its place. SolveAddress on the selected A1 then
  // carries 0x900 through the routing output to the word without a full solve.
  ASSERT_TRUE(sources[0]->ReplaceInput(router.in[0].get(), nullptr));
  ASSERT_TRUE(other->Connect(router.in[0].get()));
  EXPECT_TRUE(router.in[0]->SolveAddress());
  EXPECT_EQ(Seen(), 0x900u);

  // An input that is not selected changes nothing downstream.
  int32_t writes = word->writes;
  EXPECT_FALSE(router.in[1]->SolveAddress());
  EXPECT_EQ(word->writes, writes);
}

TEST(Selector, AChainOfRoutersIsFollowedToItsEnd) {
  Router first(2), second(2);
  Ref<IOutputTerminal> s1 = Output("S1"), s2 = Output("S2");
  Ref<Address> a1 = Make<Address>(0x10), a2 = Make<Address>(0x20);
  s1->SetAddress(a1.get());
  s2->SetAddress(a2.get());
  s1->Connect(first.in[0].get());
  s2->Connect(first.in[1].get());
  first.out->Connect(second.in[0].get());
  Ref<IInputTerminal> d = Input("D");
  second.out->Connect(d.get());
  Ref<Word> word = Make<Word>();
  d->SetAddressWriter(word.get());
  SolveTerminalAddresses();
  EXPECT_EQ(word->bank[1], 0x10 + Word::kBankBase[1]);

  // The change re-solves the input that first.out feeds, which is second's A1. That input is
  // selected in second, so the new source reaches d.
  first.selector->Select(1);
  EXPECT_EQ(word->bank[1], 0x20 + Word::kBankBase[1]);
}

TEST(Selector, RoutersFedRoundInARingStop) {
  Router a(1), b(1);
  a.out->Connect(b.in[0].get());
  b.out->Connect(a.in[0].get());
  int32_t address = 0;
  // a.out's selected source is b.out, whose selected source is a.out again, so no address exists.
  // GetAddress and both Select calls have to return rather than follow the ring.
  EXPECT_FALSE(a.out->GetAddress(&address));
  EXPECT_TRUE(a.selector->Select(-1));
  EXPECT_TRUE(a.selector->Select(0));
  // The ring holds only uncounted sources; the routers still go away.
}

TEST(Selector, AnEmptyGroupSelectsNothing) {
  Router r(0);
  int32_t address = 0;
  EXPECT_FALSE(r.out->GetAddress(&address));
  // With no inputs, even index 0 lies outside the group, so Select answers true and the output
  // still has no address. A null group makes creation fail.
  EXPECT_TRUE(r.selector->Select(0));
  EXPECT_FALSE(r.out->GetAddress(&address));
  Ref<IOutputTerminalTrait> trait;
  Ref<IOutputGroupSelector> selector;
  EXPECT_FALSE(CreateTerminalSelectorTrait(nullptr, &trait, &selector));
}

}  // namespace
