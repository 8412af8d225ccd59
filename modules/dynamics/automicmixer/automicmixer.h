#pragma once
// The AUTOMICMIX module: an automatic microphone mixer of 1 to 32 mono
// channels into one mono output. Its block is the channel count, one group
// of 16 values per channel and the master group:
//
//   Mics (7) : AUTOMICMIX {2}:
//     {OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}:
//     {OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}:
//     {0, ON, OFF, 2};
//
// per channel Priority, Gain, DetechMode, Threshold, GateDepth, HoldTime
// (ms), DuckDepth, DecayTime (ms), NominalStep, LowFreq, HighFreq,
// RmsAverage (ms), Hysterysis (%), AttackTime (ms), PushToTalk, Mute; then
// the master gain, Nominal, Mute and an optional NOM (the channel count when
// left out). Inputs "A1" .. "An", output "B1". A parameter is named by its
// channel and its row ("2>Threshold", "2>4"); the master's by 0 ("0>NOM").

#include <cstdint>

#include "config/config_text_cursor.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/param_module.h"
#include "modules/dynamics/automicmixer/param_and_meter.h"
#include "modules/dynamics/automicmixer/tables.h"

namespace AutoMicMixerS {

// Reads the block after the type word; false leaves *out partly filled.
// A Hysterysis of 0 or less (the percent reader makes 0 of a non-number)
// would leave the gate's second threshold undefined; it becomes 1.0.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

class GModule : public ParamModule<ParamAndMeter> {
 public:
  using ParamModule::ParamModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "AUTOMICMIXER", which the factory also knows the type by.
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  int32_t GetLevelMuteNames(uint32_t index, const char** first, const char** second) override;

  // The network of DSP modules: the meter ("/Meter", n + 1 channels), the
  // gain part ("/Gain", which takes over "B1"), the gate-control part
  // ("/GateCtrl") joined to it by three links, and per channel a pre-filter
  // ("/Ch<c>/PreFilter") into the gate control and the meter and a mute
  // selector ("/Ch<c>/Mute") into the gain part, both fed from what fed the
  // channel's input. The channel's LowFreq and HighFreq drive the
  // pre-filter's two band frequencies.
  bool Quantize(IQuantizeHelper* helper) override;
  // "channel>row"; channel 0 (or a first part that is no number) is the
  // master. No '>' records the lookup error 99; a channel above n fails.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  bool GetMeterInfo(Ref<IMeterInfo>* out) override;
  // A block of at least this module's channel count; channels beyond it are
  // not read.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  // The meter sets (made first when missing), then every parameter set.
  bool UpdateAllParameters() override;

  // The meter proxy and the meter type (peak 0) and hold (off) sets, made
  // together once.
  bool EnsureMeterObjects();
  IMeterInfoSetup* GetMeterInfoSetup() const { return meterSetup_.get(); }
  IProcessingParameterSet* GetMeterTypeSet() const { return meterType_.get(); }
  IProcessingParameterSet* GetMeterHoldSet() const { return meterHold_.get(); }

  virtual ~GModule() = default;

 private:
  struct Parts {
    IQuantizedModule* gateControl;
    IQuantizedModule* gain;
    IQuantizedModule* meter;
  };
  // Channel channel (from 1): its pre-filter and mute selector, wired and
  // registered.
  bool AddChannel(int32_t channel, const Parts& parts, IQuantizeHelper* helper);

  Ref<IMeterInfo> meter_;
  Ref<IProcessingParameterSet> meterType_;
  Ref<IProcessingParameterSet> meterHold_;
  Ref<IMeterInfoSetup> meterSetup_;
};

// The module factory's creator of "AUTOMICMIX" (also "AUTOMICMIXER").
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace AutoMicMixerS
