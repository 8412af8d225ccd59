/*
 * Builds the level and dynamics parameter sets: a plain switch, a selector, a single linear value,
 * a graphic EQ band, a dBu level with mute, a gain with a mute companion, a delay tap with bypass,
 * and an input switch paired with a gain. Each Init creates its parameters and places them in
 * numbered slots with SetUap. The Create functions pack their arguments into a pair, a struct or a
 * single value and hand it to MakeSet. Gain and input trait accept an outside companion formatter,
 * and Gain also answers QueryObject with an action made from its gain. The input trait's OnChanged
 * keeps its switch and gain on the same side of a threshold.
 */
#include "params/pps_level_sets.h"

#include <cstdint>
#include <utility>

#include "control/action_interfaces.h"
#include "control/message_formatter.h"
#include "params/analog_conv.h"
#include "params/param_actions.h"
#include "params/pps_creators.h"

namespace {

// Where a level has an off value, it is this.
constexpr float kOffValue = -999.0f;

// The input gain above which the input switch counts as on, and where a
// switch change puts the gain.
constexpr float kInputTraitThreshold = 24.0f;
constexpr float kInputTraitOnGain = 42.0f;

// Forwards the setup, the out pointer and any extra constructor arguments to CreateObject over
// RCObject2Ex<T, S>.
template <class T, class S, class... Args>
bool MakeSet(const S& setup, Ref<IProcessingParameterSet>* out, Args&&... args) {
  return CreateObject<RCObject2Ex<T, S>>(setup, out, std::forward<Args>(args)...);
}

}  // namespace

// The local Ref is released on return, and uap_ keeps only the raw pointer. The set's result is
// whatever SetUap returns.
bool ProcessingPS_OnOff::Init(bool value) {
  Ref<IUAP_OnOff> p;
  if (!CreateUapOnOff(value, &p)) return false;
  uap_ = p.get();
  return SetUap(0, p.get());
}

// The list is made with kUapCreateSelector over min..max, starting at value.
bool ProcessingPS_Selector::Init(const SetupParam& setup) {
  Ref<IUAP_List> p;
  if (!CreateUapList(setup.value, setup.min, setup.max, kUapCreateSelector, &p)) return false;
  uap_ = p.get();
  return SetUap(0, p.get());
}

// Range, resolution and start value all come from the setup. The same four values feed every
// dynamics creator further down.
bool ProcessingPS_LinearSingle::Init(const SetupParamINXS& setup) {
  Ref<IUAP_Analog> p;
  if (!CreateUapAnalogLinear(setup.value, setup.min, setup.max, setup.resolution, 0, &p)) {
    return false;
  }
  uap_ = p.get();
  return SetUap(0, p.get());
}

// A fixed ±15 dB range at 0.1 dB. The centre frequency reaches the constructor through MakeSet,
// not this Init.
bool ProcessingPS_GraphicEQBand::Init(const float& gain) {
  Ref<IUAP_Analog> p;
  if (!CreateUapAnalogLinear(gain, -15.0f, 15.0f, 0.1f, 0, &p)) return false;
  uap_ = p.get();
  return SetUap(0, p.get());
}

// The level runs from -60 to 12 dBu at 0.1, with kOffValue as its off value. Slot 0 holds the
// level and slot 1 the mute. Unlike Gain, the mute is not passed as the level's companion.
bool ProcessingPS_dBu::Init(const std::pair<float, bool>& setup) {
  Ref<IAnalogConv> converter;
  if (!GetCnvLinearX(-60.0f, 12.0f, kOffValue, 0.1f, 0, &converter)) return false;
  if (!CreateUapAnalog(setup.first, converter.get(), &level_)) return false;
  if (!CreateUapOnOff(setup.second, &mute_)) return false;
  SetUap(0, level_.get());
  return SetUap(1, mute_.get());
}

