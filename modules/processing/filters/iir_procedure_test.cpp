/*
 * Checks the IIR filter procedure from its builder to its allocated table. MakeFilter makes
 * BandModule objects, kept alive by the caller's vector, each reporting a type, a band count, one
 * input and one output. Filters::CreateProcObjBuilder takes them by AddModule and reports resource
 * figures before Build. Build returns a procedure object whose members are those modules plus any
 * DummyFilter filler. Target then lets the object Allocate into a FakeTable and FakeWorkMemory,
 * after which the tests read table words, solve input addresses and write through the gain and
 * coefficient writers each module was handed.
 */
#include "modules/processing/filters/iir_procedure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/proc_table_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/processing/family_test_support.h"

using namespace optimizer_doubles;

namespace {

// A filter-type DSP module of the contract the procedure relies on: a type,
// a band count, one input and one output, and the two writers it is handed.
class BandModule : public QuantizeModule {
 public:
  // The type is stored as given, so tests can hand the builder types that do not follow from the
  // band count.
  BandModule(const char* name, int32_t type, int32_t bands) : QuantizeModule(name), type_(type), bands_(bands) {}
  // One input and one output, the shape the procedure's input and output table words are laid out
  // for.
  bool Init(const NullStruct& s) { return QuantizeModule::Init(s) && CreateInputTerminals(1) && CreateOutputTerminals(1); }
  int32_t GetType() override { return type_; }
  // Always returns the HIGH_Q builder (true), whatever variant the test builds with.
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override { return Filters::CreateProcObjBuilder(true, out); }
  bool BindTerminalMemory(IWorkMemoryAllocator* m, IProcTableBuilder* in, IProcTableBuilder* out) override {
    // Lets a test make Allocate fail at the terminal-binding step.
    if (brokenTerminals) return false;
    return BindTerminalWords(m, in, out);
  }
  // Keeps both writers so a test can write through them after Allocate, the way a filter's DSP
  // module would.
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) override {
    gainWriter = gain;
    coeffWriter = coefficients;
    return true;
  }
  // Stores the band count and returns true through the comma operator.
  bool GetBandCount(int32_t* out) override { return *out = bands_, true; }

  Ref<IProcTableWriter> gainWriter;
  Ref<IProcTableWriter> coeffWriter;
  // Set by AllocateFailuresAreLogged before Build and Allocate.
  bool brokenTerminals = false;

 private:
  int32_t type_;
  int32_t bands_;
};

// Filter modules of 2..31 bands are types 3..32.
BandModule* MakeFilter(const char* name, int32_t bands, std::vector<Ref<IQuantizedModule>>* keep,
                       int32_t type = -1) {
  Ref<IQuantizedModule> m;
  // The default type is bands + 1, so 5 bands give type 6; any type of 0 or more overrides it.
  RequireStep(CreateObject<RCObject2Ex<BandModule>>(NullStruct{}, &m, name, type < 0 ? bands + 1 : type, bands) && m);
  // The vector holds the reference; the returned raw pointer is valid only while that vector
  // lives.
  keep->push_back(m);
  return static_cast<BandModule*>(m.get());
}

