/*
 * Checks the inter-DSP link objects against a small Design in which src.B1 feeds a.A1 and b.A1.
 * Split turns one output and the inputs to move into a single reroute through
 * SplitForInterconnect, and the reroutes then go to CreateInterconnectOutput and
 * CreateInterconnectInput. The tests keep the order the objects need: reroutes are made, both link
 * objects are built, ApplyReroutes rejoins the terminals, then Allocate writes the blocks and
 * SolveTerminalAddresses fills the sending slots. They cover slot counts and resource figures,
 * deferred and refused reroutes, the placeholder module, the block layout and allocation failure.
 */
#include "dspbuild/interdsp_link.h"

#include <gtest/gtest.h>

#include "dspbuild/optimizer_test_doubles.h"
#include "config/log_capture.h"
#include "framework/step_test_support.h"

using namespace optimizer_doubles;

namespace {

using Paths = std::vector<std::string>;

// Always reports address 0x100; ProxyTerminalsBelongToThePlaceholderModule offers it to a proxy
// output whose GetAddress must still fail.
class AddressedTrait : public RCObjectRootEx<RCObjectSingleThreadModel>, public IOutputTerminalTrait {
 public:
  bool SetTerminal(IAssocInputHolder*) override { return true; }
  bool SetAddress(IProcTableAddress*) override { return true; }
  bool GetAddress(int32_t* out) override { return *out = 0x100, true; }
  virtual ~AddressedTrait() = default;
};

// src.B1 feeds a.A1 and b.A1; c.A1 is fed by other.B1.
Design MakeDesign() {
  return Design({{"a", 2}, {"b", 2}, {"c", 2}, {"other", 2}, {"src", 2, {}, 0, 1}},
                {{"src.B1", "a.A1"}, {"src.B1", "b.A1"}, {"other.B1", "c.A1"}});
}

// Wraps the inputs in an enumerator and returns the one reroute in a vector, so callers can pass
// it straight to the link factories or take element 0.
std::vector<Ref<IReplaceTerminal>> Split(IOutputTerminal* output, std::vector<IInputTerminal*> inputs,
                                         const char* inName, const char* outName) {
  Ref<IEnumInputTerminal> moving;
  RequireStep(CreateEnumerator<IInputTerminal>(inputs.begin(), inputs.end(), &moving) && moving);
  Ref<IReplaceTerminal> reroute;
  RequireStep(output->SplitForInterconnect(moving.get(), inName, outName, &reroute) && reroute);
  return {reroute};
}

TEST(InterDspLink, SlotCountsAndFigures) {
  struct Case {
    uint32_t links;
    uint32_t slots;
    ResourceFigures sending;
    ResourceFigures receiving;
  };
  // Slots are the link count raised to even, at least 2. Sending time is 15 per slot plus 400,
  // receiving time is 10 per slot plus 400, and work is 4 per slot plus 16 for both. For 3 links
  // that gives 4 slots, times 460 and 440, and work 32; for 64 links it gives 1360, 1040 and 272.
  const Case cases[] = {
      {0, 2, {430, 0, 24}, {420, 0, 24}},   {1, 2, {430, 0, 24}, {420, 0, 24}},
      {2, 2, {430, 0, 24}, {420, 0, 24}},   {3, 4, {460, 0, 32}, {440, 0, 32}},
      {64, 64, {1360, 0, 272}, {1040, 0, 272}},
  };
  Design design = MakeDesign();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links);
    EXPECT_EQ(InterconnectSlotCount(c.links), c.slots);
    std::vector<Ref<IReplaceTerminal>> reroutes;
    // Every link splits the same output and input; the objects only count and list the reroutes
    // here, and none is applied.
    for (uint32_t i = 0; i < c.links; ++i) {
      std::string in = "Interconnect1%OUT" + std::to_string(i + 1), out = "Interconnect2%IN" + std::to_string(i + 1);
      auto one = Split(design.Output("src.B1"), {design.Input("a.A1")}, in.c_str(), out.c_str());
      reroutes.push_back(one[0]);
    }
    Ref<MInterconnectOutput::IProcedureObjBuilder> sending;
    Ref<MInterconnectInput::IProcedureObjBuilder> receiving;
    ASSERT_TRUE(CreateInterconnectOutput(reroutes, &sending));
    ASSERT_TRUE(CreateInterconnectInput(reroutes, &receiving));
    Ref<IProcedureObj> objects[2];
    ASSERT_TRUE(sending->GetProcedureObj(&objects[0]));
    ASSERT_TRUE(receiving->GetProcedureObj(&objects[1]));
    const ResourceFigures* want[2] = {&c.sending, &c.receiving};
    for (int i = 0; i < 2; ++i) {
      ResourceFigures f;
      ASSERT_TRUE(objects[i]->GetResources(&f.time, &f.delay, &f.work));
      EXPECT_EQ(f.time, want[i]->time);
      EXPECT_EQ(f.delay, want[i]->delay);
      EXPECT_EQ(f.work, want[i]->work);
      EXPECT_EQ(objects[i]->GetModuleCount(), 0);
    }
    EXPECT_STREQ(objects[0]->GetName(), "Inter-connect OUT");
    EXPECT_STREQ(objects[1]->GetName(), "Inter-connect IN");
  }
}

