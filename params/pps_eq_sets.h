#pragma once
// The parameter sets of the equaliser blocks: one band of a parametric
// filter, the quantity and angle of an array equaliser, and the preset choice
// of a speaker equaliser. Modules make them through pps_creators.h.

#include <cstdint>

#include "params/eq_setup_interfaces.h"
#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

// One filter band. Frequency, Q, gain and slope follow the bypass switch as
// their companion.
//
//   slot  parameter
//   0     frequency 20..20000 Hz, log, 1 Hz
//   1     Q 0.1..10, 0.1
//   2     gain -range..+range dB, 0.1 dB
//   3     slope -12 or -6 dB per octave
//   4     type, a FilterBandType code 0..6
//   5     bypass
class ProcessingPS_Filter : public ProcessingParameterSet {
 public:
  enum Slot : int32_t {
    kSlotFreq = 0,
    kSlotQ = 1,
    kSlotGain = 2,
    kSlotSlope = 3,
    kSlotType = 4,
    kSlotBypass = 5,
    kSlotCount = 6,
  };
  struct SetupParam {
    float gainRange;
    float freq;
    float q;
    float gain;
    float slope;
    uint16_t type;
    bool bypass;
  };

  bool Init(const SetupParam& setup);
  // Pending changes are ignored; a committed one marks its slot for good.
  bool OnChanged(int32_t cookie, int32_t flags) override;

  bool IsChanged(int32_t slot) const { return slot >= 0 && slot < kSlotCount && changed_[slot]; }
  // The display message of a slot's value; the set itself never sends them.
  IMessageFormatter* GetValueMessage(int32_t slot) const;

 private:
  bool changed_[kSlotCount] = {};
  Ref<IUAP_Analog> freq_;
  Ref<IUAP_Analog> q_;
  Ref<IUAP_Analog> gain_;
  Ref<IUAP_Analog> slope_;
  Ref<IUAP_List> type_;
  Ref<IUAP_OnOff> bypass_;
  Ref<IMessageFormatter> messages_[kSlotCount];
};

// Element quantity 2..8 (slot 0) and angle 20..100 in steps of 5 (slot 1) of
// an array equaliser, kept with three parameters of its filter band for the
// module, which also decides what to do with the display messages.
class ProcessingPS_ArrayEQ : public ProcessingParameterSet {
 public:
  struct SetupParam {
    uint16_t quantity;
    float angle;
  };

  ProcessingPS_ArrayEQ(IUAP_Analog* freq, IUAP_Analog* gain, IUAP_Analog* q)
      : filterFreq_(freq), filterGain_(gain), filterQ_(q) {}

  bool Init(const SetupParam& setup);
  // Pending changes are ignored.
  bool OnChanged(int32_t cookie, int32_t flags) override;

  IUAP_Analog* GetFilterFreq() const { return filterFreq_.get(); }
  IUAP_Analog* GetFilterGain() const { return filterGain_.get(); }
  IUAP_Analog* GetFilterQ() const { return filterQ_.get(); }
  // kind 0 title, 1 value; slot 0 quantity, 1 angle.
  IMessageFormatter* GetMessage(int32_t slot, int32_t kind) const;

 private:
  Ref<IUAP_List> quantity_;
  Ref<IUAP_Analog> angle_;
  Ref<IUAP_Analog> filterFreq_;
  Ref<IUAP_Analog> filterGain_;
  Ref<IUAP_Analog> filterQ_;
  Ref<IMessageFormatter> quantityValue_;
  Ref<IMessageFormatter> angleValue_;
  Ref<IMessageFormatter> quantityTitle_;
  Ref<IMessageFormatter> angleTitle_;
};

// The preset choice of a speaker equaliser (slot 0): a list over the names
// of its layout's preset group, set up from a preset text that names a
// preset by id or, failing that, by name.
namespace ProcessingPS_SpeakerEQ {

class _Base : public ProcessingParameterSet {
 public:
  // flags 0x2 sends the title (always on the first call), 0x4 the value
  // message.
  virtual bool SendMessages(int32_t flags, int32_t reserved);

 protected:
  // Makes the choice over names at index and its value message.
  bool SelectPreset(int32_t index, IMessageList* names);
  // The steps every layout shares: find the preset, then select it.
  bool SelectFromText(const char* text, ISpeakerEQParamGroup_Base* group);

  Ref<IUAP_List> choice_;
};

template <class T>
class _Layout : public _Base {
 public:
  explicit _Layout(ISpeakerEQParamGroup<T>* group) : group_(group) {}

  bool Init(const char* const& presetText) { return SelectFromText(presetText, group_.get()); }
  ISpeakerEQParamGroup<T>* GetGroup() const { return group_.get(); }

 private:
  Ref<ISpeakerEQParamGroup<T>> group_;
};

using _Single = _Layout<SINGLE_PARAM>;
using _2Way = _Layout<TWOWAY_PARAM>;
using _2xBassArray = _Layout<BASSARRAY2X_PARAM>;
using _4xBassArray = _Layout<BASSARRAY4X_PARAM>;

}  // namespace ProcessingPS_SpeakerEQ
