/*
 * Tests QModule's ramp: first RampValue's single step and snap, then a two-band module driven as
 * in use. Rig makes a ParamAndMeter with its bands and a QModule with terminals over it. It also
 * makes a FakeTable holding a 4-byte gain word with a child chunk of 16 bytes per band, and either
 * gives the module writers to both or holds them back. Fire writes a record through a band's
 * parameter set to the module's band writer. The tests then step OnUpdate and read the table's
 * floats, comparing them with Step, which does RampValue's arithmetic.
 */
#include "modules/processing/filters/qmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/proc_table_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "params/processing_parameter_set.h"

using namespace optimizer_doubles;

namespace {

// The FakeTable's content in any word nothing has written.
constexpr uint32_t kFill = 0xC5C5C5C5u;

// A filter of some bands, its DSP module, and the table words it writes:
// the gain word in chunk 0, the coefficient block in chunk 1.
struct Rig {
  explicit Rig(int32_t bandCount, bool withWriters = true) {
    RequireStep(Filters::CreateParamAndMeter(bandCount, &info) && info);
    bands = Filters::ParamAndMeter::From(info.get());
    for (int32_t i = 0; i < bandCount; ++i) RequireStep(bands->AddBand(20, 1000, 1, 0, -12, 0, false));
    RequireStep(Filters::CreateQModuleWithTerminals("PEQ", info.get(), true, &module) && module);
    q = static_cast<Filters::QModule*>(module.get());
    Ref<IProcTableBuilder> block, coefficients;
    Ref<IProcTableAllocator> child;
    // Chunk 0 is the 4-byte gain word. Chunk 1, its child, holds 16 bytes per band, so coefficient
    // k of band b is at 16b + 4k.
    RequireStep(table.Root()->Allocate(4, &block) && block);
    RequireStep(block->CreateChild(0, &child) && child);
    RequireStep(child->Allocate(16 * bandCount, &coefficients) && coefficients);
    RequireStep(block->GetWriter(0, 4, &gainWriter) && gainWriter);
    RequireStep(coefficients->GetWriter(0, 16 * bandCount, &coeffWriter) && coeffWriter);
    // Rig(n, false) leaves the module without writers until GiveWriters is called.
    if (withWriters) GiveWriters();
  }

  void GiveWriters() { EXPECT_TRUE(module->SetParamWriter(gainWriter.get(), coeffWriter.get())); }

  // What band's parameter set hands its writers.
  bool Fire(int32_t band, const std::vector<float>& record, int32_t flag) {
    Ref<IProcessingParameterSet> set;
    RequireStep(bands->GetBand(band, &set) && set);
    // The size is in bytes: five floats make 20, the band record size the writer requires.
    return static_cast<ProcessingParameterSet*>(set.get())
        ->WriteToListeners(record.data(), static_cast<uint32_t>(record.size() * sizeof(float)), flag);
  }

  float Gain() const { return FloatAt(0, 0); }
  float Coefficient(int32_t band, int32_t k) const { return FloatAt(1, 16 * band + 4 * k); }
  float FloatAt(size_t chunk, int32_t offset) const {
    uint32_t word = table.Word(chunk, offset);
    float f;
    std::memcpy(&f, &word, 4);
    return f;
  }

  // Updates until the module reports its targets reached; how many it took.
  int32_t RunToEnd(int32_t limit = 2000) {
    // Returns the 1-based number of the update that first returned true, or -1 after limit
    // updates.
    for (int32_t n = 1; n <= limit; ++n) {
      if (q->OnUpdate()) return n;
    }
    return -1;
  }