TEST(InterDspLink, ReroutesWaitUntilApplied) {
  Design design = MakeDesign();
  auto reroutes = Split(design.Output("src.B1"), {design.Input("b.A1")}, "Interconnect1%OUT1", "Interconnect2%IN1");
  Ref<MInterconnectOutput::IProcedureObjBuilder> sending;
  Ref<MInterconnectInput::IProcedureObjBuilder> receiving;
  ASSERT_TRUE(CreateInterconnectOutput(reroutes, &sending));
  ASSERT_TRUE(CreateInterconnectInput(reroutes, &receiving));

  Ref<IProcedureObj> out, in;
  ASSERT_TRUE(sending->GetProcedureObj(&out));
  ASSERT_TRUE(receiving->GetProcedureObj(&in));
  Ref<IEnumInputTerminal> inputs;
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(out->EnumInputTerminals(&inputs));
  ASSERT_TRUE(out->EnumOutputTerminals(&outputs));
  // Paths are module and terminal names, and the proxies belong to the placeholder module
  // Inter-connect. The sending object lists only the proxy input, the receiving one only the proxy
  // output.
  EXPECT_EQ(Names(inputs.get()), (Paths{"Inter-connect.Interconnect1%OUT1"}));
  EXPECT_EQ(Names(outputs.get()), Paths{});
  ASSERT_TRUE(in->EnumInputTerminals(&inputs));
  ASSERT_TRUE(in->EnumOutputTerminals(&outputs));
  EXPECT_EQ(Names(inputs.get()), Paths{});
  EXPECT_EQ(Names(outputs.get()), (Paths{"Inter-connect.Interconnect2%IN1"}));

  Ref<IOutputTerminal> proxyOutput;
  Ref<IInputTerminal> proxyInput;
  ASSERT_TRUE(reroutes[0]->GetProxyOutput(&proxyOutput));
  ASSERT_TRUE(reroutes[0]->GetProxyInput(&proxyInput));

  // Prepared only: the proxy answers for the output it stands for.
  EXPECT_EQ(FedInputs(proxyOutput.get()), (Paths{"a.A1", "b.A1"}));
  EXPECT_EQ(SourceOf(proxyInput.get()), "");
  EXPECT_EQ(FedInputs(design.Output("src.B1")), (Paths{"a.A1", "b.A1"}));

  // Applying moves b.A1 off src.B1 onto the proxy output and joins src.B1 to the proxy input; the
  // receiving side's ApplyReroutes changes nothing.
  ASSERT_TRUE(sending->ApplyReroutes());
  ASSERT_TRUE(receiving->ApplyReroutes());
  // After its first join the proxy stops standing for src.B1 and reports only the input it took
  // over.
  EXPECT_EQ(FedInputs(proxyOutput.get()), (Paths{"b.A1"}));
  EXPECT_EQ(SourceOf(proxyInput.get()), "src.B1");
  EXPECT_EQ(FedInputs(design.Output("src.B1")), (Paths{"a.A1", "Inter-connect.Interconnect1%OUT1"}));
  EXPECT_EQ(SourceOf(design.Input("b.A1")), "Inter-connect.Interconnect2%IN1");
  // Applied reroutes are not carried out twice.
  EXPECT_TRUE(sending->ApplyReroutes());
  EXPECT_EQ(FedInputs(design.Output("src.B1")), (Paths{"a.A1", "Inter-connect.Interconnect1%OUT1"}));
}

