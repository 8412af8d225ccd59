#include "modules/processing/geq/param_and_meter.h"

#include "modules/processing/geq/tables.h"
#include "params/pps_creators.h"

namespace GraphicEQ {

namespace {

// Answered only by the family's own lists, so that an object of another
// family is never taken for one.
constexpr IID IID_GraphicEQParamAndMeter = {0x8C2F41B7, 0x0E6A, 0x4D93, {0xB1, 0x5C, 0x27, 0xE0, 0x9A, 0x63, 0xD4, 0x18}};

constexpr int32_t kGraphicEQGroupingKind = 6;

}  // namespace

bool ParamAndMeter::Init(const SetupParam& setup) {
  if (!setup.gains) return false;
  for (int32_t band = 0; band < kBandCount; ++band) {
    Ref<IProcessingParameterSet> set;
    if (!CreateProcessingPS_GraphicEQBand(Bands[band].centreFrequency, setup.gains[band], &set) ||
        !SetParameterSet(band, set.get())) {
      return false;
    }
  }
  Ref<IProcessingParameterSet> bypass, mute;
  return CreateProcessingPS_OnOff(setup.bypass, &bypass) && SetParameterSet(kBypassSet, bypass.get()) &&
         CreateProcessingPS_OnOff(setup.mute, &mute) && SetParameterSet(kMuteSet, mute.get());
}

ParamAndMeter* ParamAndMeter::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || object->QueryInterface(IID_GraphicEQParamAndMeter, &found) != S_OK) return nullptr;
  return static_cast<ParamAndMeter*>(found);
}

HRESULT ParamAndMeter::InternalQueryInterface(const IID& iid, void** out) {
  if (!(iid == IID_GraphicEQParamAndMeter)) return E_NOINTERFACE;
  // The family's private identity: no reference is handed out with it.
  *out = this;
  return S_OK;
}

int32_t ParamAndMeter::GetGroupingType() { return kGraphicEQGroupingKind; }

bool CreateParamAndMeter(const SetupParam& setup, Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<ParamAndMeter, SetupParam>>(setup, out);
}

}  // namespace GraphicEQ
