/*
 * Tests the procedure-object builders and the objects they build, using the Design double to make
 * quantized modules, the joins between their terminals and filler modules. Each test adds modules
 * to a builder through AddModule, calls Build, and checks the result's name, module count,
 * resource figures, terminal order or the words it writes into a FakeTable. The composite tests
 * use ChainBuilder, whose BuildFromMembers records the member order it is given and whose filler
 * callback adds modules named from a fixed list to the same Design. The layout tests give a built
 * pair to AllocateByLayout with kLayout and call SolveTerminalAddresses before reading back words.
 */
#include "dspbuild/proc_obj_builder.h"

#include <gtest/gtest.h>

#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/procedure_object.h"
#include "config/log_capture.h"
#include "framework/step_test_support.h"

using namespace optimizer_doubles;

namespace {

// A false return from GetResources is recorded as a test failure, but the struct is still returned
// in whatever state the call left it.
ResourceFigures FiguresOf(IProcedureObj* object) {
  ResourceFigures f;
  EXPECT_TRUE(object->GetResources(&f.time, &f.delay, &f.work));
  return f;
}

// Field-by-field equality over time, delay and work, so the EXPECT_TRUE checks below can compare
// whole figure sets.
bool operator==(const ResourceFigures& a, const ResourceFigures& b) {
  return a.time == b.time && a.delay == b.delay && a.work == b.work;
}

// Build and GetResources always fail here, so only the inherited AddModule is under test; the
// constructor argument (40 below) goes straight to the base.
class SingleBuilder : public ProcObjBuilder_Single {
 public:
  using ProcObjBuilder_Single::ProcObjBuilder_Single;
  bool Build(Ref<IProcedureObj>*) override { return false; }
  bool GetResources(uint32_t*, uint32_t*, uint32_t*) override { return false; }
};

// The single builder made with 40 takes only a type-40 module and only one of them; the dummy
// takes whatever comes first and nothing after.
TEST(ProcObjBuilder, SingleAndDummyTakeOneModuleEach) {
  Design design({{"M1", 40}, {"M2", 40}, {"M3", 41}}, {});
  struct Case {
    const char* first;
    const char* second;
    bool single;  // else the dummy builder
    bool firstTaken;
    bool secondTaken;
  };
  // In the second case M3 (type 41) is refused and M1 is then taken, so a refused module does not
  // use up the single builder's place.
  const Case cases[] = {
      {"M1", "M2", true, true, false},   // a second module of the accepted type
      {"M3", "M1", true, false, true},   // another type first, then the accepted one
      {"M1", "M2", false, true, false},  // the dummy takes one module of any type
      {"M3", "M1", false, true, false},
  };
  for (const Case& c : cases) {
    // Labels the case, for example "M3,M1 single", so a failure names the row that produced it.
    SCOPED_TRACE(std::string(c.first) + "," + c.second + (c.single ? " single" : " dummy"));
    Ref<IProcObjBuilder> builder;
    if (c.single)
      ASSERT_TRUE(CreateObject<RCObject2<SingleBuilder>>(NullStruct{}, &builder, 40));
    else
      ASSERT_TRUE(CreateProcObjBuilder_Dummy(&builder));
    EXPECT_EQ(builder->AddModule(design.Module(c.first)), c.firstTaken);
    EXPECT_EQ(builder->AddModule(design.Module(c.second)), c.secondTaken);
  }
}

// The module is declared with figures {100, 200, 300}, yet the dummy reports zeros both before and
// after building.
TEST(ProcObjBuilder, DummyBuildsAnObjectWithoutCode) {
  Design design({{"M1", 49, {100, 200, 300}}}, {});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateProcObjBuilder_Dummy(&builder));
  ASSERT_TRUE(builder->AddModule(design.Module("M1")));
  // Seeded with ones so that the zero check proves GetResources overwrote every field.
  ResourceFigures f{1, 1, 1};
  ASSERT_TRUE(builder->GetResources(&f.time, &f.delay, &f.work));
  EXPECT_TRUE(f == ResourceFigures{});

  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_STREQ(object->GetName(), "Dummy");
  EXPECT_EQ(object->GetModuleCount(), 1);
  EXPECT_TRUE(FiguresOf(object.get()) == ResourceFigures{});
  EXPECT_TRUE(object->Allocate(nullptr, nullptr, nullptr));
}

