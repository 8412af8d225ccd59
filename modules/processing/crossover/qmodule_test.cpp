/*
 * Tests the crossover band modules on their own. Rig builds a two-output band list, adds one band
 * of the given kind, makes the matching edge or middle module on set 0 and can hand it recording
 * table writers. Fire pushes a record of floats through the set's listeners, which is the path
 * into the module's WriteBand. The tests then read what the gain and coefficient writers saw,
 * along with module type, band count, terminals and the shared filter procedure.
 */
#include "modules/processing/crossover/qmodule.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "dspbuild/terminal_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/processing/crossover/param_and_meter.h"
#include "modules/processing/family_test_support.h"

namespace {

using Floats = std::vector<float>;

// One half of a band record: gain factor, then 16 coefficients base,
// base + 1, ...
Floats Half(float gain, float base) {
  // 17 floats, matching kHalfFloats; iota fills the 16 coefficients counting up from base.
  Floats half(17);
  half[0] = gain;
  std::iota(half.begin() + 1, half.end(), base);
  return half;
}

// A band of the given kind in a two-band list, its band module and what the
// module writes.
struct Rig {
  Rig(int32_t kind, bool withWriters = true) {
    RequireStep(Crossover::CreateParamAndMeter(2, &info) && info);
    bands = Crossover::ParamAndMeter::From(info.get());
    // Arguments in AddBand order: a high-pass edge at 500 with type 12, gain 0, mute and polarity
    // off, and a low-pass edge at 5000 with type 12.
    RequireStep(bands->AddBand(kind, 500, 12, 0, false, false, 5000, 12));
    set = bands->ParameterSetAt(0);
    // Only a middle band gets the middle module; high and low bands both get an edge.
    auto create = kind == Crossover::kMidBand ? Crossover::CreateQM_XOver_Mid : Crossover::CreateQM_XOver_Edge;
    RequireStep(create("X%1", true, set, nullptr, &module) && module);
    if (withWriters) GiveWriters();
  }
  void GiveWriters() { EXPECT_TRUE(module->SetParamWriter(gain.get(), coefficients.get())); }
  bool Fire(const Floats& record) {
    // The size is given in bytes, as WriteBand compares it.
    return static_cast<ProcessingParameterSet*>(set)->WriteToListeners(
        record.data(), static_cast<uint32_t>(record.size() * sizeof(float)), 0);
  }

