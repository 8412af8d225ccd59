// The network a mixer quantizes into: its sub-modules, how they are joined,
// and how the channel parameters reach the mute selectors and the
// pre-filters.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dspbuild/optimizer_test_doubles.h"
#include "framework/step_test_support.h"
#include "modules/dynamics/automicmixer/gate_control.h"
#include "modules/dynamics/automicmixer/mixer_test_support.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/filters/qmodule.h"
#include "modules/processing/selector/selector.h"
#include "params/uap_accessors.h"

namespace {

using mixer_test::LaidOut;
using mixer_test::QuantizedMixer;
using module_test::SourceAddress;
using optimizer_doubles::FedInputs;
using optimizer_doubles::PathOf;

// Both the lookup and a non-null result are required through RequireStep, so callers never get a
// null terminal.
Ref<IOutputTerminal> Output(IModuleBase* module, const char* name) {
  Ref<IOutputTerminal> out;
  RequireStep(FindOutputTerminalOf(module, name, &out) && out, name);
  return out;
}

// Returns the output feeding input, or null when nothing feeds it; a failed lookup is a test
// failure.
Ref<IOutputTerminal> Source(IModuleBase* module, const char* input) {
  Ref<IOutputTerminal> source;
  EXPECT_TRUE(GetInputSource(module, input, &source)) << input;
  return source;
}

// Slot slot of band band (0 high-pass, 1 low-pass) of a pre-filter.
float BandValue(IQuantizedModule* filter, int32_t band, int32_t slot) {
  // The cast takes filter to be a pre-filter module. The value stays -1 when the read fails, and
  // the expectation then fails as well.
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(static_cast<Filters::QModule*>(filter)->GetBands());
  float value = -1.0f;
  EXPECT_TRUE(bands && GetUapAnalogValue(bands->ParameterSetAt(band), slot, &value, 0));
  return value;
}

TEST(AutoMicMixerNetwork, TwoChannelsAreWiredThroughTheirSubModules) {
  QuantizedMixer mixer(2, true, false);
  ASSERT_TRUE(mixer.module);
  // Whatever the design's output fed keeps being fed, now by the gain part.
  Ref<IInputTerminal> consumer;
  // The consumer belongs to no module, so FedInputs lists it as "?.Out". It is joined before
  // Quantize so that the test can see the design's output handed over to the gain part.
  ASSERT_TRUE(CreateInputTerminal("Out", -1, &consumer));
  ASSERT_TRUE(Output(mixer.module.get(), "B1")->Connect(consumer.get()));
  mixer.Quantize();
  ASSERT_TRUE(mixer.quantized);
  std::vector<std::string> names;
  for (const Ref<IQuantizedModule>& m : mixer.helper.modules) names.emplace_back(m->GetName());
  // Each channel's pre-filter and mute selector come first, in channel order, and then gain, gate
  // control and the meter.
  EXPECT_EQ(names, (std::vector<std::string>{"D/Ch1/PreFilter", "D/Ch1/Mute", "D/Ch2/PreFilter", "D/Ch2/Mute",
                                              "D/Gain", "D/GateCtrl", "D/Meter"}));
  // The meter takes one input per channel, plus A3 for the mix.
  EXPECT_EQ(module_test::TerminalNames(mixer.Meter()), (std::vector<std::string>{"A1", "A2", "A3"}));

  for (int32_t c = 1; c <= 2; ++c) {
    SCOPED_TRACE(c);
    const std::string input = AutoMicMixerS::ChannelInputName(c);
    IOutputTerminal* fed = mixer.sources.outputs[static_cast<size_t>(c - 1)].get();
    // The source of the design input feeds the pre-filter and the mute
    // selector instead.
    EXPECT_EQ(Source(mixer.module.get(), input.c_str()).get(), nullptr);
    EXPECT_EQ(Source(mixer.PreFilter(c), "A1").get(), fed);
    EXPECT_EQ(Source(mixer.Mute(c), "A1").get(), fed);
    // A2 is the input a muted selector switches to.
    EXPECT_EQ(Source(mixer.Mute(c), "A2").get(), nullptr) << "the silent input";
    // Gate control and the meter hear the pre-filtered signal, while gain mixes the unfiltered
    // signal from the mute selector.
    EXPECT_EQ(FedInputs(Output(mixer.PreFilter(c), "B1").get()),
              (std::vector<std::string>{"D/GateCtrl." + input, "D/Meter." + input}));
    EXPECT_EQ(FedInputs(Output(mixer.Mute(c), "B1").get()), (std::vector<std::string>{"D/Gain." + input}));
  }
  // Each link output feeds only the gain input of the same name.
  for (const char* link : AutoMicMixerS::kLinkTerminalNames) {
    EXPECT_EQ(FedInputs(Output(mixer.GateControl(), link).get()),
              (std::vector<std::string>{"D/Gain." + std::string(link)}));
  }
  // The gain part owns the design's output, with its consumers.
  Ref<IOutputTerminal> mix = Output(mixer.Gain(), "B1");
  EXPECT_EQ(PathOf(mix.get()), "D/Gain.B1");
  EXPECT_EQ(FedInputs(mix.get()), (std::vector<std::string>{"?.Out", "D/Meter.A3"}));
}

TEST(AutoMicMixerNetwork, ModulesPerChannelCount) {
  // n pre-filters, n mute selectors, the two parts and the meter.
  const struct {
    int32_t n;
    size_t modules;
  } cases[] = {{1, 5}, {32, 67}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    QuantizedMixer mixer(c.n, false);
    ASSERT_TRUE(mixer.quantized);
    EXPECT_EQ(mixer.helper.modules.size(), c.modules);
    EXPECT_EQ(module_test::TerminalNames(mixer.Meter()).size(), static_cast<size_t>(c.n + 1));
    EXPECT_EQ(module_test::TerminalNames(mixer.Gain()).size(), static_cast<size_t>(c.n + 4));
  }
}

TEST(AutoMicMixerNetwork, MuteMovesOnlyItsChannelsSelectorAndModeBit) {
  QuantizedMixer mixer(3, true);
  ASSERT_TRUE(mixer.quantized);
  for (int32_t c = 1; c <= 3; ++c) {
    Ref<IProcObjBuilder> join;
    ASSERT_TRUE(mixer.Mute(c)->CreateProcObjBuilder(&join));
  }
  LaidOut gate(mixer.GateControl());
  ASSERT_TRUE(gate.allocated);
  auto selected = [&] {
    std::vector<int32_t> addresses;
    for (int32_t c = 1; c <= 3; ++c) addresses.push_back(module_test::OutputAddresses(mixer.Mute(c)).at(0));
    return addresses;
  };
  auto modes = [&] {
    std::vector<uint32_t> words;
    // Channel c's mode word is at 4 + 20(c-1) + 12, in the same layout as the gate-control areas.
    for (int32_t c = 1; c <= 3; ++c) words.push_back(gate.target.table.Word(1, 4 + 20 * (c - 1) + 12));
    return words;
  };

  for (int32_t c = 1; c <= 3; ++c) mixer.WriteChannel(c, AutoMicMixerS::kMuteSet, 0u);
  // While unmuted, each selector's output address is that of its channel's source.
  EXPECT_EQ(selected(), (std::vector<int32_t>{SourceAddress(0), SourceAddress(1), SourceAddress(2)}));
  EXPECT_EQ(modes(), (std::vector<uint32_t>{0, 0, 0}));

  // Muting channel 3 switches only that channel's selector to A2, which reports -1, and sets only
  // that channel's mode bit.
  mixer.WriteChannel(3, AutoMicMixerS::kMuteSet, 1u);
  EXPECT_EQ(selected(), (std::vector<int32_t>{SourceAddress(0), SourceAddress(1), -1})) << "A2 has no signal";
  EXPECT_EQ(modes(), (std::vector<uint32_t>{0, 0, AutoMicMixerS::GateControl::kModeMute}));

  mixer.WriteChannel(3, AutoMicMixerS::kMuteSet, 0u);
  EXPECT_EQ(selected(), (std::vector<int32_t>{SourceAddress(0), SourceAddress(1), SourceAddress(2)}));
  EXPECT_EQ(modes(), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(AutoMicMixerNetwork, LowAndHighFreqMoveThePreFilterBands) {
  QuantizedMixer mixer(2, false);
  ASSERT_TRUE(mixer.quantized);
  // Until the sets first write, the bands keep 300 and 3000 Hz.
  EXPECT_EQ(BandValue(mixer.PreFilter(2), 0, 0), 300.0f);
  EXPECT_EQ(BandValue(mixer.PreFilter(2), 1, 0), 3000.0f);
  // Q 0 is below the band's range; whatever the band makes of it is a
  // number.
  EXPECT_TRUE(std::isfinite(BandValue(mixer.PreFilter(2), 0, 1)));
  EXPECT_TRUE(std::isfinite(BandValue(mixer.PreFilter(2), 1, 1)));

  mixer.WriteChannel(2, AutoMicMixerS::kLowFreqSet, 150.0f);
  EXPECT_EQ(BandValue(mixer.PreFilter(2), 0, 0), 150.0f);
  // A channel's writes reach only that channel's pre-filter.
  EXPECT_EQ(BandValue(mixer.PreFilter(1), 0, 0), 300.0f) << "channel 1's pre-filter";
  mixer.WriteChannel(2, AutoMicMixerS::kHighFreqSet, 5000.0f);
  EXPECT_EQ(BandValue(mixer.PreFilter(2), 1, 0), 5000.0f);
  // Writing HighFreq leaves band 0 as it was.
  EXPECT_EQ(BandValue(mixer.PreFilter(2), 0, 0), 150.0f);
}

TEST(AutoMicMixerNetwork, ASecondQuantizeLeavesNothingOfTheFirstBehind) {
  QuantizedMixer mixer(2, false);
  ASSERT_TRUE(mixer.quantized);
  IQuantizedModule* firstFilter = mixer.PreFilter(1);
  // keep holds a reference, so firstFilter can still be read after the second quantize replaces
  // the modules.
  Ref<IQuantizedModule> keep = firstFilter;
  IParamWriter* firstWriter = mixer.Params()->MuteWriterAt(0);

  RecordingQuantizeHelper again;
  ASSERT_TRUE(mixer.module->Quantize(&again));
  // Two channels give 2 pre-filters, 2 mute selectors and 3 shared modules.
  ASSERT_EQ(again.modules.size(), 7u);
  EXPECT_NE(mixer.Params()->MuteWriterAt(0), nullptr);
  // The second quantize makes a new mute writer rather than reusing the first one.
  EXPECT_NE(mixer.Params()->MuteWriterAt(0), firstWriter);
  EXPECT_EQ(mixer.Params()->MuteWriterAt(2), nullptr) << "two channels, two writers";

  // LowFreq drives the new pre-filter only.
  mixer.WriteChannel(1, AutoMicMixerS::kLowFreqSet, 200.0f);
  EXPECT_EQ(BandValue(again.modules[0].get(), 0, 0), 200.0f);
  // The first pre-filter no longer follows the channel's sets and keeps its 300 Hz.
  EXPECT_EQ(BandValue(firstFilter, 0, 0), 300.0f);
}

}  // namespace
