/*
 * Builds the meter's parameter block from a ParamSet, sized by the record's channel count, plus an
 * adapter that passes allocated meter info on to that block.
 */
#include "modules/dynamics/meterhs/param_and_meter.h"

namespace MeterHS {

bool ParamAndMeter::Init(const ParamSet& record) { return CreateParameterSets(PPSTable, kParamCount, &record); }

bool CreateParamAndMeter(const ParamSet& record, Ref<ParamAndMeter>* out) {
  return CreateObject<RCObject2<ParamAndMeter, ParamSet>>(record, out, record.channel);
}

bool MeterInfoSetup::Init(ParamAndMeter* params) {
  params_ = params;
  return params_ != nullptr;
}

// The index is ignored, and Init must already have set params_.
bool MeterInfoSetup::SetMeterInfo(int32_t, IMeterInfo* info) { return params_->SetMeterInfo(info); }

bool CreateMeterInfoSetup(ParamAndMeter* params, Ref<IMeterInfoSetup>* out) {
  return CreateObject<RCObject2<MeterInfoSetup, ParamAndMeter*>>(params, out);
}

}  // namespace MeterHS
