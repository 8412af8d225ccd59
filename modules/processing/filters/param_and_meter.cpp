#include "modules/processing/filters/param_and_meter.h"

#include <string>

#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/tables.h"
#include "params/pps_creators.h"

namespace Filters {

namespace {

// Answered only by the family's own band lists, so that a grouping face of
// another family is never taken for one.
constexpr IID IID_FiltersParamAndMeter = {0x5B7D20E4, 0x93C1, 0x4F0A, {0xA6, 0x2E, 0x71, 0x0C, 0xD8, 0x45, 0x3B, 0x96}};

// The low half of a filter's grouping type code.
constexpr int32_t kFilterGroupingKind = 5;

}  // namespace

ParamAndMeter* ParamAndMeter::From(IGroupingInfo* info) {
  void* found = nullptr;
  if (!info || info->QueryInterface(IID_FiltersParamAndMeter, &found) != S_OK) return nullptr;
  return static_cast<ParamAndMeter*>(found);
}

HRESULT ParamAndMeter::InternalQueryInterface(const IID& iid, void** out) {
  if (!(iid == IID_FiltersParamAndMeter)) return E_NOINTERFACE;
  // The family's private identity: no reference is handed out with it.
  *out = this;
  return S_OK;
}

int32_t ParamAndMeter::GetGroupingType() { return (GetBandCount() << 16) + kFilterGroupingKind; }

bool ParamAndMeter::AddBand(float gainLimit, float freq, float q, float gain, float slope, int32_t type, bool bypass) {
  Ref<IProcessingParameterSet> set;
  if (!CreateProcessingPS_Filter(gainLimit, freq, q, gain, slope, static_cast<uint16_t>(type), bypass, &set)) {
    return false;
  }
  return SetParameterSet(GetBandCount(), set.get());
}

bool ParamAndMeter::CreateBandUAPs(IName2* moduleName, const char* prefix) {
  for (int32_t band = 0; band < GetBandCount(); ++band) {
    const std::string bandPrefix = std::string(prefix ? prefix : "") + ">" + std::to_string(band + 1);
    if (!CreateChannelUAPs(moduleName, bandPrefix.c_str(), BandParamTable, kBandParamCount, band, BandParamStride)) {
      return false;
    }
  }
  return true;
}

bool ParamAndMeter::FindBandParameter(int32_t band, const char* path, Ref<IUserAccessibleParameter>* out) {
  if (band < 1 || band > GetBandCount()) return false;
  return FindParameter(path, BandParamTable, kBandParamCount, nullptr, out, band - 1, BandParamStride);
}

bool CreateParamAndMeter(int32_t declaredBands, Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<ParamAndMeter>>(NullStruct{}, out, declaredBands);
}

}  // namespace Filters
