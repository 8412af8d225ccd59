#pragma once
// The channel objects of the I/O modules: the parameters of one audio
// channel of a card. An input channel has its input trait (microphone flag
// and card gain), its level and mute, its phantom power and its polarity; an
// output channel its level and mute, its polarity and the output level the
// card applies. The DSP input and output modules listen to these sets; as
// grouping information every channel is a gain group member (kind 4).

#include <cstdint>

#include "dspbuild/param_and_meter.h"

struct IIOCardAudio;
struct IMeterInfo;

// Kind of the channel objects and of the gain groups made from them.
inline constexpr int32_t kGroupingTypeGain = 4;

// The parameter sets of an input channel, by index.
enum InputChannelSet : int32_t {
  kInputTraitSet = 0,     // microphone flag, card gain 0..64 dB
  kInputLevelSet = 1,     // level -60..12 dB with off, mute
  kInputPhantomSet = 2,   // phantom power
  kInputPolaritySet = 3,  // polarity
};

// The parameter sets of an output channel, by index.
enum OutputChannelSet : int32_t {
  kOutputLevelMuteSet = 0,  // level -60..12 dB with off, mute
  kOutputPolaritySet = 1,   // polarity
  kOutputCardLevelSet = 2,  // the card's output level -10..4 dB
};

// What the two channel kinds share: their place on the card.
class CardChannelParamAndMeter : public ParamAndMeterBase {
 public:
  int32_t GetGroupingType() override { return kGroupingTypeGain; }

  // The channel's index on its card (0 .. 15).
  int32_t GetChannelIndex() const { return channel_; }
  IIOCardAudio* GetCard() const { return card_.get(); }
  // No channel has a meter description of its own yet: false.
  bool GetMeterInfo(Ref<IMeterInfo>* out) const;

 protected:
  CardChannelParamAndMeter() = default;
  ~CardChannelParamAndMeter() override;
  void Place(IIOCardAudio* card, int32_t channel);

 private:
  int32_t channel_ = 0;
  Ref<IIOCardAudio> card_;
  Ref<IMeterInfo> meter_;
};

class InputCardParamAndMeter : public CardChannelParamAndMeter {
 public:
  // Slot and field mask come with the record but are not kept.
  struct SetupParam {
    IIOCardAudio* card;
    int32_t slot;
    int32_t channel;
    int32_t fieldMask;
    bool microphone;
    float gain;
    float level;
    bool mute;
    bool phantom;
    bool polarity;
  };
  bool Init(const SetupParam& setup);

 protected:
  ~InputCardParamAndMeter() override = default;
};

class OutputCardParamAndMeter : public CardChannelParamAndMeter {
 public:
  struct SetupParam {
    IIOCardAudio* card;
    int32_t slot;
    int32_t channel;
    int32_t fieldMask;
    float gain;
    float level;
    bool mute;
    bool polarity;
  };
  bool Init(const SetupParam& setup);

 protected:
  ~OutputCardParamAndMeter() override = default;
};

bool CreateInputCardParamAndMeter(const InputCardParamAndMeter::SetupParam& setup,
                                  Ref<InputCardParamAndMeter>* out);
bool CreateOutputCardParamAndMeter(const OutputCardParamAndMeter::SetupParam& setup,
                                   Ref<OutputCardParamAndMeter>* out);