// The mute is made first because the gain takes it as its companion. withOff picks the converter
// that adds kOffValue below min.
bool ProcessingPS_Gain::Init(const SetupStruct& setup) {
  if (!CreateUapOnOff(setup.mute, &mute_)) return false;
  Ref<IAnalogConv> converter;
  const bool made = setup.withOff
                        ? GetCnvLinearX(setup.min, setup.max, kOffValue, 0.1f, 0, &converter)
                        : GetCnvLinear(setup.min, setup.max, 0.1f, 0, &converter);
  if (!made) return false;
  // The companion is the mute switch, passed as the gain's third argument.
  if (!CreateUapAnalogX(setup.value, converter.get(), mute_.get(), &gain_)) return false;
  SetUap(1, mute_.get());
  return SetUap(0, gain_.get());
}

void ProcessingPS_Gain::SetCompanion(IMessageFormatter* message) { valueMessage_ = message; }

// Answers only cookie 1, and only once the gain exists. A null object pointer still reports
// success when the action could be made.
bool ProcessingPS_Gain::QueryObject(int32_t cookie, Ref<IUnknown>* object) {
  if (cookie != 1 || !gain_) return false;
  Ref<IAction> action;
  if (!gain_->CreateAction(kActionTextWithoutAction, nullptr, &action)) return false;
  if (object) *object = static_cast<IUnknown*>(action.get());
  return true;
}

// A delay of 0..3 at a resolution of 0.001, with a bypass in slot 1. Both slots start marked, so
// their first values count as changes. The result is true whatever SetUap returns.
bool ProcessingPS_DelayTap::Init(const std::pair<float, bool>& setup) {
  if (!CreateUapAnalogLinear(setup.first, 0.0f, 3.0f, 0.001f, 0, &delay_)) return false;
  if (!CreateUapOnOff(setup.second, &bypass_)) return false;
  SetUap(0, delay_.get());
  SetUap(1, bypass_.get());
  changed_[0] = changed_[1] = true;
  return true;
}

// A pending change returns false and marks nothing. A committed change marks slot 0 or 1, and
// other cookies pass to the base unmarked.
bool ProcessingPS_DelayTap::OnChanged(int32_t cookie, int32_t flags) {
  if (flags & kUapChangePending) return false;
  if (cookie == 0 || cookie == 1) changed_[cookie] = true;
  return ProcessingParameterSet::OnChanged(cookie, flags);
}

// Slot 0 holds the switch and slot 1 a gain of 0..64 in whole steps.
bool ProcessingPS_InputTrait::Init(const std::pair<bool, float>& setup) {
  if (!CreateUapOnOff(setup.first, &on_)) return false;
  if (!CreateUapAnalogLinear(setup.second, 0.0f, 64.0f, 1.0f, 0, &gain_)) return false;
  SetUap(0, on_.get());
  return SetUap(1, gain_.get());
}

void ProcessingPS_InputTrait::SetCompanion(IMessageFormatter* message) {
  valueMessage_ = message;
}

// Setting one parameter from here notifies the set again before this call
// has finished; the state is brought up to date before each set, so that the
// nested call finds nothing left to do.
bool ProcessingPS_InputTrait::OnChanged(int32_t cookie, int32_t flags) {
  // The switch branch. Its first call only records state: on sets lastGain_ to 42 and off to 24,
  // so no gain is written then. Later, turning off with the gain above 24 writes 24, and turning
  // on at 24 or below writes 42. Once gainTouched_ is set, switch changes leave the gain alone and
  // go straight to the base.
  if (cookie == 0) {
    if (!gainTouched_) {
      const bool on = on_->GetValue(0);
      if (first_) {
        first_ = false;
        lastOn_ = on;
        lastGain_ = on ? kInputTraitOnGain : kInputTraitThreshold;
      } else if (on == lastOn_) {
        return true;
      }
      lastOn_ = on;
      if (on && lastGain_ <= kInputTraitThreshold) {
        lastGain_ = kInputTraitOnGain;
        gain_->SetValue(kInputTraitOnGain, nullptr, 0, false);
      } else if (!on && lastGain_ > kInputTraitThreshold) {
        lastGain_ = kInputTraitThreshold;
        gain_->SetValue(kInputTraitThreshold, nullptr, 0, false);
      }
    }
    return ProcessingParameterSet::OnChanged(cookie, flags);
  }
  // The gain branch. The first gain notice derives the switch state from the gain without writing
  // it, so 30 counts as on. Later, a gain crossing 24 writes the switch: 30 while off turns it on,
  // and 20 while on turns it off. An unchanged gain returns early.
  if (cookie == 1) {
    gainTouched_ = true;
    const float g = gain_->GetValue(0);
    if (first_) {
      first_ = false;
      lastGain_ = g;
      lastOn_ = g > kInputTraitThreshold;
    } else if (g == lastGain_) {
      return true;
    }
    lastGain_ = g;
    if (g <= kInputTraitThreshold && lastOn_) {
      lastOn_ = false;
      on_->SetValue(false, 0, false);
    } else if (g > kInputTraitThreshold && !lastOn_) {
      lastOn_ = true;
      on_->SetValue(true, 0, false);
    }
    return ProcessingParameterSet::OnChanged(cookie, flags);
  }
  // Cookies other than 0 and 1 return false without reaching the base.
  return false;
}

