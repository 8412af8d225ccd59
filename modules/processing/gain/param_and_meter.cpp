#include "modules/processing/gain/param_and_meter.h"

#include "modules/processing/gain/gain.h"
#include "params/pps_creators.h"

namespace Gain {

namespace {

// Answered only by the family's own lists, so that an object of another
// family is never taken for one.
constexpr IID IID_GainParamAndMeter = {0x3E61A0D2, 0x7B45, 0x4C19, {0x9D, 0x03, 0x5A, 0xE2, 0x16, 0xC8, 0x4F, 0x71}};

constexpr int32_t kGainGroupingKind = 4;
constexpr float kLevelMax = 12.0f;
constexpr float kLevelMin = -60.0f;

}  // namespace

bool ParamAndMeter::Init(const SetupParam& setup) {
  Ref<IProcessingParameterSet> set;
  return CreateProcessingPS_Gain(setup.level, setup.mute, kLevelMax, kLevelMin, true, &set) &&
         SetParameterSet(0, set.get());
}

ParamAndMeter* ParamAndMeter::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || object->QueryInterface(IID_GainParamAndMeter, &found) != S_OK) return nullptr;
  return static_cast<ParamAndMeter*>(found);
}

HRESULT ParamAndMeter::InternalQueryInterface(const IID& iid, void** out) {
  if (!(iid == IID_GainParamAndMeter)) return E_NOINTERFACE;
  // The family's private identity: no reference is handed out with it.
  *out = this;
  return S_OK;
}

int32_t ParamAndMeter::GetGroupingType() { return kGainGroupingKind; }

bool CreateParamAndMeter(float level, bool mute, Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<ParamAndMeter, ParamAndMeter::SetupParam>>(ParamAndMeter::SetupParam{level, mute},
                                                                           out);
}

}  // namespace Gain