  Ref<IGroupingInfo> info;
  Crossover::ParamAndMeter* bands = nullptr;
  IProcessingParameterSet* set = nullptr;
  Ref<RecordingTableWriter> gain = MakeRecordingTableWriter();
  Ref<RecordingTableWriter> coefficients = MakeRecordingTableWriter();
  Ref<IQuantizedModule> module;
};

Floats Join(const Floats& a, const Floats& b) {
  Floats joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

Floats Coefficients(const Floats& half) { return Floats(half.begin() + 1, half.end()); }

TEST(CrossoverBandModule, EdgeAndMiddleWrites) {
  struct Case {
    const char* name;
    int32_t kind;
    Floats record;
    Floats gain;
    std::vector<std::pair<int32_t, Floats>> coefficients;  // offset, values
  };
  // Both halves have gain 0.5, so the edge writes 0.5 and the middle writes 0.25; coefficients
  // start at 1 and at 100 to tell the halves apart.
  const Floats low = Half(0.5f, 1.0f);
  const Floats high = Half(0.5f, 100.0f);
  const Case cases[] = {
      {"edge", Crossover::kHighBand, low, {0.5f}, {{0, Coefficients(low)}}},
      // Two halves: coefficients at 0 and 64, the gain word their product.
      {"middle", Crossover::kMidBand, Join(low, high), {0.25f}, {{0, Coefficients(low)}, {64, Coefficients(high)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.kind);
    ASSERT_TRUE(rig.Fire(c.record));
    ASSERT_EQ(rig.gain->writes.size(), 1u);
    EXPECT_EQ(rig.gain->writes[0].offset, 0);
    EXPECT_EQ(rig.gain->writes[0].values, c.gain);
    ASSERT_EQ(rig.coefficients->writes.size(), c.coefficients.size());
    for (size_t k = 0; k < c.coefficients.size(); ++k) {
      EXPECT_EQ(rig.coefficients->writes[k].offset, c.coefficients[k].first);
      EXPECT_EQ(rig.coefficients->writes[k].values, c.coefficients[k].second);
    }
  }
}

TEST(CrossoverBandModule, ShortRecordsAreRefused) {
  struct Case {
    const char* name;
    int32_t kind;
    size_t floats;
  };
  // Each record is one float short: an edge needs 17 and a middle module 34. A refused record
  // writes nothing, not even part of itself.
  const Case cases[] = {{"edge", Crossover::kLowBand, 16}, {"middle", Crossover::kMidBand, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.kind);
    EXPECT_FALSE(rig.Fire(Floats(c.floats, 1.0f)));
    EXPECT_TRUE(rig.gain->writes.empty());
    EXPECT_TRUE(rig.coefficients->writes.empty());
  }
}

TEST(CrossoverBandModule, WritesBeforeTheWritersAreKeptQuiet) {
  Rig rig(Crossover::kMidBand, false);
  // The record is accepted but not written, since no writers are there yet.
  EXPECT_TRUE(rig.Fire(Join(Half(2.0f, 1.0f), Half(3.0f, 1.0f))));
  rig.GiveWriters();
  // Handing over the writers does not write the kept record; only the next record does.
  EXPECT_TRUE(rig.gain->writes.empty());
  ASSERT_TRUE(rig.Fire(Join(Half(2.0f, 1.0f), Half(4.0f, 1.0f))));
  ASSERT_EQ(rig.gain->writes.size(), 1u);
  // The second record's factors 2 and 4 give 8.
  EXPECT_EQ(rig.gain->writes[0].values, Floats{8.0f});
}

TEST(CrossoverBandModule, TypeBandsAndTerminals) {
  struct Case {
    int32_t kind;
    int32_t type;
    int32_t bands;
  };
  const Case cases[] = {{Crossover::kHighBand, 5, 4}, {Crossover::kMidBand, 9, 8}, {Crossover::kLowBand, 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Rig rig(c.kind);
    EXPECT_EQ(rig.module->GetType(), c.type);
    int32_t bands = 0;
    EXPECT_TRUE(rig.module->GetBandCount(&bands));
    EXPECT_EQ(bands, c.bands);
    // Band modules are expected to refuse meter info.
    EXPECT_FALSE(rig.module->SetMeterInfo(nullptr));
    EXPECT_FALSE(rig.module->SetLevelMeterInfo(nullptr));
    Ref<IInputTerminal> input;
    Ref<IOutputTerminal> output;
    EXPECT_TRUE(FindInputTerminalOf(rig.module.get(), "A1", &input));
    EXPECT_TRUE(FindOutputTerminalOf(rig.module.get(), "B1", &output)) << "made when none is given";
  }
}

TEST(CrossoverBandModule, AGivenOutputIsTakenOverWithItsConnections) {
  Rig rig(Crossover::kHighBand);
  Ref<IOutputTerminal> output;
  Ref<IInputTerminal> consumer;
  ASSERT_TRUE(CreateOutputTerminal("B3", 2, &output));
  ASSERT_TRUE(CreateInputTerminal("A1", 0, &consumer));
  ASSERT_TRUE(output->Connect(consumer.get()));
  Ref<IQuantizedModule> module;
  // The given "B3" is adopted in place of a made "B1".
  ASSERT_TRUE(Crossover::CreateQM_XOver_Edge("X%3", false, rig.set, output.get(), &module));
  Ref<IOutputTerminal> found;
  ASSERT_TRUE(FindOutputTerminalOf(module.get(), "B3", &found));
  EXPECT_EQ(found.get(), output.get());
  Ref<IModuleBase> owner;
  ASSERT_TRUE(output->GetModule(&owner));
  // Taking over the output makes the new module its owner, while its consumer still has it as
  // source.
  EXPECT_EQ(owner.get(), static_cast<IModuleBase*>(module.get()));
  Ref<IOutputTerminal> source;
  ASSERT_TRUE(consumer->GetSource(&source));
  EXPECT_EQ(source.get(), output.get());
  EXPECT_FALSE(FindOutputTerminalOf(module.get(), "B1", &found));
}

TEST(CrossoverBandModule, EdgeAndMiddleShareOneFilterProcedure) {
  Rig edge(Crossover::kHighBand);
  Rig middle(Crossover::kMidBand);
  for (bool highQ : {true, false}) {
    SCOPED_TRACE(highQ);
    Ref<IQuantizedModule> a, b;
    ASSERT_TRUE(Crossover::CreateQM_XOver_Edge("E", highQ, edge.set, nullptr, &a));
    ASSERT_TRUE(Crossover::CreateQM_XOver_Mid("M", highQ, middle.set, nullptr, &b));
    Ref<IProcObjBuilder> builder;
    // The builder made by the edge module accepts the middle module as well, for either highQ;
    // only the time figure depends on highQ.
    ASSERT_TRUE(a->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(a.get()));
    ASSERT_TRUE(builder->AddModule(b.get()));
    // n = 2, B = 12.
    const ResourceFigures figures = BuilderFigures(builder.get());
    EXPECT_EQ(figures.time, highQ ? 1455u : 1178u);
    EXPECT_EQ(figures.work, 764u);
  }
}

}  // namespace
