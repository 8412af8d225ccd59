/*
 * Builds a standard mixer's parameter sets from a parsed record. Init first checks the shape and
 * every array size, then creates one gain set per input, one packed on/off set per input row and
 * one gain set per output, each placed at the index the header's helpers give. Any failed creation
 * or placement makes Init return false at once. The grouping type packs the shape above a fixed
 * kind code.
 */
#include "modules/processing/mixer/param_and_meter.h"

#include "params/pps_creators.h"

namespace Mixer {

namespace {

// The low half of a mixer's grouping type code.
constexpr int32_t kMixerGroupingKind = 23;

constexpr float kGainMax = 12.0f;
constexpr float kGainMin = -60.0f;

// Gains are clamped to the range -60 to +12 dB, and any nonzero mute byte makes the set start
// muted.
bool MakeGain(float value, uint8_t mute, Ref<IProcessingParameterSet>* out) {
  return CreateProcessingPS_Gain(value, mute != 0, kGainMax, kGainMin, true, out);
}

}  // namespace

bool ParamAndMeter::Init(const ParamSet2& record) {
  // Checking the shape first bounds both counts by 32, so the row buffer below can hold every
  // output.
  if (!IsMixerShape(inputs_, outputs_)) return false;
  const size_t inputs = static_cast<size_t>(inputs_);
  const size_t outputs = static_cast<size_t>(outputs_);
  if (record.inputGain.size() != inputs || record.inputMute.size() != inputs ||
      record.crosspoint.size() != inputs * outputs || record.outputGain.size() != outputs ||
      record.outputMute.size() != outputs) {
    return false;
  }
  for (int32_t i = 0; i < inputs_; ++i) {
    Ref<IProcessingParameterSet> set;
    if (!MakeGain(record.inputGain[i], record.inputMute[i], &set) || !SetParameterSet(InputSetIndex(i), set.get())) {
      return false;
    }
  }
  for (int32_t i = 0; i < inputs_; ++i) {
    bool row[kMaxChannels] = {};
    // Crosspoints are stored row by row. For 4 outputs, input i = 1 and output j = 2 read element
    // 1 x 4 + 2 = 6.
    for (int32_t j = 0; j < outputs_; ++j) row[j] = record.crosspoint[static_cast<size_t>(i * outputs_ + j)] != 0;
    Ref<IProcessingParameterSet> set;
    if (!CreateProcessingPS_PackedOnOff(outputs_, row, &set) || !SetParameterSet(RowSetIndex(i), set.get())) {
      return false;
    }
  }
  for (int32_t j = 0; j < outputs_; ++j) {
    Ref<IProcessingParameterSet> set;
    if (!MakeGain(record.outputGain[j], record.outputMute[j], &set) ||
        !SetParameterSet(OutputSetIndex(j), set.get())) {
      return false;
    }
  }
  return true;
}

// For 4 inputs and 8 outputs this gives (256 + 4) << 16 | 23, that is 260 << 16 | 23.
int32_t ParamAndMeter::GetGroupingType() { return ((32 * outputs_ + inputs_) << 16) | kMixerGroupingKind; }

bool CreateParamAndMeter(const ParamSet2& record, Ref<ParamAndMeter>* out) {
  // The shape comes from the record's own counts, so Init compares the arrays against the counts
  // they were read with.
  return CreateObject<RCObject2<ParamAndMeter, ParamSet2>>(record, out, record.inputs, record.outputs);
}

}  // namespace Mixer
