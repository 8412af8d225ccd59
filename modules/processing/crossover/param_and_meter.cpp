#include "modules/processing/crossover/param_and_meter.h"

#include "modules/processing/crossover/crossover.h"
#include "params/pps_creators.h"

namespace Crossover {

namespace {

// Answered only by the family's own lists, so that an object of another
// family is never taken for one.
constexpr IID IID_CrossoverParamAndMeter = {0x1D94B6E3, 0x52A8, 0x4F70, {0x8E, 0x19, 0xC3, 0x07, 0x6B, 0xA2, 0x5D, 0xF4}};

constexpr int32_t kCrossoverGroupingKind = 13;

}  // namespace

bool ParamAndMeter::Init(const NullStruct&) { return outputs_ >= kMinOutputs && outputs_ <= kMaxOutputs; }

ParamAndMeter* ParamAndMeter::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || object->QueryInterface(IID_CrossoverParamAndMeter, &found) != S_OK) return nullptr;
  return static_cast<ParamAndMeter*>(found);
}

HRESULT ParamAndMeter::InternalQueryInterface(const IID& iid, void** out) {
  if (!(iid == IID_CrossoverParamAndMeter)) return E_NOINTERFACE;
  // The family's private identity: no reference is handed out with it.
  *out = this;
  return S_OK;
}

int32_t ParamAndMeter::GetGroupingType() { return (outputs_ << 16) + kCrossoverGroupingKind; }

bool ParamAndMeter::AddBand(int32_t kind, float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity,
                            float lpfFreq, int32_t lpfType) {
  const int32_t set = GetParameterSetCount();
  // One kind per output: a further band would have no place.
  if (set >= outputs_) return false;
  Ref<IProcessingParameterSet> made;
  if (!CreateProcessingPS_CrossoverBand(kind, hpfFreq, static_cast<uint16_t>(hpfType), gain, mute, polarity, lpfFreq,
                                        static_cast<uint16_t>(lpfType), false, &made) ||
      !SetParameterSet(set, made.get())) {
    return false;
  }
  kinds_[set] = kind;
  return true;
}

int32_t ParamAndMeter::GetKind(int32_t set) const {
  if (set < 0 || set >= GetParameterSetCount()) return -1;
  return kinds_[set];
}

bool ParamAndMeter::GetBandTable(int32_t set, const SetupParamDescriptor** table, int32_t* count) const {
  return BandTableFor(GetKind(set), table, count);
}

bool CreateParamAndMeter(int32_t outputs, Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<ParamAndMeter>>(NullStruct{}, out, outputs);
}

}  // namespace Crossover