// The NULL object has no modules and zero figures, and unlike the dummy its Allocate returns
// false.
TEST(ProcedureObject, NullObjectHasNothingToAllocate) {
  Ref<IProcedureObj> object;
  ASSERT_TRUE(CreateProcedureObjectNull(&object));
  EXPECT_STREQ(object->GetName(), "NULL");
  EXPECT_EQ(object->GetModuleCount(), 0);
  EXPECT_TRUE(FiguresOf(object.get()) == ResourceFigures{});
  EXPECT_FALSE(object->Allocate(nullptr, nullptr, nullptr));
}

TEST(ProcedureObject, RootListsTheTerminalsOfItsMembersInMemberOrder) {
  // The counts in the module specs give M2 inputs A1 and A2 and output B1, and give M1 input A1
  // and outputs B1 and B2.
  Design design({{"M2", 40, {}, 2, 1, 2}, {"M1", 40, {}, 1, 2, 2}}, {});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(design.Module("M2")->CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(design.Module("M2")));
  ASSERT_TRUE(builder->AddModule(design.Module("M1")));
  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_EQ(object->GetModuleCount(), 2);

  Ref<IEnumInputTerminal> inputs;
  ASSERT_TRUE(object->EnumInputTerminals(&inputs));
  // Terminals come grouped by member in the order the members were added (M2 first), not sorted by
  // module name.
  EXPECT_EQ(Names(inputs.get()), (std::vector<std::string>{"M2.A1", "M2.A2", "M1.A1"}));
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(object->EnumOutputTerminals(&outputs));
  EXPECT_EQ(Names(outputs.get()), (std::vector<std::string>{"M2.B1", "M1.B1", "M1.B2"}));
}

// The expected sum is {100+20, 4+1, 8+2} = {120, 5, 10}.
TEST(ProcedureObjCollection, SumsFiguresAndRefusesIndexesPastTheEnd) {
  Design design({{"M1", 40, {100, 4, 8}}, {"M2", 41, {20, 1, 2}}}, {});
  Ref<IProcedureObj> objects[2];
  for (int i = 0; i < 2; ++i) {
    Ref<IProcObjBuilder> builder;
    IQuantizedModule* m = design.Module(i == 0 ? "M1" : "M2");
    ASSERT_TRUE(m->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(m));
    ASSERT_TRUE(builder->Build(&objects[i]));
  }
  Ref<IProcedureObj> owner;
  ASSERT_TRUE(CreateProcedureObjectNull(&owner));

  Ref<ProcedureObjCollection> collection;
  ASSERT_TRUE(CreateProcedureObjCollection(owner.get(), &collection));
  ASSERT_TRUE(collection->Add(objects[0].get()));
  ASSERT_TRUE(collection->Add(objects[1].get()));
  EXPECT_TRUE(collection->Figures() == (ResourceFigures{120, 5, 10}));

  Ref<IProcedureObj> at;
  EXPECT_TRUE(collection->GetAt(1, &at));
  EXPECT_EQ(at.get(), objects[1].get());
  // Index 2 is one past the last item; the failed call also resets at, which held objects[1].
  EXPECT_FALSE(collection->GetAt(2, &at));
  EXPECT_EQ(at, nullptr);

  Ref<IUnknown> got;
  EXPECT_TRUE(collection->GetOwner(&got));
  EXPECT_EQ(got.get(), static_cast<IUnknown*>(owner.get()));

  // A collection made without an owner still answers GetOwner with true and hands back null.
  Ref<ProcedureObjCollection> first;
  ASSERT_TRUE(CreateProcedureObjCollection(nullptr, &first));
  EXPECT_TRUE(first->GetOwner(&got));
  EXPECT_EQ(got, nullptr);
}