  Ref<IGroupingInfo> info;
  Filters::ParamAndMeter* bands = nullptr;
  Ref<IQuantizedModule> module;
  Filters::QModule* q = nullptr;
  FakeTable table;
  Ref<IProcTableWriter> gainWriter;
  Ref<IProcTableWriter> coeffWriter;
};

// Mirrors RampValue: steps in double with 0.02f widened, then snaps when within 0.001 of the
// target.
float Step(float current, float target) {
  float next = static_cast<float>(current + (static_cast<double>(target) - current) * static_cast<double>(0.02f));
  float difference = next - target;
  return difference >= -0.001f && difference <= 0.001f ? target : next;
}

TEST(FilterRamp, OneStepMovesTwoPercentAndSnapsNearTheTarget) {
  struct Case {
    float current;
    float target;
    float next;
    bool reached;
  };
  // 0.0495 steps to 0.04951, which is 0.00049 short of 0.05, so it snaps; 0.95 steps to 0.951,
  // still 0.049 away.
  const Case cases[] = {
      {0.0f, 1.0f, 0.02f, false},
      {1.0f, 0.0f, 0.98f, false},
      {-0.5f, 0.5f, -0.48f, false},
      {0.0495f, 0.05f, 0.05f, true},     // within 0.001 after the step
      {0.9995f, 1.0f, 1.0f, true},
      {0.0f, 0.0f, 0.0f, true},
      {0.95f, 1.0f, Step(0.95f, 1.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.target));
    float value = c.current;
    EXPECT_EQ(Filters::RampValue(&value, c.target), c.reached);
    EXPECT_FLOAT_EQ(value, c.next);
  }
}

// Two bands give type 3. After one update band 0's coefficients are 2 % of 1.0 and -0.5, that is
// 0.02 and -0.01, and the gain word is 0.01 × 0.04. Once both bands arrive, it is 0.5 × 2.0 = 1.0.
TEST(FilterQModule, UnflaggedWriteRampsStraightToTheTargets) {
  Rig rig(2);
  EXPECT_EQ(rig.module->GetType(), 3);
  EXPECT_TRUE(rig.Fire(0, {0.5f, 1.0f, -0.5f, 0.25f, 0.0f}, 0));
  EXPECT_TRUE(rig.Fire(1, {2.0f, 0.1f, 0.2f, 0.3f, 0.4f}, 0));

  ASSERT_FALSE(rig.q->OnUpdate());
  // From the silent start, 2 % of the way: the second band's gain is still
  // 0, so is the product.
  EXPECT_FLOAT_EQ(rig.Coefficient(0, 0), 0.02f);
  EXPECT_FLOAT_EQ(rig.Coefficient(0, 1), -0.01f);
  EXPECT_FLOAT_EQ(rig.Gain(), Step(0, 0.5f) * Step(0, 2.0f));

  EXPECT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Gain(), 1.0f);
  const float expected[2][4] = {{1.0f, -0.5f, 0.25f, 0.0f}, {0.1f, 0.2f, 0.3f, 0.4f}};
  for (int32_t band = 0; band < 2; ++band) {
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(rig.Coefficient(band, k), expected[band][k]) << band << "," << k;
  }
}

