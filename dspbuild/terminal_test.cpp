/*
 * Tests the terminal layer's public contract through its factory functions and interfaces, using
 * the recording doubles so each effect shows in a log, a word's banks or a name list. Connection
 * tests check each input's single source and the output's list of connected inputs together, from
 * both ends. Address tests follow a fixed order: SetAddressWriter queues an input in a
 * process-wide queue, and SolveTerminalAddresses later writes each queued input's source address,
 * or a null address, through its writer or traits. Because that queue outlives any one terminal,
 * every test starts and ends by draining it.
 */
#include "dspbuild/terminal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "dspbuild/terminal_test_doubles.h"
#include "config/log_capture.h"
#include "framework/step_test_support.h"

namespace {

using terminal_doubles::Address;
using terminal_doubles::ConnectedNames;
using terminal_doubles::InputTrait;
using terminal_doubles::Make;
using terminal_doubles::Module;
using terminal_doubles::OutputTrait;
using terminal_doubles::SourceName;
using terminal_doubles::Word;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fails the step when creation reports failure or leaves the reference empty. The default index -1
// is what GetIndex later reports for an unindexed terminal.
Ref<IInputTerminal> Input(const char* name, int32_t index = -1) {
  Ref<IInputTerminal> t;
  RequireStep(CreateInputTerminal(name, index, &t) && t);
  return t;
}

Ref<IOutputTerminal> Output(const char* name, int32_t index = -1) {
  Ref<IOutputTerminal> t;
  RequireStep(CreateOutputTerminal(name, index, &t) && t);
  return t;
}

// Every Add is expected to succeed, but the GetEnum result is not checked, so a failed GetEnum
// returns an empty reference.
template <class I>
Ref<IEnumInputTerminal> ListOf(std::initializer_list<I*> inputs) {
  Ref<IInputTerminalListBuilder> list;
  RequireStep(CreateInputTerminalList(&list) && list);
  for (I* input : inputs) EXPECT_TRUE(list->Add(input));
  Ref<IEnumInputTerminal> e;
  list->GetEnum(&e);
  return e;
}

// Replaces the terminal identities of the queue traces (8 hexadecimal digits
// after the first blank of a line) by '#'.
std::string MaskIds(std::string text) {
  // A line is processed only if it has both a blank and a closing newline; the first line lacking
  // either ends the scan. For example, "SolveTerminalAddress 00A1B2C3 'B'\n" becomes
  // "SolveTerminalAddress ######## 'B'\n".
  for (std::size_t line = 0; line < text.size();) {
    std::size_t blank = text.find(' ', line);
    std::size_t end = text.find('\n', line);
    if (blank == std::string::npos || end == std::string::npos) break;
    // At most eight characters are looked at, never past the newline. Only digits and upper-case
    // A-F are replaced; lower-case letters are left as they are.
    for (std::size_t i = blank + 1; i < blank + 9 && i < end; ++i) {
      if (std::isxdigit(static_cast<unsigned char>(text[i])) &&
          !std::islower(static_cast<unsigned char>(text[i]))) {
        text[i] = '#';
      }
    }
    line = end + 1;
  }
  return text;
}

// Empties the process-wide queue a failed test may have left.
class TerminalTest : public ::testing::Test {
 protected:
  // Draining before each test keeps one test's leftovers out of the next test's LogCapture.
  // Draining after each test releases the queued inputs before the next test starts.
  void SetUp() override { SolveTerminalAddresses(); }
  void TearDown() override { SolveTerminalAddresses(); }
};

TEST_F(TerminalTest, QueryInterfaceHandsOutTheTerminalsOwnFace) {
  Ref<IInputTerminal> input = Input("A1", 0);
  Ref<IOutputTerminal> output = Output("B1", 0);
  // An interface id that neither terminal kind answers to, used for the E_NOINTERFACE rows.
  const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  struct Case {
    const char* what;
    ITerminal* terminal;
    const IID* iid;
    HRESULT hr;
    void* face;
  } cases[] = {
      {"input as IInputTerminal", input.get(), &IID_IInputTerminal, S_OK, input.get()},
      {"input as ITerminal", input.get(), &IID_ITerminal, S_OK, input.get()},
      {"input as IUnknown", input.get(), &IID_IUnknown, S_OK, input.get()},
      {"input as IOutputTerminal", input.get(), &IID_IOutputTerminal, E_NOINTERFACE, nullptr},
      {"input as other", input.get(), &other, E_NOINTERFACE, nullptr},
      {"output as IOutputTerminal", output.get(), &IID_IOutputTerminal, S_OK, output.get()},
      {"output as ITerminal", output.get(), &IID_ITerminal, S_OK, output.get()},
      {"output as IUnknown", output.get(), &IID_IUnknown, S_OK, output.get()},
      {"output as IInputTerminal", output.get(), &IID_IInputTerminal, E_NOINTERFACE, nullptr},
      {"output as other", output.get(), &other, E_NOINTERFACE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* face = nullptr;
    EXPECT_EQ(c.terminal->QueryInterface(*c.iid, &face), c.hr);
    EXPECT_EQ(face, c.face);
    // The answer carries a reference of its own.
    Ref<ITerminal> held;
    // Takes over the reference that a successful QueryInterface added, so it is released at the
    // end of the iteration. On E_NOINTERFACE the pointer is null and nothing is released.
    held.Attach(static_cast<ITerminal*>(face));
  }

  // Only the queried reference keeps the terminal: under the address
  // sanitizer a missing reference shows as a use after free.
  void* face = nullptr;
  ASSERT_EQ(input->QueryInterface(IID_ITerminal, &face), S_OK);
  Ref<ITerminal> terminal;
  terminal.Attach(static_cast<ITerminal*>(face));
  // Drops the test's original reference, so that only the queried one is left holding the
  // terminal.
  input = nullptr;
  EXPECT_STREQ(terminal->GetName(), "A1");
}

TEST_F(TerminalTest, NameIndexKindAndOwner) {
  Ref<IModuleBase> gain = Make<Module>("Gain1");
  Ref<IInputTerminal> a2 = Input("A2", 1);
  Ref<IOutputTerminal> named = Output("Out");
  EXPECT_EQ(a2->IsOutput(), 0);
  EXPECT_EQ(named->IsOutput(), 1);
  EXPECT_EQ(a2->GetIndex(), 1);
  EXPECT_EQ(named->GetIndex(), -1);
  EXPECT_STREQ(a2->GetName(), "A2");

  Ref<IModuleBase> owner;
  // GetModule fails until a module has been set.
  EXPECT_FALSE(a2->GetModule(&owner));
  a2->SetModule(gain.get());
  ASSERT_TRUE(a2->GetModule(&owner));
  EXPECT_EQ(owner.get(), gain.get());

  Ref<IInputTerminal> untouched = a2;
  // A null name is refused, and the out-reference keeps whatever it already held.
  EXPECT_FALSE(CreateInputTerminal(nullptr, 0, &untouched));
  EXPECT_EQ(untouched.get(), a2.get());
}

TEST_F(TerminalTest, AnInputHasOneSource) {
  Ref<IOutputTerminal> b1 = Output("B1");
  Ref<IOutputTerminal> b2 = Output("B2");
  Ref<IInputTerminal> a1 = Input("A1");

  ASSERT_TRUE(b1->Connect(a1.get()));
  // Once A1 is fed by B1, a second source is refused whether it comes from the input side or the
  // output side. Neither refusal disturbs the existing link.
  EXPECT_FALSE(a1->AttachSource(b2.get()));
  EXPECT_FALSE(b2->Connect(a1.get()));
  EXPECT_EQ(SourceName(a1.get()), "B1");
  EXPECT_THAT(ConnectedNames(b1.get()), ElementsAre("A1"));
  EXPECT_THAT(ConnectedNames(b2.get()), IsEmpty());
  EXPECT_FALSE(b1->Connect(nullptr));
}

TEST_F(TerminalTest, ConnectRefusedByTheListLeavesTheInputFree) {
  Ref<IOutputTerminal> b1 = Output("B1");
  Ref<IInputTerminal> a1 = Input("A1");
  Ref<IEnumInputTerminal> connected, clone;
  ASSERT_TRUE(b1->EnumConnectedInputs(&connected));
  // Holding a clone of the output's own enumerator keeps its list from changing, so the Connect
  // below must fail.
  ASSERT_EQ(connected->Clone(&clone), S_OK);  // the list is read-only meanwhile

  EXPECT_FALSE(b1->Connect(a1.get()));
  // The refused Connect must not leave a half-made link: the input still reports no source.
  EXPECT_EQ(SourceName(a1.get()), "-");
  clone = nullptr;
  EXPECT_TRUE(b1->Connect(a1.get()));
}

TEST_F(TerminalTest, DetachingFromAnotherOutputIsReportedAndKeepsTheSource) {
  Ref<IModuleBase> gain = Make<Module>("Gain1");
  Ref<IOutputTerminal> b1 = Output("B1");
  Ref<IOutputTerminal> b2 = Output("B2");
  Ref<IInputTerminal> a1 = Input("A1", 0);
  a1->SetModule(gain.get());
  ASSERT_TRUE(b1->Connect(a1.get()));

  LogCapture log;
  // Detaching from an output that is not the source still returns the real source, keeps the link
  // and logs the input as 'name@module'.
  EXPECT_EQ(a1->DetachSource(b2.get()), b1.get());
  EXPECT_EQ(log.Text(), "Error on detaching input-terminal 'A1@Gain1'.\n");
  EXPECT_EQ(SourceName(a1.get()), "B1");

  EXPECT_EQ(a1->DetachSource(b1.get()), b1.get());
  EXPECT_EQ(SourceName(a1.get()), "-");
}

// Worked case "second refused": A2 is replaced by R1 and R2, but R2 is already fed by X. So R1
// joins B1 while R2 is refused, the result is false and A2 is still freed. Connected becomes A1
// and R1, and the sources are B1, -, B1, X. In "old among them", A1 replaces itself and moves to
// the end of the list.
TEST_F(TerminalTest, ReplaceInput) {
  struct Case {
    const char* what;
    const char* old;                  // input to replace
    std::vector<const char*> with;    // replacements; "null" passes none
    bool sourcedElsewhere;            // R2 already has another source
    bool result;
    std::vector<std::string> connected;
    std::vector<std::string> sources;  // of A1 A2 R1 R2
  } cases[] = {
      {"not connected", "R1", {"R2"}, false, false, {"A1", "A2"}, {"B1", "B1", "-", "-"}},
      {"no replacements", "A1", {"null"}, false, true, {"A2"}, {"-", "B1", "-", "-"}},
      {"empty replacements", "A1", {}, false, true, {"A2"}, {"-", "B1", "-", "-"}},
      {"two replacements", "A1", {"R1", "R2"}, false, true, {"A2", "R1", "R2"},
       {"-", "B1", "B1", "B1"}},
      {"second refused", "A2", {"R1", "R2"}, true, false, {"A1", "R1"},
       {"B1", "-", "B1", "X"}},
      {"old among them", "A1", {"A1"}, false, true, {"A2", "A1"}, {"B1", "B1", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IOutputTerminal> b1 = Output("B1");
    Ref<IOutputTerminal> x = Output("X");
    Ref<IInputTerminal> in[4] = {Input("A1"), Input("A2"), Input("R1"), Input("R2")};
    // Unknown names give nullptr, which is what ReplaceInput receives for "R1" in the "not
    // connected" case.
    auto byName = [&](const char* n) {
      for (auto& t : in)
        if (std::string(t->GetName()) == n) return t.get();
      return static_cast<IInputTerminal*>(nullptr);
    };
    ASSERT_TRUE(b1->Connect(in[0].get()));
    ASSERT_TRUE(b1->Connect(in[1].get()));
    if (c.sourcedElsewhere) {
      ASSERT_TRUE(x->Connect(in[3].get()));
    }

    Ref<IEnumInputTerminal> with;
    // The "null" row leaves the enumerator empty, so ReplaceInput gets a null list. The {} row
    // gets a real list with no entries; the two rows expect the same outcome.
    bool none = c.with.size() == 1 && std::string(c.with[0]) == "null";
    if (!none) {
      Ref<IInputTerminalListBuilder> list;
      ASSERT_TRUE(CreateInputTerminalList(&list));
      for (const char* n : c.with) ASSERT_TRUE(list->Add(byName(n)));
      list->GetEnum(&with);
    }

    EXPECT_EQ(b1->ReplaceInput(byName(c.old), with.get()), c.result);
    EXPECT_EQ(ConnectedNames(b1.get()), c.connected);
    std::vector<std::string> sources;
    for (auto& t : in) sources.push_back(SourceName(t.get()));
    EXPECT_EQ(sources, c.sources);
  }
}

TEST_F(TerminalTest, EnumConnectedInputsIsTheOutputsOwnEnumerator) {
  Ref<IOutputTerminal> b1 = Output("B1");
  Ref<IInputTerminal> a1 = Input("A1"), a2 = Input("A2");
  b1->Connect(a1.get());
  b1->Connect(a2.get());
  Ref<IEnumInputTerminal> first, second;
  ASSERT_TRUE(b1->EnumConnectedInputs(&first));
  ASSERT_TRUE(b1->EnumConnectedInputs(&second));
  // Both calls return the same enumerator object, not two copies.
  EXPECT_EQ(first.get(), second.get());

  // The position is shared between everyone who asked.
  Ref<IInputTerminal> got;
  first->Reset();
  // The first Next takes A1 from the shared position, so the second Next, made through the other
  // reference, gets A2.
  ASSERT_EQ(first->Next(1, &got, nullptr), S_OK);
  ASSERT_EQ(second->Next(1, &got, nullptr), S_OK);
  EXPECT_STREQ(got->GetName(), "A2");
}

TEST_F(TerminalTest, TheFirstAddedTraitReplacesTheNormalOneLaterOnesJoinIt) {
  std::vector<std::string> log;
  Ref<IOutputTerminal> b1 = Output("B1");
  Ref<IInputTerminal> a1 = Input("A1");
  b1->Connect(a1.get());
  Ref<Word> word = Make<Word>();
  Ref<Address> at = Make<Address>(0x40);
  b1->SetAddress(at.get());

  // The normal trait: the source's address, relative to each bank.
  ASSERT_TRUE(a1->SetAddressWriter(word.get()));
  EXPECT_TRUE(a1->SolveAddress());
  // The writer receives the source's address relative to each bank. With the Word double this
  // means 0x40 + 0x2A000 = 0x2A040 in bank 0 and 0x2C040 in bank 1.
  EXPECT_EQ(word->bank[0], 0x40 + Word::kBankBase[0]);
  int32_t address = 0;
  EXPECT_TRUE(a1->GetAddress(&address));
  EXPECT_EQ(address, 0x40);

  Ref<InputTrait> t1 = Make<InputTrait>("T1", &log);
  Ref<InputTrait> t2 = Make<InputTrait>("T2", &log);
  ASSERT_TRUE(a1->AddTrait(t1.get()));
  // Resetting the counter shows whether solving still goes through the writer once a trait is
  // present.
  word->writes = 0;
  EXPECT_TRUE(a1->SolveAddress());
  EXPECT_EQ(word->writes, 0) << "the normal trait must be gone";
  EXPECT_FALSE(a1->GetAddress(&address)) << "the first trait now answers";

  ASSERT_TRUE(a1->AddTrait(t2.get()));
  EXPECT_FALSE(a1->AddTrait(nullptr));
  EXPECT_TRUE(a1->SolveAddress());
  // "T1 set" and the first "T1 write B1" come from the earlier AddTrait and solve. This solve then
  // writes through T1 and T2 in the order they were added.
  EXPECT_THAT(log, ElementsAre("T1 set", "T1 write B1", "T2 set", "T1 write B1", "T2 write B1"));

  // Letting the input go drops its traits, last first, and frees them of it.
  log.clear();
  // The output is released first, so that the input's own release is what drops the traits.
  b1 = nullptr;
  a1 = nullptr;
  EXPECT_THAT(log, ElementsAre("T2 unset", "T1 unset"));
}

// Each row wires one case, then checks both banks. With writerAnswer 0 the writer reports nothing
// written, so SolveAddress returns false even though the banks were filled.
TEST_F(TerminalTest, SolvingWritesTheSourceAddressOrTheNullAddress) {
  constexpr uint32_t kNull = 0x28564;
  struct Case {
    const char* what;
    bool fed;
    bool sourceHasAddress;
    int32_t writerAnswer;
    bool result;
    uint32_t bank0, bank1;
  } cases[] = {
      {"unfed", false, false, 4, true, kNull, kNull},
      {"fed, source without address", true, false, 4, true, kNull, kNull},
      {"fed, source at 0x1C", true, true, 4, true, 0x1C + Word::kBankBase[0],
       0x1C + Word::kBankBase[1]},
      {"writer takes nothing", true, true, 0, false, 0x1C + Word::kBankBase[0],
       0x1C + Word::kBankBase[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IOutputTerminal> b1 = Output("B1");
    Ref<IInputTerminal> a1 = Input("A1");
    Ref<Address> at = Make<Address>(0x1C);
    // An input without a source, or fed by an output that has no address, gets kNull written into
    // both banks.
    if (c.fed) b1->Connect(a1.get());
    if (c.sourceHasAddress) b1->SetAddress(at.get());
    Ref<Word> word = Make<Word>();
    word->answer = c.writerAnswer;
    ASSERT_TRUE(a1->SetAddressWriter(word.get()));
    EXPECT_EQ(a1->SolveAddress(), c.result);
    EXPECT_EQ(word->bank[0], c.bank0);
    EXPECT_EQ(word->bank[1], c.bank1);
    // Drains the entry that SetAddressWriter queued, so it does not outlive the terminals of this
    // iteration.
    SolveTerminalAddresses();
  }

  // An input that never got a word has nothing to write into.
  Ref<IInputTerminal> loose = Input("A9");
  // An input without a writer returns false when solved.
  EXPECT_FALSE(loose->SolveAddress());
}

TEST_F(TerminalTest, TheInputQueuedLastIsSolvedFirstAndTheQueueEmpties) {
  Ref<IModuleBase> gain = Make<Module>("Gain1");
  Ref<IInputTerminal> a = Input("A"), b = Input("B");
  a->SetModule(gain.get());
  b->SetModule(gain.get());
  Ref<Word> wa = Make<Word>(), wb = Make<Word>();

  LogCapture log;
  ASSERT_TRUE(a->SetAddressWriter(wa.get()));
  ASSERT_TRUE(b->SetAddressWriter(wb.get()));
  // SetAddressWriter only queues; nothing is written until the queue is solved.
  EXPECT_EQ(wa->writes + wb->writes, 0) << "queuing writes nothing";
  EXPECT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(wa->bank[0], NullSignalAddress);
  EXPECT_EQ(wb->bank[0], NullSignalAddress);

  // A is queued before B, but B is solved first: the queue runs last-in, first-out. MaskIds hides
  // the per-run identities in these trace lines.
  EXPECT_EQ(MaskIds(log.Text()),
            "AppendLinkOfSolvingAddress ######## 'A' @ 'Gain1'\n"
            "AppendLinkOfSolvingAddress ######## 'B' @ 'Gain1'\n"
            "SolveTerminalAddress ######## 'B' @ 'Gain1'\n"
            "SolveTerminalAddress ######## 'A' @ 'Gain1'\n");

  LogCapture again;
  // The first solve emptied the queue, so a second solve traces nothing and writes nothing more.
  EXPECT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(again.Text(), "");
  EXPECT_EQ(wa->writes, 1);
}

TEST_F(TerminalTest, ARefusedWriterLeavesTheInputUnqueued) {
  std::vector<std::string> log;
  Ref<IInputTerminal> a1 = Input("A1");
  Ref<InputTrait> t1 = Make<InputTrait>("T1", &log), t2 = Make<InputTrait>("T2", &log);
  Ref<InputTrait> t3 = Make<InputTrait>("T3", &log);
  t2->acceptWriter = false;
  a1->AddTrait(t1.get());
  a1->AddTrait(t2.get());
  a1->AddTrait(t3.get());
  log.clear();

  LogCapture trace;
  // Traits are offered the writer in the order they were added. The offer stops at T2's refusal,
  // so T3 is never asked, and the input is not queued, so the solve traces nothing.
  EXPECT_FALSE(a1->SetAddressWriter(Make<Word>().get()));
  EXPECT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(trace.Text(), "");
  EXPECT_THAT(log, ElementsAre("T1 writer", "T2 writer"));
}

TEST_F(TerminalTest, ASecondWriterBeforeTheSolveQueuesTheInputOnce) {
  Ref<IInputTerminal> a1 = Input("A1");
  Ref<Word> first = Make<Word>(), second = Make<Word>();
  ASSERT_TRUE(a1->SetAddressWriter(first.get()));
  // Replacing the writer before the solve keeps a single queue entry. Only the latest writer is
  // written, and only once.
  ASSERT_TRUE(a1->SetAddressWriter(second.get()));
  EXPECT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(first->writes, 0);
  EXPECT_EQ(second->writes, 1);
}

TEST_F(TerminalTest, AnInputReleasedWhileQueuedLeavesTheQueue) {
  Ref<IInputTerminal> kept = Input("Kept");
  Ref<Word> word = Make<Word>();
  ASSERT_TRUE(kept->SetAddressWriter(word.get()));
  for (const char* name : {"Gone1", "Gone2"}) {
    // Each of these inputs is released at the end of its iteration while still queued. The solve
    // must skip them, writing only Kept and tracing no "Gone" name.
    Ref<IInputTerminal> gone = Input(name);
    ASSERT_TRUE(gone->SetAddressWriter(Make<Word>().get()));
  }
  LogCapture log;
  EXPECT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(word->writes, 1);
  EXPECT_EQ(log.Text().find("Gone"), std::string::npos) << log.Text();
}

TEST_F(TerminalTest, OutputTraitAndAddress) {
  std::vector<std::string> log;
  Ref<IOutputTerminal> b1 = Output("B1");
  int32_t address = 0;
  EXPECT_FALSE(b1->GetAddress(&address)) << "no address given yet";
  Ref<Address> at = Make<Address>(0x88);
  ASSERT_TRUE(b1->SetAddress(at.get()));
  ASSERT_TRUE(b1->GetAddress(&address));
  EXPECT_EQ(address, 0x88);

  Ref<OutputTrait> first = Make<OutputTrait>("first", &log);
  Ref<OutputTrait> second = Make<OutputTrait>("second", &log);
  // With a trait set, the trait answers address queries. The double refuses, so GetAddress fails
  // even though an address was given earlier.
  EXPECT_TRUE(b1->SetTrait(first.get()));
  EXPECT_TRUE(b1->SetTrait(second.get()));
  EXPECT_THAT(log, ElementsAre("first set", "second set")) << "the old trait is not told";
  EXPECT_FALSE(b1->GetAddress(&address));

  // Without a trait the output has no address and takes none.
  EXPECT_TRUE(b1->SetTrait(nullptr));
  EXPECT_FALSE(b1->GetAddress(&address));
  EXPECT_FALSE(b1->SetAddress(at.get()));
}

TEST_F(TerminalTest, FinalReleaseOfAnOutputDetachesItsInputsAndFreesItsTrait) {
  std::vector<std::string> log;
  Ref<IInputTerminal> a1 = Input("A1"), a2 = Input("A2");
  Ref<OutputTrait> trait = Make<OutputTrait>("trait", &log);
  {
    Ref<IOutputTerminal> b1 = Output("B1");
    ASSERT_TRUE(b1->Connect(a1.get()));
    ASSERT_TRUE(b1->Connect(a2.get()));
    b1->SetTrait(trait.get());
  }
  EXPECT_EQ(SourceName(a1.get()), "-");
  EXPECT_EQ(SourceName(a2.get()), "-");
  EXPECT_THAT(log, ElementsAre("trait set", "trait unset"));
  EXPECT_FALSE(trait->terminal);
}

TEST_F(TerminalTest, AConnectedInputLivesOnInItsSourcesList) {
  Ref<IOutputTerminal> b1 = Output("B1");
  {
    Ref<IInputTerminal> a1 = Input("A1");
    ASSERT_TRUE(b1->Connect(a1.get()));
  }
  // The output's list keeps A1 alive after the test's own reference is gone, and the link stays
  // intact.
  EXPECT_THAT(ConnectedNames(b1.get()), ElementsAre("A1"));
  Ref<IEnumInputTerminal> connected;
  b1->EnumConnectedInputs(&connected);
  Ref<IInputTerminal> a1;
  connected->Reset();
  ASSERT_EQ(connected->Next(1, &a1, nullptr), S_OK);
  EXPECT_EQ(SourceName(a1.get()), "B1");
  // Releasing the output in either order leaves nothing behind (the leak
  // checker of the sanitizer build watches this).
  b1 = nullptr;
  connected = nullptr;
  // After both the output and its enumerator are released, the input reports no source.
  EXPECT_EQ(SourceName(a1.get()), "-");
}

TEST_F(TerminalTest, EmptyAndSkippedListsAnswerSFalse) {
  Ref<IInputTerminalListBuilder> empty;
  ASSERT_TRUE(CreateInputTerminalList(&empty));
  Ref<IEnumInputTerminal> e;
  empty->GetEnum(&e);
  Ref<IInputTerminal> got;
  uint32_t fetched = 9;
  // An empty list answers S_FALSE. It sets the fetched count to 0 and leaves the out-reference
  // empty.
  EXPECT_EQ(e->Next(1, &got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_FALSE(got);

  Ref<IInputTerminal> a = Input("A"), b = Input("B"), c = Input("C");
  Ref<IEnumInputTerminal> three = ListOf({a.get(), b.get(), c.get()});
  // Skipping past the end still answers S_OK here; only the following Next reports S_FALSE.
  EXPECT_EQ(three->Skip(5), S_OK);
  EXPECT_EQ(three->Next(1, &got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
}

TEST_F(TerminalTest, SingleTerminalLists) {
  Ref<IInputTerminal> a1 = Input("A1");
  Ref<IOutputTerminal> b1 = Output("B1");
  Ref<IEnumInputTerminal> inputs;
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(CreateSingleInputTerminalList(a1.get(), &inputs));
  ASSERT_TRUE(CreateSingleOutputTerminalList(b1.get(), &outputs));
  EXPECT_THAT(terminal_doubles::Names(inputs.get()), ElementsAre("A1"));
  EXPECT_THAT(terminal_doubles::Names(outputs.get()), ElementsAre("B1"));
  // A null terminal is refused.
  EXPECT_FALSE(CreateSingleInputTerminalList(nullptr, &inputs));
}

}  // namespace
