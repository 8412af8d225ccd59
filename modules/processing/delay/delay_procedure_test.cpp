/*
 * Checks the delay variant table, the lookup of the smallest variant with room, the builder's
 * acceptance rules and resource figures, and the proc-table block that Allocate writes into the
 * fake allocators. Line builds a delay's parameter sets with fixed times and a DSP module that has
 * terminals of its own, so builders can be fed without a design. The allocation tests trace the
 * block offsets for three 1-tap members placed in the capacity-4 variant, and check that refused
 * table or work memory is logged.
 */
#include "modules/processing/delay/delay_procedure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/proc_table_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/delay/param_and_meter.h"
#include "modules/processing/delay/qmodule.h"

using namespace optimizer_doubles;

namespace {

// A delay line's taps and its DSP module with terminals of its own.
struct Line {
  // Times run from 1 to 8 ms and no tap is bypassed. Only the first `taps` entries are used.
  Line(const char* name, int32_t taps) {
    const float time[8] = {0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f, 0.007f, 0.008f};
    const uint8_t bypass[8] = {};
    RequireStep(Delay::CreateParamAndMeter(taps, time, bypass, &params) && params);
    std::vector<IProcessingParameterSet*> sets;
    for (int32_t i = 0; i < taps; ++i) sets.push_back(params->ParameterSetAt(i));
    // Outputs of a module of its own.
    RequireStep(Delay::CreateQModule(name, sets.data(), sets.data() + sets.size(), nullptr, nullptr, &module) &&
                module);
  }
  // Holds the parameter sets the module was built from.
  Ref<Delay::ParamAndMeter> params;
  Ref<IQuantizedModule> module;
};

// Pins every variant row, then checks two derived figures against each row. For row (1, 4), work =
// 2 * (16 + 16 + 16) + 2 * 16 + 16 = 144 and delay = 576000 * 4 = 2304000.
TEST(DelayVariants, TheNineteenRows) {
  struct Row {
    int32_t taps, capacity;
    uint32_t routine, time, delay, work;
  };
  const Row rows[Delay::kVariantCount] = {
      {1, 1, 0x12150, 1034, 576000, 60},     {1, 2, 0x120DC, 1606, 1152000, 88},
      {1, 4, 0x120A0, 2596, 2304000, 144},   {1, 8, 0x12068, 4598, 4608000, 256},
      {1, 16, 0x12114, 8668, 9216000, 480},  {2, 1, 0x12030, 1672, 576000, 76},
      {2, 2, 0x11FBC, 2442, 1152000, 120},   {2, 4, 0x11F80, 4048, 2304000, 208},
      {2, 8, 0x11F48, 7524, 4608000, 384},   {2, 16, 0x11FF4, 14432, 9216000, 736},
      {4, 1, 0x11F10, 2420, 576000, 108},    {4, 2, 0x11E9C, 3894, 1152000, 184},
      {4, 4, 0x11E60, 7216, 2304000, 336},   {4, 8, 0x11E1C, 13750, 4608000, 640},
      {4, 16, 0x11ED4, 26752, 9216000, 1248}, {8, 1, 0x11DE0, 3828, 576000, 172},
      {8, 2, 0x11D68, 6930, 1152000, 312},   {8, 4, 0x11D2C, 13420, 2304000, 592},
      {8, 8, 0x11CF0, 26224, 4608000, 1152},
  };
  for (int32_t i = 0; i < Delay::kVariantCount; ++i) {
    SCOPED_TRACE(i);
    const Delay::DelayProcedureVariant& v = Delay::ProcedureVariants[i];
    EXPECT_EQ(v.taps, rows[i].taps);
    EXPECT_EQ(v.capacity, rows[i].capacity);
    EXPECT_EQ(v.routine, rows[i].routine);
    EXPECT_EQ(v.time, rows[i].time);
    EXPECT_EQ(v.delay, rows[i].delay);
    EXPECT_EQ(v.work, rows[i].work);
    // The work figure is the block and the tap words in both banks and the
    // work area; every instance has its own delay memory.
    const uint32_t t = static_cast<uint32_t>(v.taps), c = static_cast<uint32_t>(v.capacity);
    EXPECT_EQ(v.work, 2 * (16 + 4 * c + 4 * t * c) + 2 * 4 * t * c + 4 * c);
    EXPECT_EQ(v.delay, 576000 * c);
  }
}

// The lookup takes the smallest capacity that holds the instances: 3 one-tap instances get
// capacity 4 and 5 two-tap instances get 8. There is no row past 16 for 1 tap or past 8 for 8
// taps, and none at all for 3 or 16 taps.
TEST(DelayVariants, LookupTakesTheSmallestRowWithRoom) {
  struct Case {
    int32_t taps, instances, capacity;  // capacity 0: none
  };
  const Case cases[] = {{1, 1, 1}, {1, 3, 4}, {1, 16, 16}, {1, 17, 0}, {2, 5, 8},
                        {8, 8, 8}, {8, 9, 0}, {3, 1, 0},   {16, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.taps) + " taps, " + std::to_string(c.instances));
    const Delay::DelayProcedureVariant* v = Delay::FindDelayVariant(c.taps, c.instances);
    if (c.capacity == 0) {
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->taps, c.taps);
      EXPECT_EQ(v->capacity, c.capacity);
    }
  }
}

