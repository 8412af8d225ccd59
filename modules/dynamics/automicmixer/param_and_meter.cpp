/*
 * Creates and holds the mixer's parameter sets, plus the links a quantize step adds to them.
 * CreateParamAndMeter builds the object, and ParamAndMeterOf::Init creates the sets at once. First
 * come each channel's rows from PPSTable, then the master gain set, then the other master rows
 * from MasterPPSTable. The mute writers and set links collected during quantize are dropped by
 * ClearQuantizeLinks.
 */
#include "modules/dynamics/automicmixer/param_and_meter.h"

#include <new>

#include "params/pps_creators.h"

namespace AutoMicMixerS {

namespace {

// The creatable form: the sets are made right after construction.
class ParamAndMeterOf : public ParamAndMeter {
 public:
  using ParamAndMeter::ParamAndMeter;
  bool Init(const ParamSet* values) { return CreateParameterSets(*values); }
};

}  // namespace

bool ParamAndMeter::CreateParameterSets(const ParamSet& values) {
  for (int32_t c = 0; c < channels_; ++c) {
    // Shifts the table's row indexes into the channel's block. For example, channel 2 with 16 sets
    // per channel puts row k at 32 + k.
    const Modifier channel(c * kSetsPerChannel);
    if (!ParamAndMeterBase::CreateParameterSets(PPSTable, kChannelRows, &values.channel[c], &channel)) return false;
  }
  Ref<IProcessingParameterSet> gain;
  // The master gain set is built separately and placed at MasterBase() + kMasterGainSet before the
  // two master table rows are created.
  if (!CreateProcessingPS_Gain(values.gain, values.mute != 0, 12.0f, -60.0f, true, &gain) ||
      !SetParameterSet(MasterBase() + kMasterGainSet, gain.get())) {
    return false;
  }
  const Modifier master(MasterBase());
  return ParamAndMeterBase::CreateParameterSets(MasterPPSTable, 2, &values, &master);
}

bool ParamAndMeter::AddMuteWriter(IParamWriter* writer) {
  // An allocation failure is reported as false instead of escaping as an exception.
  try {
    muteWriters_.emplace_back(writer);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ParamAndMeter::AddLink(IProcessingParameterSet* set, IParamWriter* writer) {
  try {
    links_.push_back({Ref<IProcessingParameterSet>(set), Ref<IParamWriter>(writer)});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ParamAndMeter::ClearQuantizeLinks() {
  muteWriters_.clear();
  // Each writer is removed from its set's listeners before the references are dropped.
  for (const Link& link : links_) link.set->AdviseChange(link.writer.get(), false);
  links_.clear();
}

IParamWriter* ParamAndMeter::MuteWriterAt(int32_t channel) const {
  // Returns null for a negative channel or one past the writers collected so far.
  if (channel < 0 || static_cast<size_t>(channel) >= muteWriters_.size()) return nullptr;
  return muteWriters_[static_cast<size_t>(channel)].get();
}

bool CreateParamAndMeter(int32_t channels, const ParamSet& values, Ref<ParamAndMeter>* out) {
  // The range is checked before anything is created.
  if (channels < 1 || channels > kMaxChannels) return false;
  return CreateObject<RCObject2<ParamAndMeterOf, const ParamSet*>>(&values, out, channels);
}

}  // namespace AutoMicMixerS
