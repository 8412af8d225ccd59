/*
 * Tests the loopback terminals alongside ordinary terminals and test doubles. They check that the
 * loopback terminals refuse traits, table words, address setting, splitting and every interface
 * query, and that an output lists an input even when the join is refused. They also check that a
 * dying output clears its inputs' source, and where each terminal's address comes from. The
 * helpers make a loopback input named A1 and a loopback output named B1, optionally paired with a
 * terminal.
 */
#include "dspbuild/loopback_terminals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dspbuild/terminal_test_doubles.h"
#include "config/log_capture.h"
#include "framework/step_test_support.h"

namespace {

using terminal_doubles::Address;
using terminal_doubles::ConnectedNames;
using terminal_doubles::InputTrait;
using terminal_doubles::Make;
using terminal_doubles::Module;
using terminal_doubles::SourceName;
using terminal_doubles::Word;
using ::testing::ElementsAre;

Ref<IInputTerminal> LoopbackInput() {
  Ref<IInputTerminal> t;
  // Creation must both succeed and yield a non-null terminal before the caller uses it.
  RequireStep(Loopback::CreateInputTerminalForLB("A1", &t) && t);
  return t;
}

Ref<IOutputTerminal> LoopbackOutput(ITerminal* paired = nullptr) {
  Ref<IOutputTerminal> t;
  RequireStep(Loopback::CreateOutputTerminalForLB("B1", paired, &t) && t);
  return t;
}

TEST(Loopback, TerminalsHaveNoTraitsWordsOrFaces) {
  Ref<IInputTerminal> in = LoopbackInput();
  Ref<IOutputTerminal> out = LoopbackOutput();
  std::vector<std::string> log;
  Ref<InputTrait> trait = Make<InputTrait>("T", &log);
  Ref<Word> word = Make<Word>();
  Ref<Address> at = Make<Address>(0x10);
  Ref<IOutputTerminal> normal;
  ASSERT_TRUE(CreateOutputTerminal("N1", -1, &normal));

  LogCapture trace;
  EXPECT_FALSE(in->AddTrait(trait.get()));
  EXPECT_FALSE(in->SetAddressWriter(word.get()));
  EXPECT_FALSE(in->SolveAddress());
  EXPECT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(trace.Text(), "") << "a loopback input is never queued";
  // The trait's log and the word's write count stay empty, so none of the refused calls reached
  // the doubles.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(word->writes, 0);

  Ref<IEnumInputTerminal> move;
  CreateSingleInputTerminalList(in.get(), &move);
  Ref<IReplaceTerminal> reroute;
  EXPECT_FALSE(out->SplitForInterconnect(move.get(), "x", "y", &reroute));
  EXPECT_FALSE(out->SetAddress(at.get()));
  EXPECT_FALSE(out->SetTrait(nullptr));
  EXPECT_FALSE(out->ReplaceInput(in.get(), nullptr));

  // Both terminals must refuse each of the four interface IDs and leave the out pointer null.
  for (ITerminal* t : {static_cast<ITerminal*>(in.get()), static_cast<ITerminal*>(out.get())}) {
    for (const IID* iid : {&IID_IInputTerminal, &IID_IOutputTerminal, &IID_ITerminal, &IID_IUnknown}) {
      void* face = nullptr;
      EXPECT_EQ(t->QueryInterface(*iid, &face), E_NOINTERFACE);
      EXPECT_EQ(face, nullptr);
    }
  }

  EXPECT_EQ(in->IsOutput(), 0);
  EXPECT_EQ(out->IsOutput(), 1);
  // The loopback creators pass index -1, and GetIndex reports it unchanged.
  EXPECT_EQ(in->GetIndex(), -1);
  EXPECT_EQ(out->GetIndex(), -1);
  Ref<IModuleBase> m = Make<Module>("Loop");
  // Ownership is the one part that works as on an ordinary terminal: the module set here comes
  // back through GetModule.
  out->SetModule(m.get());
  Ref<IModuleBase> owner;
  ASSERT_TRUE(out->GetModule(&owner));
  EXPECT_STREQ(owner->GetName(), "Loop");
}

TEST(Loopback, ARefusedJoinLeavesTheInputListed) {
  Ref<IOutputTerminal> out = LoopbackOutput();
  Ref<IOutputTerminal> other;
  ASSERT_TRUE(CreateOutputTerminal("X", -1, &other));
  Ref<IInputTerminal> fed, free;
  ASSERT_TRUE(CreateInputTerminal("A1", -1, &fed));
  ASSERT_TRUE(CreateInputTerminal("A2", -1, &free));
  // fed now has X as its source, so the loopback output's later attach to it will be refused.
  ASSERT_TRUE(other->Connect(fed.get()));

  EXPECT_FALSE(out->Connect(fed.get()));
  EXPECT_TRUE(out->Connect(free.get()));
  // A1 stays listed after its refused join, and the list keeps the order in which Connect was
  // called.
  EXPECT_THAT(ConnectedNames(out.get()), ElementsAre("A1", "A2"));
  // The refused join left fed with its first source.
  EXPECT_EQ(SourceName(fed.get()), "X");
  EXPECT_EQ(SourceName(free.get()), "B1");
}

TEST(Loopback, ALoopbackOutputDetachesItsInputsWhenItGoes) {
  Ref<IInputTerminal> a, lb = LoopbackInput();
  ASSERT_TRUE(CreateInputTerminal("A", -1, &a));
  {
    // The inner scope ends this output's life while both inputs live on, so its destructor runs at
    // the closing brace.
    Ref<IOutputTerminal> out = LoopbackOutput();
    ASSERT_TRUE(out->Connect(a.get()));
    ASSERT_TRUE(out->Connect(lb.get()));
    EXPECT_EQ(SourceName(lb.get()), "B1");
  }
  // After the destructor's detach walk, both the ordinary and the loopback input report "-" for
  // their source.
  EXPECT_EQ(SourceName(a.get()), "-");
  EXPECT_EQ(SourceName(lb.get()), "-");
}

TEST(Loopback, AddressesComeFromTheSourceAndThePairedTerminal) {
  Ref<IOutputTerminal> source;
  ASSERT_TRUE(CreateOutputTerminal("S", -1, &source));
  Ref<Address> at = Make<Address>(0x30);
  source->SetAddress(at.get());
  Ref<IInputTerminal> in = LoopbackInput();

  int32_t address = 0;
  // Before any source is attached, the loopback input has no address to give.
  EXPECT_FALSE(in->GetAddress(&address));
  ASSERT_TRUE(source->Connect(in.get()));
  ASSERT_TRUE(in->GetAddress(&address));
  // 0x30 is the address set on the source, passed through unchanged.
  EXPECT_EQ(address, 0x30);

  // The loopback input carries no trace when asked to leave a source it
  // does not have.
  LogCapture trace;
  // The temporary output was never this input's source, so DetachSource hands back S and the link
  // stays.
  EXPECT_EQ(in->DetachSource(LoopbackOutput().get()), source.get());
  EXPECT_EQ(trace.Text(), "");
  EXPECT_EQ(SourceName(in.get()), "S");

  // An output made without a paired terminal has no address.
  EXPECT_FALSE(LoopbackOutput()->GetAddress(&address)) << "unpaired";
  address = 0;
  // Paired with S, the output reports S's address, 0x30.
  ASSERT_TRUE(LoopbackOutput(source.get())->GetAddress(&address));
  EXPECT_EQ(address, 0x30);
}

}  // namespace
