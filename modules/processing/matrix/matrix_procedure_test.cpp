/*
 * Tests the matrix procedure: its figures, which modules its builder takes, the block laid out for
 * a 3 x 5 matrix, the logging of allocation failures, and the coefficient arranger. MatrixModule
 * is a module of a chosen type and chosen counts. It records the writers it is handed and can be
 * made to refuse terminal binding. MakeModule keeps each module alive in the caller's vector and
 * returns a raw pointer, valid while that vector lives. BuildObject chains builder creation,
 * AddModule and Build for one module.
 */
#include "modules/processing/matrix/matrix_procedure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/quantize_module.h"
#include "dspbuild/proc_table_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/processing/matrix/matrix.h"

using namespace optimizer_doubles;

namespace {

// A DSP module of the matrix contract: a type, A inputs and B outputs, and
// the gain-table writer it is handed.
class MatrixModule : public QuantizeModule {
 public:
  MatrixModule(int32_t type, int32_t inputs, int32_t outputs)
      : QuantizeModule("M"), type_(type), inputs_(inputs), outputs_(outputs) {}
  bool Init(const NullStruct& s) {
    // Creates A input and B output terminals, found later as "A1".. and "B1"...
    return QuantizeModule::Init(s) && CreateInputTerminals(inputs_) && CreateOutputTerminals(outputs_);
  }
  int32_t GetType() override { return type_; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override {
    return MatrixHS::CreateProcObjBuilder(inputs_, outputs_, out);
  }
  bool BindTerminalMemory(IWorkMemoryAllocator* m, IProcTableBuilder* in, IProcTableBuilder* out) override {
    // Setting brokenTerminals makes binding fail, which drives Allocate into its terminals log.
    return !brokenTerminals && BindTerminalWords(m, in, out);
  }
  // Both writers are kept so a test can check the second one is never handed over.
  bool SetParamWriter(IProcTableWriter* gains, IProcTableWriter* second) override {
    gainWriter = gains;
    secondWriter = second;
    return true;
  }

  Ref<IProcTableWriter> gainWriter;
  Ref<IProcTableWriter> secondWriter;
  bool brokenTerminals = false;

 private:
  int32_t type_;
  int32_t inputs_;
  int32_t outputs_;
};

MatrixModule* MakeModule(int32_t inputs, int32_t outputs, std::vector<Ref<IQuantizedModule>>* keep,
                         int32_t type = kMatrixModuleType) {
  Ref<IQuantizedModule> m;
  RequireStep(CreateObject<RCObject2Ex<MatrixModule>>(NullStruct{}, &m, type, inputs, outputs) && m);
  // The vector holds the only lasting reference, so the returned pointer is valid only while it
  // lives.
  keep->push_back(m);
  return static_cast<MatrixModule*>(m.get());
}

Ref<IProcedureObj> BuildObject(MatrixModule* module, int32_t inputs, int32_t outputs) {
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  RequireStep(MatrixHS::CreateProcObjBuilder(inputs, outputs, &builder) && builder);
  EXPECT_TRUE(builder->AddModule(module));
  RequireStep(builder->Build(&object) && object);
  return object;
}

TEST(MatrixProcedure, FiguresFollowFromTheCountsWithOutputsInFours) {
  struct Case {
    int32_t inputs;
    int32_t outputs;
    uint32_t time;
    uint32_t work;
  };
  // For 3 x 5, B rounds to 8: time = 17 x 3 x 8 / 2 + 30 = 234 and work = 192 + 24 + 64 + 48 =
  // 328. For 1 x 1, B = 4: time = 34 + 30 = 64 and work = 32 + 8 + 32 + 48 = 120.
  const Case cases[] = {
      {4, 4, 166, 240},    {8, 8, 574, 688}, {16, 16, 2206, 2352}, {32, 32, 8734, 8752},
      {3, 5, 234, 328},    // B = 8
      {1, 1, 64, 120},     // B = 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inputs) + " x " + std::to_string(c.outputs));
    std::vector<Ref<IQuantizedModule>> keep;
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(MatrixHS::CreateProcObjBuilder(c.inputs, c.outputs, &builder));
    ASSERT_TRUE(builder->AddModule(MakeModule(c.inputs, c.outputs, &keep)));
    // The builder answers the figures the optimizer cuts a DSP's load by.
    ResourceFigures b{1, 1, 1};
    ASSERT_TRUE(builder->GetResources(&b.time, &b.delay, &b.work));
    EXPECT_EQ(b.time, c.time);
    EXPECT_EQ(b.delay, 0u);
    EXPECT_EQ(b.work, c.work);
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    EXPECT_STREQ(object->GetName(), "MatrixHS");
    // The built object carries the one module added to the builder.
    EXPECT_EQ(object->GetModuleCount(), 1);
    ResourceFigures o{1, 1, 1};
    ASSERT_TRUE(object->GetResources(&o.time, &o.delay, &o.work));
    EXPECT_EQ(o.time, c.time);
    EXPECT_EQ(o.delay, 0u);
    EXPECT_EQ(o.work, c.work);
  }
}

TEST(MatrixProcedure, BuilderTakesOneMatrixModuleOnly) {
  std::vector<Ref<IQuantizedModule>> keep;
  struct Case {
    const char* name;
    int32_t firstType;  // 0: none added first
    int32_t type;
    bool taken;
  };
  // The builder refuses any type but kMatrixModuleType, and also refuses a matrix module once it
  // already holds one.
  const Case cases[] = {
      {"a matrix module", 0, kMatrixModuleType, true},
      {"a filter module", 0, 3, false},
      {"the output module", 0, kQModuleTypeOutput, false},
      {"a second matrix module", kMatrixModuleType, kMatrixModuleType, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(MatrixHS::CreateProcObjBuilder(4, 4, &builder));
    // A firstType of 0 adds nothing before the module under test.
    if (c.firstType) {
      ASSERT_TRUE(builder->AddModule(MakeModule(4, 4, &keep, c.firstType)));
    }
    EXPECT_EQ(builder->AddModule(MakeModule(4, 4, &keep, c.type)), c.taken);
  }
}

TEST(MatrixProcedure, BlockOfThreeInputsAndFiveOutputs) {
  std::vector<Ref<IQuantizedModule>> keep;
  MatrixModule* module = MakeModule(3, 5, &keep);
  Ref<IProcedureObj> object = BuildObject(module, 3, 5);
  ASSERT_TRUE(object);
  FakeTable table;
  Ref<FakeWorkMemory> work;
  ASSERT_TRUE(CreateObject<RCObject2<FakeWorkMemory>>(NullStruct{}, &work));
  ASSERT_TRUE(object->Allocate(table.Root(), work.get(), nullptr));
  EXPECT_FALSE(table.Overran());
  // The fake's allocation cursor stays where it started.
  EXPECT_EQ(work->next, 0x2A000u) << "the routine takes no work memory";

  // A = 3, B = 8: a 68-byte block and a 96-byte coefficient chunk at +4.
  ASSERT_EQ(table.ChunkCount(), 2u);
  // The block holds 4 x (6 + 3 + 8) = 68 bytes and the chunk holds 4 x 3 x 8 = 96 bytes. The chunk
  // is the block's child at +4.
  EXPECT_EQ(table.ChunkSize(0), 68u);
  EXPECT_EQ(table.ChunkSize(1), 96u);
  EXPECT_EQ(table.ChildOffset(1), 4);
  struct Word {
    int32_t offset;
    uint32_t value;
  };
  const Word words[] = {
      {0, 0x15160}, {8, 3}, {12, 3 * 8 / 4 - 1}, {16, 4 * 3 + 4 * 8 + 4}, {32, NullSignalAddress},
  };
  for (const Word& w : words) EXPECT_EQ(table.Word(0, w.offset), w.value) << w.offset;

  // Input i reads through word 20 + 4i; output o is the word at 36 + 4o.
  Ref<IInputTerminal> input;
  ASSERT_TRUE(module->FindInputTerminal("A3", &input));
  ASSERT_TRUE(input->SolveAddress());
  // A3 is input 2, read through word 20 + 8 = 28. With nothing connected it solves to the null
  // signal address.
  EXPECT_EQ(table.Word(0, 28), NullSignalAddress);
  Ref<IOutputTerminal> output;
  ASSERT_TRUE(module->FindOutputTerminal("B5", &output));
  int32_t address = -1;
  ASSERT_TRUE(output->GetAddress(&address));
  // B5 is output 4, at 36 + 4 x 4 = 52 in the block.
  EXPECT_EQ(address, 36 + 4 * 4);

  // The module writes its whole table, and nothing beyond, through one writer.
  ASSERT_TRUE(module->gainWriter);
  EXPECT_FALSE(module->secondWriter);
  std::vector<float> gains(24, 0.25f);
  // 24 floats, 3 x 8, fill exactly the 96-byte chunk. The last float, at byte 92, proves the
  // writer spans the whole table without overrunning it.
  EXPECT_EQ(module->gainWriter->Write(0, gains.data(), 96), 96);
  uint32_t last = table.Word(1, 92);
  float value;
  std::memcpy(&value, &last, 4);
  EXPECT_EQ(value, 0.25f);
  EXPECT_FALSE(table.Overran());
}

TEST(MatrixProcedure, AllocationFailuresAreLogged) {
  struct Case {
    const char* name;
    bool refuseTable;
    bool brokenTerminals;
    const char* log;
  };
  // A refused table fails before any member is touched. Refused terminals fail before
  // SetParamWriter. Either way the module is left without a writer.
  const Case cases[] = {
      {"table full", true, false, "Can't allocate ProcTable\n"},
      {"terminals refused", false, true, "Can't allocate Terminals' memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ref<IQuantizedModule>> keep;
    MatrixModule* module = MakeModule(2, 2, &keep);
    module->brokenTerminals = c.brokenTerminals;
    Ref<IProcedureObj> object = BuildObject(module, 2, 2);
    FakeTable table;
    if (c.refuseTable) table.Refuse();
    Ref<FakeWorkMemory> work;
    ASSERT_TRUE(CreateObject<RCObject2<FakeWorkMemory>>(NullStruct{}, &work));
    LogCapture log;
    EXPECT_FALSE(object->Allocate(table.Root(), work.get(), nullptr));
    EXPECT_EQ(log.Text(), c.log);
    EXPECT_FALSE(module->gainWriter);
  }
}

TEST(MatrixCoeffArranger, GainsGoIntoGroupsOfFourOutputs) {
  struct Case {
    const char* name;
    int32_t inputs;
    int32_t outputs;
    std::vector<float> expected;  // gains[i + inputs x o] = 10 x (i + 1) + o
  };
  // In "2 x 8", the second group starts at index 8 with input 0 into outputs 4 to 7, that is
  // 14..17, and then input 1's 24..27.
  const Case cases[] = {
      {"2 x 4", 2, 4, {10, 11, 12, 13, 20, 21, 22, 23}},
      {"2 x 8", 2, 8, {10, 11, 12, 13, 20, 21, 22, 23, 14, 15, 16, 17, 24, 25, 26, 27}},
      {"1 x 8", 1, 8, {10, 11, 12, 13, 14, 15, 16, 17}},
      // A caller's array of 5 outputs is not read past; the group is padded.
      {"2 x 5", 2, 5, {10, 11, 12, 13, 20, 21, 22, 23, 14, 0, 0, 0, 24, 0, 0, 0}},
  };
  Ref<IMatrixCoeffArranger> arranger;
  ASSERT_TRUE(MatrixHS::CreateCoeffArranger(&arranger));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> gains;
    for (int32_t o = 0; o < c.outputs; ++o) {
      // Gains go output by output, gains[i + inputs x o], each naming its input and output in its
      // value.
      for (int32_t i = 0; i < c.inputs; ++i) gains.push_back(static_cast<float>(10 * (i + 1) + o));
    }
    const float* table = arranger->Arrange(c.inputs, c.outputs, gains.data());
    // The expected lists have inputs x rounded outputs entries, the whole table the arranger
    // returns.
    EXPECT_EQ(std::vector<float>(table, table + c.expected.size()), c.expected);
    for (int32_t o = 0; o < c.outputs; ++o) {
      for (int32_t i = 0; i < c.inputs; ++i) {
        // Every given gain must land where MatrixCoeffIndex says, whatever the output count.
        EXPECT_EQ(table[MatrixCoeffIndex(c.inputs, i, o)], gains[static_cast<size_t>(i + c.inputs * o)]);
      }
    }
  }
}

}  // namespace
