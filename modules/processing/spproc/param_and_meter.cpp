#include "modules/processing/spproc/param_and_meter.h"

#include "modules/processing/crossover/tables.h"
#include "modules/processing/spproc/spproc.h"
#include "params/pps_creators.h"

namespace SpeakerEQ2 {

namespace {

// Answered only by the family's own lists, so that an object of another
// family is never taken for one.
constexpr IID IID_SpeakerEQ2ParamAndMeter = {0x0B7E52D9, 0x61C4, 0x4A8F, {0x93, 0x2E, 0x5D, 0xA1, 0x08, 0x7C, 0xF3, 0x46}};

constexpr int32_t kSpeakerProcessorGroupingType = 17;
// The edge a crossover band lacks stays at the ends of the audio range.
constexpr float kLowestFreq = 20.0f;
constexpr float kHighestFreq = 20000.0f;

}  // namespace

bool ParamAndMeter::Init(const Param& p) {
  if (!CreateParameterSets(PPSTable, kPPSCount, &p)) return false;
  // The low-pass edge takes its switch from highBypass and the high-pass
  // edge from lowBypass: the statement names each switch after the band it
  // leaves through.
  Ref<IProcessingParameterSet> high, low;
  return CreateProcessingPS_CrossoverBand(Crossover::kHighBand, p.highFreq, static_cast<uint16_t>(p.highType),
                                          p.EQGain, false, false, kHighestFreq, 0, p.lowBypass != 0, &high) &&
         SetParameterSet(kSetHighPass, high.get()) &&
         CreateProcessingPS_CrossoverBand(Crossover::kLowBand, kLowestFreq, 0, p.EQGain, false, false, p.lowFreq,
                                          static_cast<uint16_t>(p.lowType), p.highBypass != 0, &low) &&
         SetParameterSet(kSetLowPass, low.get());
}

ParamAndMeter* ParamAndMeter::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || object->QueryInterface(IID_SpeakerEQ2ParamAndMeter, &found) != S_OK) return nullptr;
  return static_cast<ParamAndMeter*>(found);
}

HRESULT ParamAndMeter::InternalQueryInterface(const IID& iid, void** out) {
  if (!(iid == IID_SpeakerEQ2ParamAndMeter)) return E_NOINTERFACE;
  // The family's private identity: no reference is handed out with it.
  *out = this;
  return S_OK;
}

int32_t ParamAndMeter::GetGroupingType() { return kSpeakerProcessorGroupingType; }

bool CreateParamAndMeter(const Param& param, Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<ParamAndMeter, Param>>(param, out);
}

}  // namespace SpeakerEQ2