// A composite builder that records the order it is handed.
class ChainBuilder : public ProcObjBuilder_Composite {
 public:
  // The callback adds a type-3 module named by the next entry of fillerNames, or always fails when
  // fillerFails is set. Because fillers is never reset, names keep counting across rebuilds of one
  // builder: d1 first, then d2 and so on.
  ChainBuilder(Design* design, bool fillerFails)
      : ProcObjBuilder_Composite(1, [design, fillerFails, this](Ref<IQuantizedModule>* out) {
          if (fillerFails) return false;
          *out = design->Add({fillerNames[fillers++].c_str(), 3});
          return true;
        }) {}
  // Every module goes to the base's AddToChain; this builder applies no type check of its own.
  bool AddModule(IQuantizedModule* module) override { return AddToChain(module); }
  bool GetResources(uint32_t*, uint32_t*, uint32_t*) override { return false; }
  // Replaces order with the members' names separated by spaces and counts the call; the NULL
  // object it returns lets the tests check only the order.
  bool BuildFromMembers(std::span<const Ref<IQuantizedModule>> members, Ref<IProcedureObj>* out) override {
    order.clear();
    for (auto& m : members) order += std::string(order.empty() ? "" : " ") + m->GetName();
    ++builds;
    return CreateProcedureObjectNull(out);
  }
  std::string order;
  int builds = 0;
  int fillers = 0;
  std::vector<std::string> fillerNames{"d1", "d2", "d3", "d4", "d5", "d6"};
};

TEST(ProcObjBuilderComposite, KeepsAModuleAwayFromTheModulesThatFeedIt) {
  struct Case {
    const char* name;
    std::vector<const char*> modules;  // in the order they are added
    std::vector<Join> joins;
    const char* order;
  };
  // A filler dN appears only between a module and one it feeds. Unrelated modules are interleaved
  // instead: in "two chains", A1 B1 A2 B2 keeps A2 one step from A1 and B2 one step from B1
  // without fillers. In "fan-out", Y separates X from both P and Q.
  const Case cases[] = {
      {"one module", {"A"}, {}, "A"},
      {"chain of three", {"A", "B", "C"}, {{"A.B1", "B.A1"}, {"B.B1", "C.A1"}}, "A d1 B d2 C"},
      {"chain added from its end", {"C", "B", "A"}, {{"A.B1", "B.A1"}, {"B.B1", "C.A1"}}, "A d1 B d2 C"},
      {"two chains", {"A1", "A2", "B1", "B2"}, {{"A1.B1", "A2.A1"}, {"B1.B1", "B2.A1"}}, "A1 B1 A2 B2"},
      {"unjoined", {"A", "B", "C"}, {}, "A B C"},
      // The heavier head starts: X feeds two modules.
      {"fan-out", {"Y", "X", "P", "Q"}, {{"X.B1", "P.A1"}, {"X.B1", "Q.A1"}}, "X Y P Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design;
    for (const char* m : c.modules) design.Add({m, 3});
    for (const Join& j : c.joins) ASSERT_TRUE(design.Connect(j.from, j.to));
    Ref<IProcObjBuilder> builder;
    // Each case has a fresh Design and a fresh builder, so its fillers are always named from d1.
    ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, false));
    for (const char* m : c.modules) ASSERT_TRUE(builder->AddModule(design.Module(m)));
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    EXPECT_EQ(static_cast<ChainBuilder*>(builder.get())->order, c.order);
  }
}

