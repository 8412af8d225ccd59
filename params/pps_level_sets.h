#pragma once
// The sets of the simple processing blocks: a gain stage with its mute, an
// input stage whose gain is coupled to a switch, a delay tap, a graphic-EQ
// band, single switches, a selector and single analog values. Modules make them through the
// creators of pps_creators.h; a module that needs a set's own fields (a
// tap's changed marks, a band's centre frequency) reads them from the class.

#include <cstdint>
#include <utility>

#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

// Sets of one parameter that behave exactly as the base.
class ProcessingPS_Single : public ProcessingParameterSet {
 protected:
  Ref<IUserAccessibleParameter> uap_;
};

class ProcessingPS_OnOff : public ProcessingPS_Single {
 public:
  bool Init(bool value);
};

// A switch the module ignores; only the class differs.
class ProcessingPS_NoEffectOnOff : public ProcessingPS_OnOff {};

class ProcessingPS_Selector : public ProcessingPS_Single {
 public:
  struct SetupParam {
    uint16_t value;
    uint16_t min;
    uint16_t max;
    bool flag;  // has no effect: both selector kinds make the same set
  };
  bool Init(const SetupParam& setup);
};

struct SetupParamINXS {
  float value;
  float min;
  float max;
  float resolution;
};

// One linear analog parameter; the nine classes differ only in name.
class ProcessingPS_LinearSingle : public ProcessingPS_Single {
 public:
  bool Init(const SetupParamINXS& setup);
};
class ProcessingPS_Threshold : public ProcessingPS_LinearSingle {};
class ProcessingPS_Level : public ProcessingPS_LinearSingle {};
class ProcessingPS_CompRatio : public ProcessingPS_LinearSingle {};
class ProcessingPS_Attack : public ProcessingPS_LinearSingle {};
class ProcessingPS_Decay : public ProcessingPS_LinearSingle {};
class ProcessingPS_Release : public ProcessingPS_LinearSingle {};
class ProcessingPS_Range : public ProcessingPS_LinearSingle {};
class ProcessingPS_Hold : public ProcessingPS_LinearSingle {};
class ProcessingPS_Freq : public ProcessingPS_LinearSingle {};

class ProcessingPS_RatioX : public ProcessingPS_LinearSingle {
 public:
  explicit ProcessingPS_RatioX(float extra) : extra_(extra) {}
  float GetExtra() const { return extra_; }

 private:
  float extra_;
};

// Gain -15..15 dB in 0.1 dB steps around a centre frequency the module keeps
// here.
class ProcessingPS_GraphicEQBand : public ProcessingPS_Single {
 public:
  explicit ProcessingPS_GraphicEQBand(float centreFrequency) : centreFrequency_(centreFrequency) {}
  bool Init(const float& gain);
  float GetCentreFrequency() const { return centreFrequency_; }

 private:
  float centreFrequency_;
};

// Level -60..12 dBu in 0.1 steps with the off value -999 below, and a mute.
class ProcessingPS_dBu : public ProcessingParameterSet {
 public:
  bool Init(const std::pair<float, bool>& setup);

 private:
  Ref<IUAP_Analog> level_;
  Ref<IUAP_OnOff> mute_;
};

// A gain whose companion is the mute: while muted the gain reads as its
// lowest step. Asking the mute for its listener object yields an action on
// the gain.
class ProcessingPS_Gain : public ProcessingParameterSet {
 public:
  struct SetupStruct {
    float value;
    bool mute;
    float max;
    float min;
    bool withOff;
  };
  bool Init(const SetupStruct& setup);
  void SetCompanion(IMessageFormatter* message) override;
  bool QueryObject(int32_t cookie, Ref<IUnknown>* object) override;

 private:
  Ref<IUAP_Analog> gain_;
  Ref<IUAP_OnOff> mute_;
};

// Delay time 0..3 s in 1 ms steps and a bypass; every committed change marks
// its slot for the module, pending changes are ignored.
class ProcessingPS_DelayTap : public ProcessingParameterSet {
 public:
  bool Init(const std::pair<float, bool>& setup);
  bool OnChanged(int32_t cookie, int32_t flags) override;
  // Set by Init and by every committed change of the slot; nothing here
  // clears them.
  bool IsChanged(int32_t slot) const { return slot >= 0 && slot < 2 && changed_[slot]; }

 private:
  bool changed_[2] = {false, false};
  Ref<IUAP_Analog> delay_;
  Ref<IUAP_OnOff> bypass_;
};

// An input stage: the switch stands for gains above 24 dB. A change of the
// gain always moves the switch across that line; a change of the switch
// moves the gain (to 42 or 24 dB) only until the gain has reported once.
class ProcessingPS_InputTrait : public ProcessingParameterSet {
 public:
  bool Init(const std::pair<bool, float>& setup);
  void SetCompanion(IMessageFormatter* message) override;
  bool OnChanged(int32_t cookie, int32_t flags) override;

 private:
  bool first_ = true;
  bool lastOn_ = false;
  float lastGain_ = 0.0f;
  Ref<IUAP_OnOff> on_;
  Ref<IUAP_Analog> gain_;
  bool gainTouched_ = false;
};