// Reinterprets the table word's bits as a float through memcpy rather than a pointer cast.
float FloatAt(const FakeTable& table, size_t chunk, int32_t offset) {
  uint32_t word = table.Word(chunk, offset);
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

// The procedure object a builder of the variant makes of the modules, with
// its figures taken as the optimizer takes them right after Build.
Ref<IProcedureObj> BuildObject(bool highQ, std::initializer_list<BandModule*> modules) {
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  RequireStep(Filters::CreateProcObjBuilder(highQ, &builder) && builder);
  for (BandModule* module : modules) EXPECT_TRUE(builder->AddModule(module));
  RequireStep(builder->Build(&object) && object);
  ObjectFigures(object.get());
  return object;
}

// A table and work memory to allocate into.
struct Target {
  Target() { RequireStep(CreateObject<RCObject2<FakeWorkMemory>>(NullStruct{}, &work) && work); }
  // Passes nullptr as the third argument; the layout goes into the table's root and the fake work
  // memory.
  bool Allocate(IProcedureObj* object) { return object->Allocate(table.Root(), work.get(), nullptr); }
  FakeTable table;
  Ref<FakeWorkMemory> work;
};

// Each case runs under both variants. Because no member is connected, no filler joins, so the
// builder's figures before Build must equal the object's after.
TEST(IirFilterBuilder, FiguresOfBothVariantsCountTheModulesGiven) {
  struct Case {
    const char* name;
    std::vector<int32_t> bands;  // one unconnected module each
    int32_t type;                // -1: a parametric filter of that many bands
    uint32_t highQ;
    uint32_t minResources;
    uint32_t work;
  };
  // Time depends on the variant and work does not. The graphic equaliser case forces type 33 on a
  // 31-band module, which MakeFilter would otherwise make type 32.
  const Case cases[] = {
      {"one 5-band filter", {5}, -1, 1050, 884, 452},
      {"3 and 5 bands", {3, 5}, -1, 1290, 1010, 604},
      {"a 31-band graphic equaliser", {31}, 33, 2135, 1976, 1492},
  };
  for (const Case& c : cases) {
    for (bool highQ : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (highQ ? " HIGH_Q" : " MIN_RESOURCES"));
      std::vector<Ref<IQuantizedModule>> keep;
      Ref<IProcObjBuilder> builder;
      ASSERT_TRUE(Filters::CreateProcObjBuilder(highQ, &builder));
      const char* const names[] = {"F1", "F2"};
      for (size_t i = 0; i < c.bands.size(); ++i) {
        // Each case has at most two modules, named from names.
        ASSERT_TRUE(builder->AddModule(MakeFilter(names[i], c.bands[i], &keep, c.type)));
      }
      ResourceFigures f = BuilderFigures(builder.get());
      EXPECT_EQ(f.time, highQ ? c.highQ : c.minResources);
      // The delay is 0 in every case.
      EXPECT_EQ(f.delay, 0u);
      EXPECT_EQ(f.work, c.work);

      // Unconnected modules need no filler: the object counts the same.
      Ref<IProcedureObj> object;
      ASSERT_TRUE(builder->Build(&object));
      // The module count equals the number added, so no filler was inserted.
      EXPECT_STREQ(object->GetName(), "Filter");
      EXPECT_EQ(object->GetModuleCount(), static_cast<int32_t>(c.bands.size()));
      ResourceFigures o = ObjectFigures(object.get());
      EXPECT_EQ(o.time, f.time);
      EXPECT_EQ(o.work, f.work);
    }
  }
}

// AddModule accepts types 3 through 34 and refuses 0, 2, 35 and 65. Each module has 4 bands
// whatever its type.
TEST(IirFilterBuilder, TakesTheFilterTypesOnly) {
  struct Case {
    int32_t type;
    bool taken;
  };
  // 0 is a filter of fewer than two bands, 2 a gain module.
  const Case cases[] = {{0, false}, {2, false}, {3, true}, {9, true}, {32, true}, {33, true}, {34, true}, {35, false}, {65, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<Ref<IQuantizedModule>> keep;
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(Filters::CreateProcObjBuilder(false, &builder));
    EXPECT_EQ(builder->AddModule(MakeFilter("F", 4, &keep, c.type)), c.taken);
  }
}

// First's output B1 feeds Second's input A1, so Build places a DummyFilter between them. Its bands
// raise the object's figures above the builder's: from 1380 to 1600 under HIGH_Q, and from 1094 to
// 1178 under MIN_RESOURCES.
TEST(IirFilterBuilder, AModuleFedByAnotherWaitsBehindAFiller) {
  struct Case {
    bool highQ;
    uint32_t builderTime;
    uint32_t builderWork;
    uint32_t objectTime;
    uint32_t objectWork;
  };
  // The builder counts n = 2, B = 10; the object adds the filler's 3 (HIGH_Q)
  // or 2 bands as a third member.
  const Case cases[] = {{true, 1380, 684, 1600, 836}, {false, 1094, 684, 1178, 796}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highQ ? "HIGH_Q" : "MIN_RESOURCES");
    std::vector<Ref<IQuantizedModule>> keep;
    BandModule* first = MakeFilter("First", 5, &keep);
    BandModule* second = MakeFilter("Second", 5, &keep);
    ASSERT_TRUE(ConnectTerminals(first, "B1", second, "A1"));
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(Filters::CreateProcObjBuilder(c.highQ, &builder));
    ASSERT_TRUE(builder->AddModule(first));
    ASSERT_TRUE(builder->AddModule(second));
    ResourceFigures b = BuilderFigures(builder.get());
    EXPECT_EQ(b.time, c.builderTime);
    EXPECT_EQ(b.work, c.builderWork);

    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    // The filler sits between the producer and the consumer.
    EXPECT_EQ(MemberNames(object.get()), (std::vector<std::string>{"First", "DummyFilter", "Second"}));
    ResourceFigures o = ObjectFigures(object.get());
    EXPECT_EQ(o.time, c.objectTime);
    EXPECT_EQ(o.delay, 0u);
    EXPECT_EQ(o.work, c.objectWork);

    // The same object until a module joins.
    Ref<IProcedureObj> again;
    // A second Build with no new module returns the very same object.
    ASSERT_TRUE(builder->Build(&again));
    EXPECT_EQ(again.get(), object.get());
    // Third is unconnected, so it takes the slot between First and Second. Build then makes a new
    // object with Third in the filler's place.
    ASSERT_TRUE(builder->AddModule(MakeFilter("Third", 2, &keep)));
    ASSERT_TRUE(builder->Build(&again));
    EXPECT_NE(again.get(), object.get());
    EXPECT_EQ(MemberNames(again.get()), (std::vector<std::string>{"First", "Third", "Second"}));
  }
}

