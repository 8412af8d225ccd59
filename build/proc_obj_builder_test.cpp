/*
 * Tests the procedure-object builders and objects against the small test design. The cases cover
 * which modules the single and dummy builders take, what the dummy and null objects report, how a
 * root object lists its members' terminals, and how a collection sums figures and indexes its
 * objects. They also cover how a composite builder orders its members. ChainBuilder makes filler
 * modules on demand and records the order it is handed as a string, so each case can compare
 * orders directly.
 */
#include "build/proc_obj_builder.h"

#include <gtest/gtest.h>

#include "build/optimizer_test_doubles.h"
#include "build/procedure_object.h"

using namespace optimizer_doubles;

namespace {

// Fails the running test if the object refuses to report figures, and returns what it wrote.
ResourceFigures FiguresOf(IProcedureObj* object) {
  ResourceFigures f;
  EXPECT_TRUE(object->GetResources(&f.time, &f.delay, &f.work));
  return f;
}

// Field-by-field comparison, so the tests can write EXPECT_TRUE(a == b) on figures.
bool operator==(const ResourceFigures& a, const ResourceFigures& b) {
  return a.time == b.time && a.delay == b.delay && a.work == b.work;
}

// Only the base's AddModule is exercised; Build and GetResources just refuse.
class SingleBuilder : public ProcObjBuilder_Single {
 public:
  using ProcObjBuilder_Single::ProcObjBuilder_Single;
  bool Build(Ref<IProcedureObj>*) override { return false; }
  bool GetResources(uint32_t*, uint32_t*, uint32_t*) override { return false; }
};

TEST(ProcObjBuilder, SingleAndDummyTakeOneModuleEach) {
  Design design({{"M1", 40}, {"M2", 40}, {"M3", 41}}, {});
  struct Case {
    const char* first;
    const char* second;
    bool single;  // else the dummy builder
    bool firstTaken;
    bool secondTaken;
  };
  // M1 and M2 are of type 40 and M3 of type 41; the single builder is made for type 40.
  const Case cases[] = {
      {"M1", "M2", true, true, false},   // a second module of the accepted type
      {"M3", "M1", true, false, true},   // another type first, then the accepted one
      {"M1", "M2", false, true, false},  // the dummy takes one module of any type
      {"M3", "M1", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "," + c.second + (c.single ? " single" : " dummy"));
    Ref<IProcObjBuilder> builder;
    if (c.single)
      ASSERT_TRUE(CreateObject<RCObject2<SingleBuilder>>(NullStruct{}, &builder, 40));
    else
      ASSERT_TRUE(CreateObject<RCObject2<ProcObjBuilder_Dummy>>(NullStruct{}, &builder));
    EXPECT_EQ(builder->AddModule(design.Module(c.first)), c.firstTaken);
    EXPECT_EQ(builder->AddModule(design.Module(c.second)), c.secondTaken);
  }
}

TEST(ProcObjBuilder, DummyBuildsAnObjectWithoutCode) {
  // M1 carries non-zero figures, so the zero answers below show that the dummy does not report
  // them.
  Design design({{"M1", 49, {100, 200, 300}}}, {});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateObject<RCObject2<ProcObjBuilder_Dummy>>(NullStruct{}, &builder));
  ASSERT_TRUE(builder->AddModule(design.Module("M1")));
  // Starting from ones shows that GetResources actually wrote the zeros.
  ResourceFigures f{1, 1, 1};
  ASSERT_TRUE(builder->GetResources(&f.time, &f.delay, &f.work));
  EXPECT_TRUE(f == ResourceFigures{});

  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_STREQ(object->GetName(), "Dummy");
  EXPECT_EQ(object->GetModuleCount(), 1);
  EXPECT_TRUE(FiguresOf(object.get()) == ResourceFigures{});
  // Unlike the null object below, the dummy agrees to Allocate with no allocators.
  EXPECT_TRUE(object->Allocate(nullptr, nullptr, nullptr));
}

TEST(ProcedureObject, NullObjectHasNothingToAllocate) {
  Ref<IProcedureObj> object;
  ASSERT_TRUE(CreateProcedureObjectNull(&object));
  EXPECT_STREQ(object->GetName(), "NULL");
  EXPECT_EQ(object->GetModuleCount(), 0);
  EXPECT_TRUE(FiguresOf(object.get()) == ResourceFigures{});
  EXPECT_FALSE(object->Allocate(nullptr, nullptr, nullptr));
}