TEST(InterDspLink, ARefusedRerouteStaysPendingWithTheOnesAfterIt) {
  Design design = MakeDesign();
  // c.A1 is not fed by src.B1, so that reroute cannot move it.
  auto bad = Split(design.Output("src.B1"), {design.Input("c.A1")}, "Interconnect1%OUT1", "Interconnect2%IN1");
  auto good = Split(design.Output("other.B1"), {design.Input("c.A1")}, "Interconnect1%OUT2", "Interconnect2%IN2");
  auto first = Split(design.Output("src.B1"), {design.Input("a.A1")}, "Interconnect1%OUT3", "Interconnect2%IN3");
  // first comes before bad, so it is carried out before the refusal; good comes after bad and is
  // never tried.
  std::vector<Ref<IReplaceTerminal>> reroutes{first[0], bad[0], good[0]};
  Ref<MInterconnectOutput::IProcedureObjBuilder> sending;
  ASSERT_TRUE(CreateInterconnectOutput(reroutes, &sending));
  EXPECT_FALSE(sending->ApplyReroutes());
  EXPECT_EQ(SourceOf(design.Input("a.A1")), "Inter-connect.Interconnect2%IN3");
  // c.A1 keeps its source because good was not reached.
  EXPECT_EQ(SourceOf(design.Input("c.A1")), "other.B1");
  // Trying again starts at the refused one.
  EXPECT_FALSE(sending->ApplyReroutes());
  // first was dropped from the pending list, so it is not carried out a second time.
  EXPECT_EQ(SourceOf(design.Input("a.A1")), "Inter-connect.Interconnect2%IN3");
}

TEST(InterDspLink, ProxyTerminalsBelongToThePlaceholderModule) {
  Design design = MakeDesign();
  auto reroutes = Split(design.Output("src.B1"), {design.Input("a.A1")}, "Interconnect1%OUT1", "Interconnect2%IN1");
  Ref<IOutputTerminal> proxyOutput;
  Ref<IInputTerminal> proxyInput;
  ASSERT_TRUE(reroutes[0]->GetProxyOutput(&proxyOutput));
  ASSERT_TRUE(reroutes[0]->GetProxyInput(&proxyInput));
  ITerminal* proxies[] = {proxyOutput.get(), proxyInput.get()};
  for (ITerminal* proxy : proxies) {
    SCOPED_TRACE(proxy->GetName());
    EXPECT_EQ(proxy->GetIndex(), -1);
    Ref<IModuleBase> owner;
    ASSERT_TRUE(proxy->GetModule(&owner));
    EXPECT_EQ(owner.get(), InterconnectDummyModule());
  }
  EXPECT_STREQ(InterconnectDummyModule()->GetName(), "Inter-connect");
  // The path uses the placeholder's name and the proxy output's own name.
  EXPECT_EQ(PathOf(proxyOutput.get()), "Inter-connect.Interconnect2%IN1");
  // The receiving link names the proxy's address; no trait replaces the
  // normal one.
  Ref<IOutputTerminalTrait> trait;
  ASSERT_TRUE(CreateObject<RCObject2<AddressedTrait>>(NullStruct{}, &trait));
  EXPECT_TRUE(proxyOutput->SetTrait(trait.get()));
  int32_t address = 0;
  // No address has been set, since the receiving link's Allocate has not run, so GetAddress fails
  // although the offered trait reports one.
  EXPECT_FALSE(proxyOutput->GetAddress(&address));
}

}  // namespace