// The creators.

bool CreateProcessingPS_InputTrait(bool on, float gain, Ref<IProcessingParameterSet>* out) {
  // The pair order (on, gain) matches what Init reads as first and second.
  return MakeSet<ProcessingPS_InputTrait>(std::pair<bool, float>(on, gain), out);
}

// Note the argument order: max comes before min, and SetupStruct keeps that same order.
bool CreateProcessingPS_Gain(float value, bool mute, float max, float min, bool withOff,
                             Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Gain>(ProcessingPS_Gain::SetupStruct{value, mute, max, min, withOff},
                                    out);
}

bool CreateProcessingPS_dBu(float value, bool mute, Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_dBu>(std::pair<float, bool>(value, mute), out);
}

bool CreateProcessingPS_DelayTap(float delay, bool bypass, Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_DelayTap>(std::pair<float, bool>(delay, bypass), out);
}

bool CreateProcessingPS_GraphicEQBand(float centreFrequency, float gain,
                                      Ref<IProcessingParameterSet>* out) {
  // The gain is the setup, and centreFrequency goes to the constructor.
  return MakeSet<ProcessingPS_GraphicEQBand>(gain, out, centreFrequency);
}

bool CreateProcessingPS_OnOff(bool value, Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_OnOff>(value, out);
}

bool CreateProcessingPS_NoEffectOnOff(bool value, Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_NoEffectOnOff>(value, out);
}

bool CreateProcessingPS_Selector(uint16_t value, uint16_t min, uint16_t max, bool flag,
                                 Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Selector>(ProcessingPS_Selector::SetupParam{value, min, max, flag},
                                        out);
}

bool CreateProcessingPS_Threshold(float value, float min, float max, float resolution,
                                  Ref<IProcessingParameterSet>* out) {
  // SetupParamINXS takes value, min, max, resolution in that order. The same order holds for each
  // creator below.
  return MakeSet<ProcessingPS_Threshold>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Level(float value, float min, float max, float resolution,
                              Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Level>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_CompRatio(float value, float min, float max, float resolution,
                                  Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_CompRatio>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Attack(float value, float min, float max, float resolution,
                               Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Attack>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Decay(float value, float min, float max, float resolution,
                              Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Decay>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Release(float value, float min, float max, float resolution,
                                Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Release>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Range(float value, float min, float max, float resolution,
                              Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Range>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Hold(float value, float min, float max, float resolution,
                             Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Hold>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_Freq(float value, float min, float max, float resolution,
                             Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_Freq>(SetupParamINXS{value, min, max, resolution}, out);
}

bool CreateProcessingPS_RatioX(float extra, float value, float min, float max, float resolution,
                               Ref<IProcessingParameterSet>* out) {
  // extra is passed as a constructor argument, and the other four values form the setup.
  return MakeSet<ProcessingPS_RatioX>(SetupParamINXS{value, min, max, resolution}, out, extra);
}
