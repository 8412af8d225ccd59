/*
 * Builds a matrix mixer's parameters from a setup record of level and mute rows. Init makes one
 * gain set per crosspoint and registers each at i x outputs + j, and CreateParamAndMeter
 * constructs the object and runs Init. GetGroupingType packs the shape above a fixed kind code.
 */
#include "modules/processing/matrix/param_and_meter.h"

#include "params/pps_creators.h"

namespace MatrixHS {

namespace {

// The low half of a matrix mixer's grouping type code.
constexpr int32_t kMatrixGroupingKind = 11;

constexpr float kLevelMax = 0.0f;
constexpr float kLevelMin = -60.0f;

}  // namespace

bool ParamAndMeter::Init(const SetupParam& setup) {
  // The shape is checked before any row is read, so the record's rows are never indexed past
  // kMaxChannels. For example, a 2 x 33 shape fails here before any set is made.
  if (inputs_ < 1 || inputs_ > kMaxChannels || outputs_ < 1 || outputs_ > kMaxChannels) return false;
  for (int32_t i = 0; i < inputs_; ++i) {
    for (int32_t j = 0; j < outputs_; ++j) {
      Ref<IProcessingParameterSet> set;
      // A nonzero mute entry makes the set start switched off, and levels are bounded to 0 to -60
      // dB. The first set that cannot be made or registered ends Init with false.
      if (!CreateProcessingPS_Gain(setup.level[i][j], setup.mute[i][j] != 0, kLevelMax, kLevelMin, true, &set) ||
          !SetParameterSet(i * outputs_ + j, set.get())) {
        return false;
      }
    }
  }
  return true;
}

// For 4 inputs and 4 outputs this is (32 x 4 + 4) << 16 | 11, which is 132 x 65536 + 11 = 8650763.
int32_t ParamAndMeter::GetGroupingType() { return ((32 * outputs_ + inputs_) << 16) | kMatrixGroupingKind; }

bool CreateParamAndMeter(int32_t inputs, int32_t outputs, const uint8_t (*mute)[kMaxChannels],
                         const float (*level)[kMaxChannels], Ref<ParamAndMeter>* out) {
  return CreateObject<RCObject2<ParamAndMeter, ParamAndMeter::SetupParam>>(ParamAndMeter::SetupParam{mute, level},
                                                                           out, inputs, outputs);
}

}  // namespace MatrixHS