namespace {

TEST(InterDspLink, BlocksCarryTheRoutineTheSlotPairsAndOneWordPerLink) {
  Design design = MakeDesign();
  FakeTable table;
  RCObject2WithoutDeleting<FakeWorkMemory> work;
  // The outputs to be carried live at words 0, 4 and 8 of the table.
  Ref<IProcTableBuilder> signals;
  // The carried outputs' signals take the first 16 bytes of chunk 0, so the link blocks start at
  // 16.
  ASSERT_TRUE(table.Root()->Allocate(16, &signals));
  const char* carried[] = {"src.B1", "other.B1", "a.B1"};
  for (int i = 0; i < 3; ++i) {
    Ref<IProcTableAddress> address;
    ASSERT_TRUE(signals->CreateAddress(4 * i, &address));
    ASSERT_TRUE(design.Output(carried[i])->SetAddress(address.get()));
  }
  std::vector<Ref<IReplaceTerminal>> reroutes;
  reroutes.push_back(Split(design.Output("src.B1"), {design.Input("b.A1")}, "Interconnect1%OUT1", "Interconnect2%IN1")[0]);
  reroutes.push_back(Split(design.Output("other.B1"), {design.Input("c.A1")}, "Interconnect1%OUT2", "Interconnect2%IN2")[0]);
  // A reroute with no inputs to move still joins a.B1 to its proxy input and takes a slot.
  reroutes.push_back(Split(design.Output("a.B1"), {}, "Interconnect1%OUT3", "Interconnect2%IN3")[0]);
  Ref<MInterconnectOutput::IProcedureObjBuilder> sending;
  Ref<MInterconnectInput::IProcedureObjBuilder> receiving;
  ASSERT_TRUE(CreateInterconnectOutput(reroutes, &sending));
  ASSERT_TRUE(CreateInterconnectInput(reroutes, &receiving));
  ASSERT_TRUE(sending->ApplyReroutes());
  ASSERT_TRUE(receiving->ApplyReroutes());

  Ref<IProcedureObj> out, in;
  ASSERT_TRUE(sending->GetProcedureObj(&out));
  ASSERT_TRUE(receiving->GetProcedureObj(&in));
  ASSERT_TRUE(out->Allocate(table.Root(), &work, nullptr));
  ASSERT_TRUE(in->Allocate(table.Root(), &work, nullptr));
  // Allocate gave each proxy input a slot writer; solving writes each source's address (0, 4 and
  // 8) into the sending slots.
  ASSERT_TRUE(SolveTerminalAddresses());
  // Each block is 4 slots times 4 bytes plus 16, that is 32 bytes, after the 16 bytes of signals,
  // for 80 in all.
  EXPECT_EQ(table.ChunkSize(0), 16u + 32u + 32u);
  EXPECT_FALSE(table.Overran());

  struct Word {
    int32_t offset;
    uint32_t value;
  };
  // Sending block: routine at 16, two words the block code never writes, the pair count 4 / 2 = 2
  // at 28, the three sources' addresses from 32, and the spare slot at 44 holding
  // NullSignalAddress. The receiving block's slots from 64 to 76 stay unwritten, since its outputs
  // only take addresses there.
  const Word words[] = {
      // Sending block at 16: three links in four slots.
      {16, 0x14200}, {20, 0xC5C5C5C5}, {24, 0xC5C5C5C5}, {28, 2}, {32, 0}, {36, 4}, {40, 8}, {44, 0x28564},
      // Receiving block at 48: its slots are where the proxies' signals go.
      {48, 0x15820}, {52, 0xC5C5C5C5}, {56, 0xC5C5C5C5}, {60, 2}, {64, 0xC5C5C5C5}, {76, 0xC5C5C5C5},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.offset);
    EXPECT_EQ(table.Word(0, w.offset), w.value);
  }
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Ref<IOutputTerminal> proxy;
    ASSERT_TRUE(reroutes[static_cast<size_t>(i)]->GetProxyOutput(&proxy));
    int32_t address = -1;
    ASSERT_TRUE(proxy->GetAddress(&address));
    // Proxy i's signal is slot i of the receiving slot area, which starts at 48 + 16 = 64.
    EXPECT_EQ(address, 64 + 4 * i);
  }
}

TEST(InterDspLink, ATableThatCannotGrowRefusesTheBlock) {
  Design design = MakeDesign();
  auto reroutes = Split(design.Output("src.B1"), {design.Input("b.A1")}, "Interconnect1%OUT1", "Interconnect2%IN1");
  Ref<MInterconnectOutput::IProcedureObjBuilder> sending;
  Ref<MInterconnectInput::IProcedureObjBuilder> receiving;
  ASSERT_TRUE(CreateInterconnectOutput(reroutes, &sending));
  ASSERT_TRUE(CreateInterconnectInput(reroutes, &receiving));
  Ref<IProcedureObj> objects[2];
  ASSERT_TRUE(sending->GetProcedureObj(&objects[0]));
  ASSERT_TRUE(receiving->GetProcedureObj(&objects[1]));
  for (auto& object : objects) {
    SCOPED_TRACE(object->GetName());
    FakeTable table;
    // With the table refusing, each object logs the message and Allocate fails at its first step.
    table.Refuse();
    LogCapture log;
    EXPECT_FALSE(object->Allocate(table.Root(), nullptr, nullptr));
    EXPECT_EQ(log.Text(), "Can't allocate ProcTable\n");
  }
}

}  // namespace
