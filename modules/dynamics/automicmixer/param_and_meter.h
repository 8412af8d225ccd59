#pragma once
// The parameter side of an automatic mic mixer: 16 sets per channel at
// 16 x channel, then the master gain (with mute), Nominal and NOM at 16 n,
// 16 n + 1 and 16 n + 2; and, once the module is quantized, the writer of
// each channel's mute selector.

#include <cstdint>
#include <vector>

#include "dspbuild/param_and_meter.h"
#include "io/param_writer.h"
#include "modules/dynamics/automicmixer/tables.h"

namespace AutoMicMixerS {

inline constexpr int32_t kGroupingType = 29;

// Shifts a table's set index by a fixed offset: a channel's block or the
// master block.
class Modifier final : public IndexModifier {
 public:
  explicit Modifier(int32_t offset) : offset_(offset) {}
  int32_t Modify(int32_t index) const override { return index + offset_; }

 private:
  int32_t offset_;
};

class ParamAndMeter : public ParamAndMeterBase {
 public:
  explicit ParamAndMeter(int32_t channels) : channels_(channels) {}

  // The sets of the parsed block; the block's own channel count is not
  // looked at.
  bool CreateParameterSets(const ParamSet& values);

  int32_t GetChannelCount() const { return channels_; }
  // The first set of the master block.
  int32_t MasterBase() const { return channels_ * kSetsPerChannel; }
  int32_t GetGroupingType() override { return kGroupingType; }

  // Set k of channel (from 0), or master set k; null when there is none.
  IProcessingParameterSet* ChannelSet(int32_t channel, int32_t k) const {
    return ParameterSetAt(channel * kSetsPerChannel + k);
  }
  IProcessingParameterSet* MasterSet(int32_t k) const { return ParameterSetAt(MasterBase() + k); }

  // The mute selectors' writers, in channel order.
  bool AddMuteWriter(IParamWriter* writer);
  // Null for a channel without one.
  IParamWriter* MuteWriterAt(int32_t channel) const;
  // A writer the quantize step made a listener of set (a frequency bridge).
  bool AddLink(IProcessingParameterSet* set, IParamWriter* writer);
  // Forgets the mute writers and takes every link off its set: what an
  // earlier quantize step left must not drive the sub-modules of a new one.
  void ClearQuantizeLinks();

  virtual ~ParamAndMeter() = default;

 private:
  struct Link {
    Ref<IProcessingParameterSet> set;
    Ref<IParamWriter> writer;
  };

  int32_t channels_;
  std::vector<Ref<IParamWriter>> muteWriters_;
  std::vector<Link> links_;
};

// A ParamAndMeter for channels (1 .. 32) with the sets of values.
bool CreateParamAndMeter(int32_t channels, const ParamSet& values, Ref<ParamAndMeter>* out);

}  // namespace AutoMicMixerS