// A second Build with no new module returns the same object without calling BuildFromMembers
// again. Adding C forces a new ordering, and its fillers are d2 and d3 because the counter carried
// over.
TEST(ProcObjBuilderComposite, OrdersAgainAfterMoreModulesJoin) {
  Design design({{"A", 3}, {"B", 3}, {"C", 3}}, {{"A.B1", "B.A1"}, {"B.B1", "C.A1"}});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, false));
  auto* chain = static_cast<ChainBuilder*>(builder.get());
  ASSERT_TRUE(builder->AddModule(design.Module("A")));
  ASSERT_TRUE(builder->AddModule(design.Module("B")));
  Ref<IProcedureObj> first, again;
  ASSERT_TRUE(builder->Build(&first));
  ASSERT_TRUE(builder->Build(&again));
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(chain->builds, 1);
  EXPECT_EQ(chain->order, "A d1 B");

  // The second ordering must still keep B away from A and C away from B.
  ASSERT_TRUE(builder->AddModule(design.Module("C")));
  Ref<IProcedureObj> rebuilt;
  ASSERT_TRUE(builder->Build(&rebuilt));
  EXPECT_NE(rebuilt.get(), first.get());
  EXPECT_EQ(chain->order, "A d2 B d3 C");
  // A module already in the chain is refused on a second AddModule.
  EXPECT_FALSE(builder->AddModule(design.Module("C")));
}

TEST(ProcObjBuilderComposite, FailsWhenNoFillerCanBeMade) {
  Design design({{"A", 3}, {"B", 3}}, {{"A.B1", "B.A1"}});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, true));
  ASSERT_TRUE(builder->AddModule(design.Module("A")));
  ASSERT_TRUE(builder->AddModule(design.Module("B")));
  Ref<IProcedureObj> object;
  // A refused filler makes Build fail and leaves the out reference null.
  EXPECT_FALSE(builder->Build(&object));
  EXPECT_EQ(object, nullptr);
}

TEST(ProcObjBuilderComposite, RefusesToOrderModulesThatFeedEachOther) {
  // A feeds B and B feeds A, so no ordering can keep each one away from its feeder, and Build
  // fails.
  Design design({{"A", 3}, {"B", 3}}, {{"A.B1", "B.A1"}, {"B.B1", "A.A1"}});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, false));
  ASSERT_TRUE(builder->AddModule(design.Module("A")));
  ASSERT_TRUE(builder->AddModule(design.Module("B")));
  Ref<IProcedureObj> object;
  EXPECT_FALSE(builder->Build(&object));
}

}  // namespace