// A filler of 2 or 3 bands has type bands + 1 (3 or 4), an input A1 and no outputs. It refuses
// both a builder of its own and meter info.
TEST(IirFilterBuilder, FillerIsASilentInputOnlyModule) {
  struct Case {
    int32_t bands;
    int32_t type;
  };
  const Case cases[] = {{2, 3}, {3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    Ref<IQuantizedModule> filler;
    ASSERT_TRUE(Filters::CreateDummyQModule(&filler, c.bands));
    EXPECT_STREQ(filler->GetName(), "DummyFilter");
    EXPECT_EQ(filler->GetType(), c.type);
    int32_t bands = 0;
    ASSERT_TRUE(filler->GetBandCount(&bands));
    EXPECT_EQ(bands, c.bands);
    Ref<IEnumInputTerminal> inputs;
    Ref<IEnumOutputTerminal> outputs;
    ASSERT_TRUE(filler->EnumInputTerminals(&inputs));
    ASSERT_TRUE(filler->EnumOutputTerminals(&outputs));
    EXPECT_EQ(Names(inputs.get()), (std::vector<std::string>{"DummyFilter.A1"}));
    EXPECT_TRUE(Names(outputs.get()).empty());
    Ref<IProcObjBuilder> builder;
    EXPECT_FALSE(filler->CreateProcObjBuilder(&builder));
    EXPECT_FALSE(filler->SetMeterInfo(nullptr));
  }
}

// Lays out a 3-band and a 5-band member (n = 2, B = 8) and checks the words Allocate writes and
// where the writers land.
TEST(IirFilterProcedure, BlockOfTwoUnconnectedMembers) {
  std::vector<Ref<IQuantizedModule>> keep;
  BandModule* a = MakeFilter("A", 3, &keep);
  BandModule* b = MakeFilter("B", 5, &keep);
  for (bool highQ : {true, false}) {
    SCOPED_TRACE(highQ ? "HIGH_Q" : "MIN_RESOURCES");
    Ref<IProcedureObj> object = BuildObject(highQ, {a, b});
    ASSERT_TRUE(object);
    Target target;
    ASSERT_TRUE(target.Allocate(object.get()));
    const FakeTable& table = target.table;
    EXPECT_FALSE(table.Overran());

    // Main block, coefficient chunk, member table.
    ASSERT_EQ(table.ChunkCount(), 3u);
    // The main block is 48 bytes, the coefficients 160 and the member table 24; the two children
    // hang from main-block words 4 and 16.
    EXPECT_EQ(table.ChunkSize(0), 48u);
    EXPECT_EQ(table.ChunkSize(1), 160u);
    EXPECT_EQ(table.ChunkSize(2), 24u);
    EXPECT_EQ(table.ChildOffset(1), 4);
    EXPECT_EQ(table.ChildOffset(2), 16);
    EXPECT_EQ(target.work->next - 0x2A000, 120u);

    // Word 0 differs between the variants. Word 8 holds the work-memory base, from which 120 bytes
    // were taken.
    EXPECT_EQ(table.Word(0, 0), highQ ? 0x16E40u : 0x16860u);
    EXPECT_EQ(table.Word(0, 8), 0x2A000u);
    EXPECT_EQ(table.Word(0, 12), 32u);
    EXPECT_EQ(table.Word(0, 28), NullSignalAddress);
    EXPECT_EQ(table.Word(0, 32), NullSignalAddress);
    EXPECT_EQ(table.Word(0, 36), 0xC5C5C5C5u);  // left to the table's fill
    // The member table holds band counts 3 and 5 at offsets 0 and 8, followed by 0 at 16.
    EXPECT_EQ(table.Word(2, 0), 3u);
    EXPECT_EQ(table.Word(2, 8), 5u);
    EXPECT_EQ(table.Word(2, 16), 0u);

    // The inputs read through words 20 and 24; no source means silence.
    Ref<IInputTerminal> input;
    ASSERT_TRUE(b->FindInputTerminal("A1", &input));
    // Solving B's input writes NullSignalAddress into word 24, since nothing feeds it.
    ASSERT_TRUE(input->SolveAddress());
    EXPECT_EQ(table.Word(0, 24), NullSignalAddress);

    // Each member's gain word lies in the row after its band count, its
    // coefficients behind those of the members before it.
    const float gain = 0.5f;
    const float coefficients[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    ASSERT_TRUE(a->gainWriter && b->gainWriter && b->coeffWriter);
    // Each write returns its byte count: 4 for the gain, 80 for 20 floats.
    EXPECT_EQ(b->gainWriter->Write(0, &gain, 4), 4);
    EXPECT_EQ(b->coeffWriter->Write(0, coefficients, sizeof coefficients), 80);
    EXPECT_EQ(FloatAt(table, 2, 20), 0.5f);
    // B's coefficients start at 48 because A's 3 bands take 3 × 16 bytes, so the 20th float lands
    // at 48 + 19 × 4 = 124.
    EXPECT_EQ(FloatAt(table, 1, 48), 1.0f);
    EXPECT_EQ(FloatAt(table, 1, 124), 20.0f);
    // A full 80-byte write stays inside the coefficient chunk.
    EXPECT_FALSE(table.Overran());
  }
}

// Builds the chained pair under MIN_RESOURCES and checks the filler's share of the table.
TEST(IirFilterProcedure, FillerWritesSilenceIntoItsSlot) {
  std::vector<Ref<IQuantizedModule>> keep;
  BandModule* first = MakeFilter("First", 5, &keep);
  BandModule* second = MakeFilter("Second", 5, &keep);
  ASSERT_TRUE(ConnectTerminals(first, "B1", second, "A1"));
  Ref<IProcedureObj> object = BuildObject(false, {first, second});
  ASSERT_TRUE(object);
  Target target;
  ASSERT_TRUE(target.Allocate(object.get()));
  const FakeTable& table = target.table;
  EXPECT_FALSE(table.Overran());
  // n = 3, B = 12: the filler is member 1 with 2 bands after First's 5.
  EXPECT_EQ(table.ChunkSize(0), 56u);
  EXPECT_EQ(table.ChunkSize(1), 224u);
  // The filler's band count of 2 is at offset 8, and its gain word reads 0.0.
  EXPECT_EQ(table.Word(2, 8), 2u);
  EXPECT_EQ(FloatAt(table, 2, 20), 0.0f);
  // First's 5 bands occupy bytes 0..79 and the filler's 2 bands occupy 80..111, written as zeros.
  for (int32_t offset = 80; offset < 112; offset += 4) EXPECT_EQ(table.Word(1, offset), 0u) << offset;
  EXPECT_EQ(table.Word(1, 112), 0xC5C5C5C5u);  // Second's block is its own to write
  // Second reads First's output word at 32 + 4n.
  Ref<IInputTerminal> input;
  ASSERT_TRUE(second->FindInputTerminal("A1", &input));
  ASSERT_TRUE(input->SolveAddress());
  // Second is the third member, so it reads through word 28, which now holds 44.
  EXPECT_EQ(table.Word(0, 28), 44u);
}

// Each case breaks one step of Allocate (the table, the terminal binding or the work memory) and
// expects Allocate to fail with that step's log line.
TEST(IirFilterProcedure, AllocateFailuresAreLogged) {
  struct Case {
    const char* name;
    bool refuseTable;
    bool brokenTerminals;
    bool refuseWork;
    const char* log;
  };
  const Case cases[] = {
      {"table", true, false, false, "Can't allocate ProcTable\n"},
      {"terminals", false, true, false, "Can't allocate Terminals' memory\n"},
      {"work memory", false, false, true, "Can't allocate work memory for IIR_SINGLE.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ref<IQuantizedModule>> keep;
    BandModule* module = MakeFilter("F", 4, &keep);
    module->brokenTerminals = c.brokenTerminals;
    Ref<IProcedureObj> object = BuildObject(true, {module});
    ASSERT_TRUE(object);
    Target target;
    // Refuse makes the table decline allocation; work->refuse does the same for the work memory.
    if (c.refuseTable) target.table.Refuse();
    target.work->refuse = c.refuseWork;
    // Captures log output while it is in scope, so only Allocate's messages are searched.
    LogCapture log;
    EXPECT_FALSE(target.Allocate(object.get()));
    EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
  }
}

}  // namespace
