#pragma once
// One band of a crossover as a parameter set. The high band is bounded below
// by a high-pass edge, the low band above by a low-pass edge, a middle band
// by both; every band has a gain, a mute, a polarity switch and an aux switch
// (set by the speaker-EQ presets, off in a plain crossover).
//
//   slot  parameter                               High  Mid  Low
//   0     high-pass edge frequency 20..20000 Hz    x     x
//   1     high-pass edge type, 0..14               x     x
//   2     gain -120..0 dB, 0.1 dB                  x     x    x
//   3     mute                                     x     x    x
//   4     polarity (on = inverted)                 x     x    x
//   5     low-pass edge frequency 20..20000 Hz           x    x
//   6     low-pass edge type, 0..14                      x    x
//   7     aux switch                               x     x    x
//
// The edge types are the crossover type codes of crossover_section.h. The
// band remembers which slots changed until the module sends their display
// messages.

#include <cstdint>

#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

namespace ProcessingPS_Crossover {

enum Slot : int32_t {
  kSlotHpfFreq = 0,
  kSlotHpfType = 1,
  kSlotGain = 2,
  kSlotMute = 3,
  kSlotPolarity = 4,
  kSlotLpfFreq = 5,
  kSlotLpfType = 6,
  kSlotAux = 7,
  kSlotCount = 8,
};

struct SetupStruct {
  float hpfFreq;
  uint16_t hpfType;
  float gain;
  bool mute;
  bool polarity;
  float lpfFreq;
  uint16_t lpfType;
  bool aux;
};

class _Base : public ProcessingParameterSet {
 public:
  bool Init(const SetupStruct& setup);
  // Makes the edges the band has and its level parameters, in the band's
  // order; the setup values of an edge it lacks are ignored.
  virtual bool Init(float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity,
                    float lpfFreq, int32_t lpfType, bool aux) = 0;

  // Pending changes are ignored; a committed one marks its slot and lowers
  // the recompute level.
  bool OnChanged(int32_t cookie, int32_t flags) override;

  // Title messages (kind 0) of the band's parts.
  bool SendHighPassTitles();
  bool SendLevelTitles();
  bool SendLowPassTitles();
  // Value messages (kind 1) of the parts whose slots changed since the last
  // send, or of all with all; the marks of the slots sent are cleared. Gain
  // and mute share one message and are sent together.
  bool SendHighPassValues(bool all);
  bool SendLevelValues(bool all);
  bool SendLowPassValues(bool all);

  bool IsChanged(int32_t slot) const { return slot >= 0 && slot < kSlotCount && changed_[slot]; }
  // 0 once an edge type or the aux switch changed, else at most 2; nothing
  // here raises it again.
  uint32_t GetRecomputeLevel() const { return recomputeLevel_; }
  // The values the edges and the level were made with.
  const SetupStruct& GetCreationValues() const { return creation_; }

 protected:
  bool SetHighPass(float freq, uint16_t type);
  bool SetLowPass(float freq, uint16_t type);
  bool SetLevel(float gain, bool mute, bool polarity, bool aux);

 private:
  void MarkRecompute(int32_t cookie);
  // Hands message to the parameter in slot, when the band has one there.
  void Send(int32_t slot, int32_t kind, IMessageFormatter* message);
  bool SendEdgeValues(int32_t freqSlot, int32_t typeSlot, IMessageFormatter* freqMessage,
                      IMessageFormatter* typeMessage, bool all);

  bool changed_[kSlotCount] = {};
  Ref<IUAP_Analog> hpfFreq_;
  Ref<IUAP_List> hpfType_;
  Ref<IUAP_Analog> gain_;
  Ref<IUAP_OnOff> mute_;
  Ref<IUAP_OnOff> polarity_;
  Ref<IUAP_Analog> lpfFreq_;
  Ref<IUAP_List> lpfType_;
  Ref<IUAP_OnOff> aux_;
  Ref<IMessageFormatter> hpfFreqMessage_;
  Ref<IMessageFormatter> hpfTypeMessage_;
  Ref<IMessageFormatter> gainMessage_;
  Ref<IMessageFormatter> polarityMessage_;
  Ref<IMessageFormatter> lpfFreqMessage_;
  Ref<IMessageFormatter> lpfTypeMessage_;
  uint32_t recomputeLevel_ = 0;
  SetupStruct creation_{};
};

// Gain and high-pass edge.
class High : public _Base {
 public:
  using _Base::Init;
  bool Init(float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity, float lpfFreq,
            int32_t lpfType, bool aux) override;
};

// Both edges.
class Mid : public _Base {
 public:
  using _Base::Init;
  bool Init(float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity, float lpfFreq,
            int32_t lpfType, bool aux) override;
};

// Low-pass edge and gain.
class Low : public _Base {
 public:
  using _Base::Init;
  bool Init(float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity, float lpfFreq,
            int32_t lpfType, bool aux) override;
};

}  // namespace ProcessingPS_Crossover