TEST(DelayBuilder, FiguresOfTheVariantInUse) {
  std::vector<Line> lines;
  for (const char* name : {"D1", "D2", "D3"}) lines.emplace_back(name, 1);
  Ref<IProcObjBuilder> builder;
  // The builder comes from the module itself rather than from CreateProcObjBuilder.
  ASSERT_TRUE(lines[0].module->CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(lines[0].module.get()));
  // One module uses row (1, 1). Three modules move the figures to row (1, 4), and the built object
  // reports the same figures.
  ResourceFigures one = BuilderFigures(builder.get());
  EXPECT_EQ(one.time, 1034u);
  EXPECT_EQ(one.delay, 576000u);
  EXPECT_EQ(one.work, 60u);
  ASSERT_TRUE(builder->AddModule(lines[1].module.get()));
  ASSERT_TRUE(builder->AddModule(lines[2].module.get()));
  ResourceFigures three = BuilderFigures(builder.get());
  EXPECT_EQ(three.time, 2596u);
  EXPECT_EQ(three.delay, 2304000u);
  EXPECT_EQ(three.work, 144u);

  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_STREQ(object->GetName(), "Delay");
  EXPECT_EQ(object->GetModuleCount(), 3);
  ResourceFigures o = ObjectFigures(object.get());
  EXPECT_EQ(o.time, 2596u);
  EXPECT_EQ(o.delay, 2304000u);
  EXPECT_EQ(o.work, 144u);
}

// A 1-tap builder takes 16 modules and an 8-tap builder takes 8; the next one is refused in each
// case. A module of another tap count is refused without spoiling the builder, and a builder that
// never got a module cannot build.
TEST(DelayBuilder, RefusesOneTooManyAndAnotherTapCount) {
  struct Case {
    int32_t taps;
    int32_t accepted;
  };
  for (const Case& c : {Case{1, 16}, Case{8, 8}}) {
    SCOPED_TRACE(c.taps);
    std::vector<Line> lines;
    for (int32_t i = 0; i <= c.accepted; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "D%d", static_cast<int>(i));
      lines.emplace_back(name, c.taps);
    }
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(Delay::CreateProcObjBuilder(c.taps, &builder));
    for (int32_t i = 0; i < c.accepted; ++i) EXPECT_TRUE(builder->AddModule(lines[i].module.get())) << i;
    EXPECT_FALSE(builder->AddModule(lines[c.accepted].module.get()));
  }

  Line two("Two", 2), four("Four", 4), another("Another", 2);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(Delay::CreateProcObjBuilder(2, &builder));
  ASSERT_TRUE(builder->AddModule(two.module.get()));
  // Refusing the 4-tap module leaves the builder fixed to 2 taps, so a later 2-tap module is still
  // accepted.
  EXPECT_FALSE(builder->AddModule(four.module.get()));
  EXPECT_TRUE(builder->AddModule(another.module.get()));

  Ref<IProcObjBuilder> empty;
  Ref<IProcedureObj> none;
  ASSERT_TRUE(Delay::CreateProcObjBuilder(1, &empty));
  EXPECT_FALSE(empty->Build(&none));
}