// After the first ramp settles, a flagged write to band 0 alone sends every band to 0.0. From
// values up to 1.0 that takes about 340 updates at 2 % each. The update that reaches silence still
// returns false, because the ramp then moves on to the targets.
TEST(FilterQModule, FlaggedWriteFadesToSilenceFirst) {
  Rig rig(2);
  ASSERT_TRUE(rig.Fire(0, {1.0f, 0.8f, 0.6f, 0.4f, 0.2f}, 0));
  ASSERT_TRUE(rig.Fire(1, {1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 0));
  ASSERT_GT(rig.RunToEnd(), 0);

  ASSERT_TRUE(rig.Fire(0, {0.5f, 0.3f, 0.3f, 0.3f, 0.3f}, 1));
  float previous = rig.Coefficient(0, 0);
  bool silent = false;
  int32_t updates = 0;
  for (; updates < 2000 && !silent; ++updates) {
    ASSERT_FALSE(rig.q->OnUpdate());
    // Every value moves 2 % of its distance to 0.0, never towards the new
    // target, until all are exactly 0.0.
    EXPECT_EQ(rig.Coefficient(0, 0), Step(previous, 0.0f));
    previous = rig.Coefficient(0, 0);
    silent = rig.Gain() == 0.0f;
    for (int32_t band = 0; band < 2; ++band) {
      for (int32_t k = 0; k < 4; ++k) silent = silent && rig.Coefficient(band, k) == 0.0f;
    }
  }
  ASSERT_TRUE(silent);
  EXPECT_GT(updates, 300);

  // Then to the targets: band 0 to its new values, band 1 back to its old.
  EXPECT_FALSE(rig.q->OnUpdate());
  // Band 1 was not rewritten, so its targets are still 0.5 and it climbs back from 0.0.
  EXPECT_EQ(rig.Coefficient(0, 0), Step(0.0f, 0.3f));
  EXPECT_EQ(rig.Coefficient(1, 0), Step(0.0f, 0.5f));
  EXPECT_GT(rig.RunToEnd(), 0);
  // The new gain of 0.5 times band 1's unchanged 1.0.
  EXPECT_EQ(rig.Gain(), 0.5f);
  EXPECT_EQ(rig.Coefficient(0, 3), 0.3f);
  EXPECT_EQ(rig.Coefficient(1, 3), 0.5f);
}

// An unflagged write switches the ramp to the targets. After 10 fading updates, the next step goes
// from the partly faded value straight towards 0.9.
TEST(FilterQModule, UnflaggedWriteDuringAFadeTurnsAtOnce) {
  Rig rig(2);
  ASSERT_TRUE(rig.Fire(0, {1.0f, 0.8f, 0.8f, 0.8f, 0.8f}, 0));
  ASSERT_GT(rig.RunToEnd(), 0);
  ASSERT_TRUE(rig.Fire(0, {1.0f, 0.9f, 0.9f, 0.9f, 0.9f}, 1));
  for (int32_t i = 0; i < 10; ++i) ASSERT_FALSE(rig.q->OnUpdate());
  const float fading = rig.Coefficient(0, 0);
  ASSERT_LT(fading, 0.8f);

  ASSERT_TRUE(rig.Fire(0, {1.0f, 0.9f, 0.9f, 0.9f, 0.9f}, 0));
  ASSERT_FALSE(rig.q->OnUpdate());
  EXPECT_EQ(rig.Coefficient(0, 0), Step(fading, 0.9f));
  EXPECT_GT(rig.RunToEnd(), 0);
  EXPECT_EQ(rig.Coefficient(0, 0), 0.9f);
}

// Without writers OnUpdate returns false and moves nothing, so the table keeps its fill. Once
// writers are given, band 1 starts from 0.0, and band 0, never written, stays at 0.0.
TEST(FilterQModule, WritesWaitForTheWriters) {
  Rig rig(2, false);
  ASSERT_TRUE(rig.Fire(1, {1.0f, 0.5f, 0.5f, 0.5f, 0.5f}, 0));
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(rig.q->OnUpdate());
  EXPECT_EQ(rig.table.Word(0, 0), kFill);
  EXPECT_EQ(rig.table.Word(1, 16), kFill);

  // The ramp starts from 0.0 once the module has its place.
  rig.GiveWriters();
  EXPECT_FALSE(rig.q->OnUpdate());
  EXPECT_EQ(rig.Coefficient(1, 0), Step(0.0f, 0.5f));
  EXPECT_EQ(rig.Coefficient(0, 0), 0.0f);
}

// Four floats are 16 bytes, less than a band record, so the writer refuses and Fire returns false,
// leaving the ramp idle.
TEST(FilterQModule, RecordsShorterThanABandAreNotTaken) {
  Rig rig(2);
  EXPECT_FALSE(rig.Fire(0, {1.0f, 0.5f, 0.5f, 0.5f}, 0));
  // Nothing to ramp: the module reports its (absent) targets reached and
  // writes nothing.
  EXPECT_TRUE(rig.q->OnUpdate());
  EXPECT_EQ(rig.table.Word(0, 0), kFill);
}

// One band makes a module of type 0 whose builder call fails with a log line. 31 bands give type
// 32, and 32 bands are refused when the module is created.
TEST(FilterQModule, BandCountsOutsideTheProcedure) {
  struct Case {
    int32_t bands;
    bool created;
    int32_t type;
  };
  const Case cases[] = {{1, true, 0}, {2, true, 3}, {31, true, 32}, {32, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    Ref<IGroupingInfo> info;
    ASSERT_TRUE(Filters::CreateParamAndMeter(c.bands, &info));
    Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(info.get());
    for (int32_t i = 0; i < c.bands; ++i) ASSERT_TRUE(bands->AddBand(15, 100, 1, 0, -12, 0, false));
    Ref<IQuantizedModule> module;
    ASSERT_EQ(Filters::CreateQModule("F", info.get(), false, &module), c.created);
    if (!c.created) continue;
    EXPECT_EQ(module->GetType(), c.type);
    int32_t count = 0;
    ASSERT_TRUE(module->GetBandCount(&count));
    EXPECT_EQ(count, c.bands);
    // Without terminals of its own: it adopts its design module's.
    Ref<IEnumInputTerminal> inputs;
    ASSERT_TRUE(module->EnumInputTerminals(&inputs));
    EXPECT_TRUE(Names(inputs.get()).empty());

    LogCapture log;
    Ref<IProcObjBuilder> builder;
    EXPECT_EQ(module->CreateProcObjBuilder(&builder), c.type != 0);
    if (c.type == 0) {
      EXPECT_EQ(log.Text(), "Filter 'F' has 1 band(s): a filter needs at least two bands\n");
    }
  }
}

// A null grouping face is not one of the family's band lists, so no module is made. The grouping
// type follows the bands added: 5 with none and (2 << 16) + 5 with two. GetDeclaredBands keeps the
// 2 given to the constructor.
TEST(FilterQModule, OnlyTheFamilysBandListsMakeModules) {
  Ref<IQuantizedModule> module;
  EXPECT_FALSE(Filters::CreateQModule("F", nullptr, false, &module));
  Ref<IGroupingInfo> info;
  ASSERT_TRUE(Filters::CreateParamAndMeter(2, &info));
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(info.get());
  ASSERT_NE(bands, nullptr);
  EXPECT_EQ(info->GetGroupingType(), 5);
  ASSERT_TRUE(bands->AddBand(20, 100, 1, 0, -12, 0, false));
  ASSERT_TRUE(bands->AddBand(20, 100, 1, 0, -12, 0, false));
  EXPECT_EQ(info->GetGroupingType(), (2 << 16) + 5);
  EXPECT_EQ(bands->GetDeclaredBands(), 2);
  EXPECT_TRUE(Filters::CreateQModuleWithTerminals("F", info.get(), false, &module));
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(module->EnumOutputTerminals(&outputs));
  // The output terminal's name carries the module's name as a prefix.
  EXPECT_EQ(Names(outputs.get()), (std::vector<std::string>{"F.B1"}));
}

}  // namespace