namespace {

// Three slots of 8 bytes (input word, parameter word) from offset 8, output
// words from 32, a 24-byte child with 8 bytes per slot, the work address at
// 60.
constexpr ProcedureBlockLayout kLayout{
    /*mainBlockSize*/ 64, /*routineOffset*/ 0, /*routine*/ 0x12345, /*childAddressOffset*/ 4, /*childSize*/ 24,
    /*capacity*/ 3, /*inputOffset*/ 8, /*inputSize*/ 4, /*inputStride*/ 8, /*outputOffset*/ 32, /*outputSize*/ 4,
    /*outputStride*/ 4, /*paramOffset*/ 0, /*paramSize*/ 8, /*paramStride*/ 8, /*blockParamOffset*/ 4,
    /*blockParamSize*/ 4, /*meterType*/ 1, /*meterOffset*/ 0, /*meterSize*/ 4, /*workAddressOffset*/ 60,
    /*workSize*/ 32};

// m1 feeds m2; both are members of one object.
Ref<IProcedureObj> BuildPair(Design* design) {
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  // Making and building the object go through RequireStep, while the AddModule results are only
  // expected, so the build still runs if one is refused.
  RequireStep(design->Module("m1")->CreateProcObjBuilder(&builder) && builder);
  EXPECT_TRUE(builder->AddModule(design->Module("m1")));
  EXPECT_TRUE(builder->AddModule(design->Module("m2")));
  RequireStep(builder->Build(&object) && object);
  return object;
}

TEST(ProcedureObjectLayout, WritesTheBlockAndHandsEachMemberItsSlot) {
  Design design({{"m1", 40, {}, 1, 1, 2}, {"m2", 40, {}, 1, 1, 2}}, {{"m1.B1", "m2.A1"}});
  Ref<IProcedureObj> object = BuildPair(&design);
  FakeTable table;
  RCObject2WithoutDeleting<FakeWorkMemory> work;
  // The pair takes slots 0 and 1 of kLayout's three, so slot 2 stays spare.
  ASSERT_TRUE(static_cast<ProcedureObjectRoot*>(object.get())->AllocateByLayout(table.Root(), &work, nullptr, kLayout));

  // Marks written through what each member was handed show where it lands.
  const uint32_t marks[] = {0x1111, 0x2222, 0x3333, 0x4444};
  int mark = 0;
  for (const char* m : {"m1", "m2"}) {
    const Design::Handed& handed = design.HandedTo(m);
    ASSERT_NE(handed.firstWriter, nullptr);
    ASSERT_NE(handed.secondWriter, nullptr);
    ASSERT_NE(handed.meter, nullptr);
    handed.firstWriter->Write(0, &marks[mark++], 4);
    handed.secondWriter->Write(0, &marks[mark++], 4);
  }
  // Words are checked only after this call, since m2's input is expected to hold m1's output word,
  // 32.
  ASSERT_TRUE(SolveTerminalAddresses());
  EXPECT_FALSE(table.Overran());
  ASSERT_EQ(table.ChunkCount(), 2u);
  EXPECT_EQ(table.ChildOffset(1), 4);
  EXPECT_EQ(table.ChunkSize(1), 24u);

  struct Word {
    size_t chunk;
    int32_t offset;
    uint32_t value;
  };
  // Slot i starts at 8 + 8*i with its input word first and its parameter word 4 bytes later, so
  // the first writers land at 12 and 20. The second writers land in the 24-byte child at 0 and 8,
  // and the spare slot's child words read 0.
  const Word words[] = {
      {0, 0, 0x12345},
      {0, 8, NullSignalAddress},  // m1's input: nothing feeds it
      {0, 12, 0x1111},
      {0, 16, 32},  // m2's input reads m1's output word
      {0, 20, 0x3333},
      {0, 24, NullSignalAddress},  // the spare slot
      {0, 28, 0xC5C5C5C5},
      {0, 60, 0x2A000},
      {1, 0, 0x2222},
      {1, 8, 0x4444},
      {1, 16, 0},
      {1, 20, 0},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(std::to_string(w.chunk) + ":" + std::to_string(w.offset));
    EXPECT_EQ(table.Word(w.chunk, w.offset), w.value);
  }
  // One meter per member, at outputOffset + outputStride*i: 32 and 36, each 4 bytes of meterType
  // 1.
  ASSERT_EQ(table.Meters().size(), 2u);
  EXPECT_EQ(table.Meters()[0].type, 1);
  EXPECT_EQ(table.Meters()[0].offset, 32);
  EXPECT_EQ(table.Meters()[1].offset, 36);
  EXPECT_EQ(table.Meters()[1].size, 4);
}

TEST(ProcedureObjectLayout, RefusalsAreTraced) {
  struct Case {
    const char* name;
    bool tableRefuses;
    bool workRefuses;
    bool terminalsRefuse;
    const char* log;
  };
  // Each case breaks one resource and expects the trace to end with that resource's refusal line.
  const Case cases[] = {
      {"table", true, false, false, "Can't allocate ProcTable\n"},
      {"work memory", false, true, false, "Can't allocate work memory for ????.\n"},
      {"terminal words", false, false, true, "Can't allocate Terminals' memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design({{"m1", 40, {}, 1, 1, 2}, {"m2", 40, {}, 1, 1, 2}}, {{"m1.B1", "m2.A1"}});
    // Only m2's terminal memory is broken, so the failure comes after m1's inputs have been bound.
    if (c.terminalsRefuse) design.BreakTerminalMemory("m2");
    Ref<IProcedureObj> object = BuildPair(&design);
    FakeTable table;
    if (c.tableRefuses) table.Refuse();
    RCObject2WithoutDeleting<FakeWorkMemory> work;
    work.refuse = c.workRefuses;
    LogCapture log;
    EXPECT_FALSE(static_cast<ProcedureObjectRoot*>(object.get())->AllocateByLayout(table.Root(), &work, nullptr, kLayout));
    // After the queueing traces of the inputs bound so far.
    const std::string text = log.Text();
    EXPECT_TRUE(text.ends_with(c.log)) << text;
    SolveTerminalAddresses();
  }
}

}  // namespace
