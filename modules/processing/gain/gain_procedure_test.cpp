/*
 * Checks the gain builder and procedure object against test doubles: the figures for one to three
 * stages, refusal of other module types, a dummy placed between a stage and the one it feeds, the
 * block layout for one stage, how the gain module treats a value written before its table word
 * exists, the dummy's zero gain word, and the log lines for refused table and work memory.
 */
#include "modules/processing/gain/gain_procedure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/gain/gain.h"
#include "modules/processing/gain/qmodule.h"

using namespace optimizer_doubles;

namespace {

// A gain stage's list and its DSP module with terminals of its own.
struct Stage {
  // Each stage gets mute off and terminals of its own, so it can be connected and chained without
  // a design module.
  explicit Stage(const char* name, float level = 0.0f) {
    RequireStep(Gain::CreateParamAndMeter(level, false, &params) && params);
    RequireStep(Gain::CreateQModule(name, params.get(), true, &module) && module);
  }
  Ref<IGroupingInfo> params;
  Ref<IQuantizedModule> module;
};

// A DSP module of another type.
class OtherModule : public QuantizeModule {
 public:
  // Reports whatever type it was made with, so the builder's type filter can be tried with values
  // other than 2.
  explicit OtherModule(int32_t type) : QuantizeModule("Other"), type_(type) {}
  int32_t GetType() override { return type_; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }

