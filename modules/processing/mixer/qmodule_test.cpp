/*
 * Tests the mixer's DSP module through a fixture that builds parameters for a given shape, with 0
 * dB gains, no mutes and no switches, and then the module. The helpers write values to a set by
 * its index, the way the sets hand them to their writers, and read the allocated gain table back
 * as floats at 4-byte steps. The cases cover products and coefficient order, padding columns, an
 * update that runs before the table exists, and the refusal to merge crosspoint changes.
 */
#include "modules/processing/mixer/qmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dspbuild/optimizer_test_doubles.h"
#include "modules/processing/family_test_support.h"
#include "dspbuild/proc_obj_builder.h"
#include "framework/step_test_support.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/mixer/param_and_meter.h"
#include "params/processing_parameter_set.h"

using namespace optimizer_doubles;

namespace {

// A mixer's parameters (all levels 0 dB, nothing muted, nothing switched)
// and its DSP module.
struct Mixer2 : DspModuleFixture<Mixer::ParamAndMeter, Mixer::QModule> {
  Mixer2(int32_t inputs, int32_t outputs) {
    Mixer::ParamSet2 record;
    record.inputs = inputs;
    record.outputs = outputs;
    record.inputGain.assign(static_cast<size_t>(inputs), 0.0f);
    record.inputMute.assign(static_cast<size_t>(inputs), 0);
    record.crosspoint.assign(static_cast<size_t>(inputs * outputs), 0);
    record.outputGain.assign(static_cast<size_t>(outputs), 0.0f);
    record.outputMute.assign(static_cast<size_t>(outputs), 0);
    RequireStep(Mixer::CreateParamAndMeter(record, &parameters) && parameters);
    RequireStep(Mixer::CreateQModule("Mix", parameters.get(), &module) && module);
  }

  Mixer::QModule* Q() const { return Dsp(); }
  // What the sets hand their writers.
  bool InputGain(int32_t i, float value) { return Write(parameters->InputSetIndex(i), value); }
  bool OutputGain(int32_t j, float value) { return Write(parameters->OutputSetIndex(j), value); }
  bool Row(int32_t i, uint32_t packed) { return Write(parameters->RowSetIndex(i), packed); }
  std::vector<float> Table(size_t count) const {
    std::vector<float> values(count);
    // Coefficient k sits at byte offset 4k of the table.
    for (size_t k = 0; k < count; ++k) values[k] = Float(static_cast<int32_t>(4 * k));
    return values;
  }
};

TEST(MixerQModule, UpdateWritesInputTimesOutputGainInCoefficientOrder) {
  // Eight outputs need no padding, so the table holds 4 x 8 = 32 coefficients.
  Mixer2 m(4, 8);
  m.Allocate();
  const float in[4] = {1.0f, 0.5f, 0.25f, 2.0f};
  const float out[8] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
  for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(m.InputGain(i, in[i]));
  for (int32_t j = 0; j < 8; ++j) ASSERT_TRUE(m.OutputGain(j, out[j]));
  // Input 1 onto every output, input 2 onto outputs 1 and 8, input 3 onto
  // none, input 4 onto output 5.
  const uint32_t rows[4] = {0xFF000000u, 0x81000000u, 0, 0x08000000u};
  for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(m.Row(i, rows[i]));
  ASSERT_TRUE(m.Q()->OnUpdate());

  std::vector<float> expected(32, 0.0f);
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t o = 0; o < 8; ++o) {
      // The expected table uses the same bit rule as the module: output o is bit 31 - o.
      if (rows[i] & (0x80000000u >> o)) expected[static_cast<size_t>(MatrixCoeffIndex(4, i, o))] = in[i] * out[o];
    }
  }
  EXPECT_EQ(m.Table(32), expected);
  // Input 2 into output 8 lands at index 23 and equals 0.5 x 8.0 = 4.0.
  EXPECT_EQ(expected[4 * 4 * 1 + 4 * 1 + 3], 4.0f) << "input 2 into output 8";

  // Switching input 1 off output 2 zeroes that crosspoint only.
  ASSERT_TRUE(m.Row(0, 0xBF000000u));
  ASSERT_TRUE(m.Q()->OnUpdate());
  // 0xBF000000 clears only bit 30, which is output 2 of input 1, at index 1.
  expected[1] = 0.0f;
  EXPECT_EQ(m.Table(32), expected);
  // The table writes must stay within the allocated table.
  EXPECT_FALSE(m.table.Overran());
}

TEST(MixerQModule, RowsSwitchOnlyRealOutputs) {
  // One output is padded to four columns, so the table holds 2 x 4 = 8 coefficients.
  Mixer2 m(2, 1);  // one output in a table four columns wide
  ASSERT_TRUE(m.InputGain(0, 0.5f));
  ASSERT_TRUE(m.OutputGain(0, 2.0f));
  ASSERT_TRUE(m.Row(0, 0xFFFFFFFFu));
  const Mixer::CrosspointMatrix& crosspoints = m.Q()->GetCrosspoints();
  ASSERT_EQ(crosspoints.size(), 2u);
  // 3 means on plus changed. Only column 0 takes a bit, because the bits past the output count are
  // not switches.
  EXPECT_EQ(crosspoints[0], (Mixer::CrosspointRow{3, 0, 0, 0}));
  EXPECT_EQ(crosspoints[1], (Mixer::CrosspointRow{0, 0, 0, 0}));
  ASSERT_TRUE(m.Q()->OnUpdate());
  // 0.5 x 2.0 = 1.0 lands at index 0, and every other coefficient stays 0.0.
  EXPECT_EQ(m.Q()->GetGainTable(), (std::vector<float>{1.0f, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(crosspoints[0], (Mixer::CrosspointRow{1, 0, 0, 0})) << "the change is taken";
}

TEST(MixerQModule, AnUpdateBeforeTheTableReachesItLater) {
  Mixer2 m(2, 1);
  ASSERT_TRUE(m.InputGain(1, 0.5f));
  ASSERT_TRUE(m.OutputGain(0, 0.5f));
  ASSERT_TRUE(m.Row(1, 0x80000000u));
  // This update runs before Allocate, so no writer exists yet and the table stays pending.
  ASSERT_TRUE(m.Q()->OnUpdate());
  m.Allocate();
  // Input 2 into output 1 gives 0.5 x 0.5 = 0.25 at index 4, and it is written once the table is
  // allocated.
  EXPECT_EQ(m.Table(8), (std::vector<float>{0, 0, 0, 0, 0.25f, 0, 0, 0}));
}

TEST(MixerQModule, CrosspointChangesAreNeverMerged) {
  Mixer2 m(4, 4);
  Ref<IUnknown> key;
  for (bool value : {true, false}) {
    // The query is refused for both values, and no key is handed back.
    EXPECT_FALSE(m.Set(m.parameters->RowSetIndex(2))->QueryMergeKeyOnOff(1, value, &key));
    EXPECT_FALSE(key);
  }
  // An input gain set also refuses this on/off merge query.
  EXPECT_FALSE(m.Set(m.parameters->InputSetIndex(0))->QueryMergeKeyOnOff(1, true, &key));
}

}  // namespace
