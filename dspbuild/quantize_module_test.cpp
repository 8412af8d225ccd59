/*
 * Tests QuantizeModule through PlainModule, a module that keeps every default except GetType and a
 * counting OnUpdate. The tests check repeat counting, the false-returning defaults and terminal
 * adoption. They also check terminal-word binding against a FakeTable, and that a requested update
 * runs once when its update list is dispatched.
 */
#include "dspbuild/quantize_module.h"

#include <gtest/gtest.h>

#include <functional>

#include "dspbuild/optimizer_test_doubles.h"
#include "framework/step_test_support.h"

using namespace optimizer_doubles;

namespace {

// A family's DSP-side module that keeps every default.
class PlainModule : public QuantizeModule {
 public:
  using QuantizeModule::QuantizeModule;
  // 2 is neither the input type 1 nor the output type 65, so the optimizer gives the module no
  // fixed place.
  int32_t GetType() override { return 2; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }
  bool OnUpdate() override {
    ++updates;
    return true;
  }
  bool BindWords(IProcTableBuilder* inputs, IProcTableBuilder* outputs) {
    return BindTerminalWords(nullptr, inputs, outputs);
  }
  int updates = 0;
};

PlainModule* Make(const char* name, Ref<IQuantizedModule>* out) {
  RequireStep(CreateObject<RCObject2Ex<PlainModule>>(NullStruct{}, out, name) && *out);
  return static_cast<PlainModule*>(out->get());
}

TEST(QuantizeModule, CountRepeatsCountsARunOfOneKey) {
  Ref<IQuantizedModule> q;
  PlainModule* m = Make("q", &q);
  struct Step {
    intptr_t key;
    uint32_t count;
  };
  // The first call answers 0 even for the key the count starts with. Keys
  // that differ only above bit 31 (two addresses of a 64-bit process) are
  // two keys.
  const intptr_t high = sizeof(intptr_t) > 4 ? static_cast<intptr_t>(INTPTR_MAX - 0xFFFFFFFF) + 7 : 9;
  // Trace: 0 answers 0 as the first call; 7 starts a run at 0 and counts 1, 2. Switching to 8,
  // then high, then 7 resets each time, and high then counts 0, 1.
  const Step steps[] = {{0, 0}, {7, 0}, {7, 1}, {7, 2}, {8, 0}, {8, 1}, {high, 0}, {7, 0}, {high, 0}, {high, 1}};
  for (const Step& s : steps) EXPECT_EQ(m->CountRepeats(s.key), s.count) << s.key;
}

TEST(QuantizeModule, WithoutAFamilyOverrideThereIsNothingToWrite) {
  Ref<IQuantizedModule> q;
  Make("q", &q);
  int32_t bands = -1;
  // Each default answers false, and GetBandCount leaves its output untouched, which the check on
  // bands (-1) confirms.
  const std::pair<const char*, std::function<bool()>> defaults[] = {
      {"BindTerminalMemory", [&] { return q->BindTerminalMemory(nullptr, nullptr, nullptr); }},
      {"SetParamWriter", [&] { return q->SetParamWriter(nullptr, nullptr); }},
      {"SetMeterInfo", [&] { return q->SetMeterInfo(nullptr); }},
      {"GetBandCount", [&] { return q->GetBandCount(&bands); }},
      {"SetLevelMeterInfo", [&] { return q->SetLevelMeterInfo(nullptr); }},
  };
  for (const auto& [name, call] : defaults) EXPECT_FALSE(call()) << name;
  EXPECT_EQ(bands, -1);
}

TEST(QuantizeModule, AdoptsTheTerminalsOfItsDesignModule) {
  Ref<IQuantizedModule> design, q;
  PlainModule* source = Make("design", &design);
  ASSERT_TRUE(source->CreateInputTerminals(2));
  ASSERT_TRUE(source->CreateOutputTerminals(1));
  Make("q", &q);
  // 3 counts two inputs plus one output; the adopted terminals are named after the adopting module
  // "q".
  EXPECT_EQ(q->AdoptTerminals(design.get()), 3);
  Ref<IEnumInputTerminal> inputs;
  ASSERT_TRUE(q->EnumInputTerminals(&inputs));
  EXPECT_EQ(Names(inputs.get()), (std::vector<std::string>{"q.A1", "q.A2"}));
}

// The inputs block takes table bytes 0-11 and the outputs block bytes 12-19. A bound input word
// reads NullSignalAddress after solving because no source is connected. An unbound one keeps the
// table's original fill, and an unbound output has no address.
TEST(QuantizeModule, TerminalWordsFollowTheBlocksItIsGiven) {
  struct Case {
    const char* name;
    bool inputs;
    bool outputs;
  };
  const Case cases[] = {{"both", true, true}, {"outputs only", false, true}, {"inputs only", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IQuantizedModule> q;
    PlainModule* m = Make("q", &q);
    ASSERT_TRUE(m->CreateInputTerminals(3));
    ASSERT_TRUE(m->CreateOutputTerminals(2));
    FakeTable table;
    Ref<IProcTableBuilder> inputs, outputs;
    ASSERT_TRUE(table.Root()->Allocate(12, &inputs));
    ASSERT_TRUE(table.Root()->Allocate(8, &outputs));
    ASSERT_TRUE(m->BindWords(c.inputs ? inputs.get() : nullptr, c.outputs ? outputs.get() : nullptr));
    ASSERT_TRUE(SolveTerminalAddresses());
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(table.Word(0, 4 * i), c.inputs ? NullSignalAddress : 0xC5C5C5C5u) << i;
    }
    for (int32_t i = 0; i < 2; ++i) {
      Ref<IOutputTerminal> output;
      ASSERT_TRUE(m->GetOutputTerminalAt(i, &output));
      int32_t address = -1;
      EXPECT_EQ(output->GetAddress(&address), c.outputs) << i;
      if (c.outputs) {
        EXPECT_EQ(address, 12 + 4 * i);
      }
    }
  }
}

class ExecuteAll : public IMethod<IUpdateListEntry> {
 public:
  // Every entry is executed and reported handled; results counts the entries whose Execute set
  // true.
  int32_t Call(IUpdateListEntry* entry) override {
    bool result = false;
    entry->Execute(&result);
    results += result ? 1 : 0;
    return kHandled;
  }
  int results = 0;
};

TEST(QuantizeModule, RequestedUpdatesRunOnceWhenTheListIsProcessed) {
  Ref<ILinkListBuildCtrl> build;
  Ref<ILinkList<IUpdateListEntry>> list;
  // The list must exist before Make, because the module's entry joins the update list that is
  // current when it is constructed.
  ASSERT_TRUE(CreateUpdateList<QMUpdateList>(true, &build, &list));
  Ref<IQuantizedModule> q;
  PlainModule* m = Make("q", &q);
  EXPECT_FALSE(list->HasEntries());
  m->RequestUpdate();
  // The second request finds the entry already queued, so Dispatch runs OnUpdate only once and
  // leaves the list empty.
  m->RequestUpdate();
  ExecuteAll visit;
  EXPECT_TRUE(list->Dispatch(&visit));
  EXPECT_EQ(m->updates, 1);
  EXPECT_EQ(visit.results, 1);
  EXPECT_FALSE(list->HasEntries());
}

}  // namespace