TEST(ProcedureObject, RootListsTheTerminalsOfItsMembersInMemberOrder) {
  // M2 has two inputs and one output, and M1 has one input and two outputs. Both are type 40 with
  // capacity 2, so the builder from M2 takes both. The lists follow the order in which modules
  // were added, M2 before M1, not name order.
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
  EXPECT_EQ(Names(inputs.get()), (std::vector<std::string>{"M2.A1", "M2.A2", "M1.A1"}));
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(object->EnumOutputTerminals(&outputs));
  EXPECT_EQ(Names(outputs.get()), (std::vector<std::string>{"M2.B1", "M1.B1", "M1.B2"}));
}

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
  // Each object adds its module's figures: 100+20, 4+1 and 8+2.
  EXPECT_TRUE(collection->Figures() == (ResourceFigures{120, 5, 10}));

  Ref<IProcedureObj> at;
  EXPECT_TRUE(collection->GetAt(1, &at));
  EXPECT_EQ(at.get(), objects[1].get());
  // Index 2 is one past the end: the call fails and clears at, which held objects[1].
  EXPECT_FALSE(collection->GetAt(2, &at));
  EXPECT_EQ(at, nullptr);

  Ref<IUnknown> got;
  EXPECT_TRUE(collection->GetOwner(&got));
  EXPECT_EQ(got.get(), static_cast<IUnknown*>(owner.get()));

  Ref<ProcedureObjCollection> first;
  // A null owner is accepted and handed back as null.
  ASSERT_TRUE(CreateProcedureObjCollection(nullptr, &first));
  EXPECT_TRUE(first->GetOwner(&got));
  EXPECT_EQ(got, nullptr);
}

// A composite builder that records the order it is handed.
class ChainBuilder : public ProcObjBuilder_Composite {
 public:
  // The filler factory adds a new type-3 module named d1, d2 and so on to the design on each call,
  // or refuses when fillerFails is set. fillers counts the modules made across all builds.
  ChainBuilder(Design* design, bool fillerFails)
      : ProcObjBuilder_Composite(1, [design, fillerFails, this](Ref<IQuantizedModule>* out) {
          if (fillerFails) return false;
          *out = design->Add({fillerNames[fillers++].c_str(), 3});
          return true;
        }) {}
  bool AddModule(IQuantizedModule* module) override { return AddToChain(module); }
  bool GetResources(uint32_t*, uint32_t*, uint32_t*) override { return false; }
  // Joins member names with single spaces and counts calls, so tests see both the order and
  // whether Build ran again. The object made is a plain null object.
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
  // Where one member feeds another, a filler sits between them. Members that do not feed each
  // other follow one another directly, as in the unjoined case and the two interleaved chains.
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
    // Every module is type 3, the same type as the fillers.
    for (const char* m : c.modules) design.Add({m, 3});
    for (const Join& j : c.joins) ASSERT_TRUE(design.Connect(j.from, j.to));
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, false));
    for (const char* m : c.modules) ASSERT_TRUE(builder->AddModule(design.Module(m)));
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    EXPECT_EQ(static_cast<ChainBuilder*>(builder.get())->order, c.order);
  }
}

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
  // A second Build with no new member answers the same object without building again.
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(chain->builds, 1);
  EXPECT_EQ(chain->order, "A d1 B");

  // The second ordering must still keep B away from A and C away from B.
  ASSERT_TRUE(builder->AddModule(design.Module("C")));
  Ref<IProcedureObj> rebuilt;
  ASSERT_TRUE(builder->Build(&rebuilt));
  EXPECT_NE(rebuilt.get(), first.get());
  // Filler names go on from d2 because the counter survives the rebuild; the first build's d1 is
  // not reused.
  EXPECT_EQ(chain->order, "A d2 B d3 C");
  // Adding a module already in the chain is refused.
  EXPECT_FALSE(builder->AddModule(design.Module("C")));
}

TEST(ProcObjBuilderComposite, FailsWhenNoFillerCanBeMade) {
  Design design({{"A", 3}, {"B", 3}}, {{"A.B1", "B.A1"}});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, true));
  ASSERT_TRUE(builder->AddModule(design.Module("A")));
  ASSERT_TRUE(builder->AddModule(design.Module("B")));
  Ref<IProcedureObj> object;
  // A feeds B, so a filler is needed. The refusing factory makes Build fail and leaves object
  // null.
  EXPECT_FALSE(builder->Build(&object));
  EXPECT_EQ(object, nullptr);
}

TEST(ProcObjBuilderComposite, RefusesToOrderModulesThatFeedEachOther) {
  Design design({{"A", 3}, {"B", 3}}, {{"A.B1", "B.A1"}, {"B.B1", "A.A1"}});
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(CreateObject<RCObject2<ChainBuilder>>(NullStruct{}, &builder, &design, false));
  ASSERT_TRUE(builder->AddModule(design.Module("A")));
  ASSERT_TRUE(builder->AddModule(design.Module("B")));
  Ref<IProcedureObj> object;
  // A and B feed each other, so no order keeps each one away from its source, and Build fails.
  EXPECT_FALSE(builder->Build(&object));
}

}  // namespace
