/*
 * Builds a delay line's tap list. Init accepts 1 to kMaxTaps taps and creates one delay tap set
 * per tap from the time and bypass arrays, placing set i at index i. The grouping type packs the
 * tap count above the low 16 bits.
 */
#include "modules/processing/delay/param_and_meter.h"

#include "modules/processing/delay/tables.h"
#include "params/pps_creators.h"

namespace Delay {

namespace {

constexpr int32_t kDelayGroupingKind = 12;

}  // namespace

bool ParamAndMeter::Init(const SetupParam& setup) {
  if (setup.taps < 1 || setup.taps > kMaxTaps) return false;
  taps_ = setup.taps;
  for (int32_t i = 0; i < taps_; ++i) {
    Ref<IProcessingParameterSet> set;
    // Any set that cannot be created or stored fails Init as a whole.
    if (!CreateProcessingPS_DelayTap(setup.time[i], setup.bypass[i] != 0, &set) || !SetParameterSet(i, set.get())) {
      return false;
    }
  }
  return true;
}

// For example, 2 taps give 131072 + 12 = 131084.
int32_t ParamAndMeter::GetGroupingType() { return (taps_ << 16) + kDelayGroupingKind; }

bool CreateParamAndMeter(int32_t taps, const float* time, const uint8_t* bypass, Ref<ParamAndMeter>* out) {
  return CreateObject<RCObject2<ParamAndMeter, ParamAndMeter::SetupParam>>(
      ParamAndMeter::SetupParam{taps, time, bypass}, out);
}

}  // namespace Delay