 private:
  int32_t type_;
};

TEST(GainBuilder, FiguresOfUnconnectedStages) {
  struct Case {
    int32_t n;
    uint32_t time;
    uint32_t work;
  };
  // Expected values follow 60n + 700 and 28n + 144: n = 1 gives 760 and 172, and each further
  // stage adds 60 and 28.
  const Case cases[] = {{1, 760, 172}, {2, 820, 200}, {3, 880, 228}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<Stage> stages;
    const char* const names[] = {"G0", "G1", "G2"};
    for (int32_t i = 0; i < c.n; ++i) stages.emplace_back(names[i]);
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(Gain::CreateProcObjBuilder(&builder));
    for (Stage& s : stages) ASSERT_TRUE(builder->AddModule(s.module.get()));
    ResourceFigures b = BuilderFigures(builder.get());
    EXPECT_EQ(b.time, c.time);
    EXPECT_EQ(b.delay, 0u);
    EXPECT_EQ(b.work, c.work);

    // Unconnected stages need no filler.
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    EXPECT_STREQ(object->GetName(), "Gain");
    // With no connections no filler is added, so the object holds exactly n members and repeats
    // the builder's figures.
    EXPECT_EQ(object->GetModuleCount(), c.n);
    ResourceFigures o = ObjectFigures(object.get());
    EXPECT_EQ(o.time, c.time);
    EXPECT_EQ(o.work, c.work);
  }
}

TEST(GainBuilder, TakesGainModulesOnly) {
  // These are types on both sides of 2, the only one the builder takes.
  for (int32_t type : {0, 1, 3, 40, 65}) {
    SCOPED_TRACE(type);
    Ref<IQuantizedModule> other;
    ASSERT_TRUE(CreateObject<RCObject2Ex<OtherModule>>(NullStruct{}, &other, type));
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(Gain::CreateProcObjBuilder(&builder));
    EXPECT_FALSE(builder->AddModule(other.get()));
  }
}

TEST(GainBuilder, AStageFedByAnotherWaitsBehindADummy) {
  Stage first("First"), second("Second");
  // Second is fed by First, so with a chain bound of 1 it can't run right after it, and the build
  // puts DummyGain between them.
  ASSERT_TRUE(ConnectTerminals(first.module.get(), "B1", second.module.get(), "A1"));
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(Gain::CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(first.module.get()));
  ASSERT_TRUE(builder->AddModule(second.module.get()));
  ResourceFigures b = BuilderFigures(builder.get());
  // The builder counts the two stages only. The object below counts the dummy too, which gives the
  // three-stage figures 880 and 228.
  EXPECT_EQ(b.time, 820u);
  EXPECT_EQ(b.work, 200u);

  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_EQ(MemberNames(object.get()), (std::vector<std::string>{"First", "DummyGain", "Second"}));
  ResourceFigures o = ObjectFigures(object.get());
  EXPECT_EQ(o.time, 880u);
  EXPECT_EQ(o.work, 228u);
}

TEST(GainProcedure, BlockOfOneStage) {
  Stage stage("G", -6.0f);
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  ASSERT_TRUE(Gain::CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(stage.module.get()));
  ASSERT_TRUE(builder->Build(&object));
  AllocationTarget target;
  ASSERT_TRUE(target.Allocate(object.get()));
  const FakeTable& table = target.table;

  EXPECT_FALSE(table.Overran());
  ASSERT_EQ(table.ChunkCount(), 2u);
  EXPECT_EQ(table.ChunkSize(0), 56u);  // 8n + 48
  EXPECT_EQ(table.ChunkSize(1), 20u);  // 4n + 16
  EXPECT_EQ(table.Word(0, 0), 0x12EDCu);
  // The gain chunk's address sits at offset 4 of the block.
  EXPECT_EQ(table.ChildOffset(1), 4);
  EXPECT_EQ(table.Word(0, 8), 0x2A000u);
  EXPECT_EQ(table.Word(0, 12), 1u);
  // For n = 1 the null run is 5 words, offsets 16 to 32, which include the input word at 20.
  for (int32_t offset = 16; offset <= 32; offset += 4) EXPECT_EQ(table.Word(0, offset), NullSignalAddress) << offset;
  // The word at 36 lies past the null run and before the output word, so Allocate leaves the fake
  // table's fill pattern there.
  EXPECT_EQ(table.Word(0, 36), 0xC5C5C5C5u);
  EXPECT_EQ(table.Word(0, 52), 0xC5C5C5C5u);  // the output word, its reader's to solve
}

TEST(GainQModule, AValueBeforeTheAreaIsKeptAndNotWritten) {
  Stage stage("G");
  auto* module = static_cast<Gain::QModule*>(stage.module.get());
  const uint32_t early = 0x11111111;
  // With no writer bound yet, the value is kept in the module and read back through GetGainValue.
  EXPECT_TRUE(module->Write(&early, 4, 0));
  EXPECT_EQ(module->GetGainValue(), early);

  FakeTable table;
  Ref<IProcTableBuilder> block;
  Ref<IProcTableWriter> writer;
  ASSERT_TRUE(table.Root()->Allocate(4, &block));
  ASSERT_TRUE(block->GetWriter(0, 4, &writer));
  ASSERT_TRUE(module->SetParamWriter(writer.get(), nullptr));
  // Binding the writer doesn't flush the kept value: the word still holds the fill pattern until
  // the next Write.
  EXPECT_EQ(table.Word(0, 0), 0xC5C5C5C5u);
  const uint32_t later = 0x22222222;
  EXPECT_TRUE(module->Write(&later, 4, 0));
  EXPECT_EQ(table.Word(0, 0), later);
}

TEST(GainProcedure, DummyGainWordIsZero) {
  Stage first("First"), second("Second");
  ASSERT_TRUE(ConnectTerminals(first.module.get(), "B1", second.module.get(), "A1"));
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  ASSERT_TRUE(Gain::CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(first.module.get()));
  ASSERT_TRUE(builder->AddModule(second.module.get()));
  ASSERT_TRUE(builder->Build(&object));
  ObjectFigures(object.get());
  AllocationTarget target;
  ASSERT_TRUE(target.Allocate(object.get()));
  const FakeTable& table = target.table;
  // There are three members counting the dummy: 8*3 + 48 = 72 bytes.
  EXPECT_EQ(table.ChunkSize(0), 72u);
  // The dummy is member 1, so its gain word is at 4 in the chunk.
  EXPECT_EQ(table.Word(1, 4), 0u);
  EXPECT_EQ(table.Word(0, 12), 3u);
  // Second (member 2, input word at +28) reads First's output word at 4n + 48.
  Ref<IInputTerminal> input;
  ASSERT_TRUE(static_cast<Gain::QModule*>(second.module.get())->FindInputTerminal("A1", &input));
  ASSERT_TRUE(input->SolveAddress());
  EXPECT_EQ(table.Word(0, 28), 60u);
  EXPECT_EQ(table.Word(0, 24), NullSignalAddress);  // the dummy's input stays unconnected
}

TEST(GainProcedure, RefusedTableAndWorkMemoryAreLogged) {
  struct Case {
    bool refuseTable;
    const char* line;
  };
  // Refusing the table stops Allocate at its first step. Refusing only work memory lets the block
  // be built and fails at the last allocation.
  const Case cases[] = {{true, "Can't allocate ProcTable\n"}, {false, "Can't allocate work memory for GAIN.\n"}};
  for (const Case& c : cases) {
    Stage stage("G");
    Ref<IProcObjBuilder> builder;
    Ref<IProcedureObj> object;
    ASSERT_TRUE(Gain::CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(stage.module.get()));
    ASSERT_TRUE(builder->Build(&object));
    AllocationTarget target;
    if (c.refuseTable) target.table.Refuse();
    // Exactly one allocator refuses in each case.
    target.work->refuse = !c.refuseTable;
    LogCapture log;
    EXPECT_FALSE(target.Allocate(object.get()));
    EXPECT_NE(log.Text().find(c.line), std::string::npos);
  }
}

}  // namespace
