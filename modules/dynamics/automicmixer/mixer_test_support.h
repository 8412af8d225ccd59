#pragma once
// Test support for the automatic mic mixer's DSP side: a mixer of n equal
// channels quantized, with its design inputs optionally fed, and the DSP
// modules the step registered by role.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dspbuild/module_test_support.h"
#include "modules/dynamics/automicmixer/automicmixer.h"
#include "modules/dynamics/frame/dynamics_test_support.h"
#include "params/processing_parameter_set.h"

namespace mixer_test {

// Priority, Gain, DetechMode, Threshold, GateDepth, HoldTime, DuckDepth,
// DecayTime, NominalStep, LowFreq, HighFreq, RmsAverage, Hysterysis,
// AttackTime, PushToTalk, Mute.
inline const std::string kChannel = "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}";

inline std::string Block(int32_t channels) {
  std::string text = "{";
  text += std::to_string(channels);
  text += "}:";
  for (int32_t c = 0; c < channels; ++c) text += kChannel + ":";
  return text + "{0, ON, OFF}";
}

// What the quantize step registered, in its order: per channel the
// pre-filter and the mute selector, then the gain part, the gate control and
// the meter.
struct QuantizedMixer {
  // feed: the design inputs A1 .. An get sources at
  // module_test::SourceAddress(c - 1). Without now the caller quantizes
  // when the module is wired.
  QuantizedMixer(int32_t channels, bool feed, bool now = true) : n(channels) {
    EXPECT_TRUE(dynamics_test::Make(AutoMicMixerS::CreateModule, Block(channels).c_str(), &module));
    if (feed && module) sources = module_test::FeedInputs(module.get(), channels);
    if (now) Quantize();
  }
  void Quantize() {
    quantized = module && module->Quantize(&helper);
    EXPECT_TRUE(quantized);
  }

  // c from 1.
  IQuantizedModule* PreFilter(int32_t c) const { return At(2 * (c - 1)); }
  IQuantizedModule* Mute(int32_t c) const { return At(2 * (c - 1) + 1); }
  IQuantizedModule* Gain() const { return At(2 * n); }
  IQuantizedModule* GateControl() const { return At(2 * n + 1); }
  IQuantizedModule* Meter() const { return At(2 * n + 2); }

  AutoMicMixerS::GModule* Mixer() const { return static_cast<AutoMicMixerS::GModule*>(module.get()); }
  AutoMicMixerS::ParamAndMeter* Params() const { return Mixer()->GetParamAndMeter(); }

  // What set index hands its writers when it is processed.
  template <class T>
  void WriteSet(int32_t index, T value) const {
    static_assert(sizeof(T) == 4);
    auto* set = static_cast<ProcessingParameterSet*>(Params()->ParameterSetAt(index));
    ASSERT_NE(set, nullptr) << index;
    set->WriteToListeners(&value, 4, 0);
  }
  // Set k of channel c (from 1).
  template <class T>
  void WriteChannel(int32_t c, int32_t k, T value) const {
    WriteSet(AutoMicMixerS::kSetsPerChannel * (c - 1) + k, value);
  }

  IQuantizedModule* At(int32_t index) const {
    return index < static_cast<int32_t>(helper.modules.size()) ? helper.modules[static_cast<size_t>(index)].get()
                                                               : nullptr;
  }

  int32_t n;
  Ref<IGUIModule> module;
  module_test::Sources sources;
  RecordingQuantizeHelper helper;
  bool quantized = false;
};

// A part's builder with the part in it, its object and that object laid out
// in a fresh table: chunk 0 the block, chunk 1 the parameter table.
struct LaidOut {
  explicit LaidOut(IQuantizedModule* part) {
    EXPECT_TRUE(part && part->CreateProcObjBuilder(&builder));
    if (!builder) return;
    EXPECT_TRUE(builder->AddModule(part));
    EXPECT_TRUE(builder->Build(&object));
    if (object) allocated = target.Allocate(object.get());
  }
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  AllocationTarget target;
  bool allocated = false;
};

}  // namespace mixer_test