// Three 1-tap members land in the capacity-4 variant: a 48-byte block running routine 0x120A0,
// plus a 16-byte tap block linked at word 4. Word 8 holds the work address, and the work allocator
// moves on by 4 * 4 bytes. Word 28 is DelayAddressOffset(4) = 12 + 16. Word 24 is InputOffset(3),
// the slot of the fourth instance, which has no member. Offset 12 of the tap block is that
// instance's zeroed tap.
TEST(DelayProcedure, BlockOfThreeMembersInRoomForFour) {
  std::vector<Line> lines;
  for (const char* name : {"D1", "D2", "D3"}) lines.emplace_back(name, 1);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(Delay::CreateProcObjBuilder(1, &builder));
  for (Line& line : lines) ASSERT_TRUE(builder->AddModule(line.module.get()));
  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));

  AllocationTarget target;
  ASSERT_TRUE(target.Allocate(object.get()));
  const FakeTable& table = target.table;

  EXPECT_FALSE(table.Overran());
  ASSERT_EQ(table.ChunkCount(), 2u);
  EXPECT_EQ(table.ChunkSize(0), 48u);
  EXPECT_EQ(table.ChunkSize(1), 16u);
  EXPECT_EQ(table.ChildOffset(1), 4);
  EXPECT_EQ(table.Word(0, 0), 0x120A0u);
  EXPECT_EQ(table.Word(0, 8), 0x2A000u);
  EXPECT_EQ(target.work->next, 0x2A000u + 16);
  EXPECT_NE(table.Word(0, 28), 0xC5C5C5C5u);  // delay memory address
  EXPECT_EQ(table.Word(0, 24), 0xC5C5C5C5u);  // the empty instance's input
  EXPECT_EQ(table.Word(1, 12), 0u);           // the empty instance's tap word

  // A tap word that came before the area was kept; later ones land at 4t x i.
  auto* second = static_cast<Delay::QModule*>(lines[1].module.get());
  const uint32_t word = 0x12345678;
  EXPECT_TRUE(second->WriteTap(0, &word, 4));
  EXPECT_EQ(table.Word(1, 4), word);
  EXPECT_FALSE(second->WriteTap(1, &word, 4));
}

// A refused table fails before work memory is asked for, and a refused work area fails after the
// table is laid out. Each failure leaves its own line in the log.
TEST(DelayProcedure, RefusedTableAndWorkMemoryAreLogged) {
  struct Case {
    bool refuseTable;
    const char* line;
  };
  const Case cases[] = {{true, "Can't allocate ProcTable\n"}, {false, "Can't allocate work memory for DELAY.\n"}};
  for (const Case& c : cases) {
    Line line("D", 2);
    Ref<IProcObjBuilder> builder;
    Ref<IProcedureObj> object;
    ASSERT_TRUE(Delay::CreateProcObjBuilder(2, &builder));
    ASSERT_TRUE(builder->AddModule(line.module.get()));
    ASSERT_TRUE(builder->Build(&object));
    AllocationTarget target;
    if (c.refuseTable) target.table.Refuse();
    target.work->refuse = !c.refuseTable;
    LogCapture log;
    EXPECT_FALSE(target.Allocate(object.get()));
    EXPECT_NE(log.Text().find(c.line), std::string::npos);
  }
}

}  // namespace
