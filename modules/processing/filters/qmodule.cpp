#include "modules/processing/filters/qmodule.h"

#include <cstring>

#include "config/trace_log.h"
#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/iir_procedure.h"
#include "modules/processing/filters/param_and_meter.h"

namespace Filters {

bool RampValue(float* current, float target) {
  // The step runs in double and is stored as float; the snap compares the
  // stored value, so a value within the bound never creeps on for ever.
  constexpr double kStep = 0.02f;
  constexpr float kSnap = 0.001f;
  const double from = *current;
  float next = static_cast<float>(from + (static_cast<double>(target) - from) * kStep);
  const float difference = next - target;
  if (difference >= -kSnap && difference <= kSnap) next = target;
  *current = next;
  return next == target;
}

bool QModule::X_IParamWriter_Band::Write(const void* value, uint32_t size, int32_t flag) {
  if (!owner_ || !value || size < kBandRecordSize) return false;
  float record[5];
  std::memcpy(record, value, sizeof record);
  return owner_->SetBandTarget(band_, record, flag != 0);
}

QModule::QModule(const char* name, bool highQ) : QuantizeModule(name), highQ_(highQ) {}

bool QModule::Init(const Setup& setup) {
  if (!QuantizeModule::Init(NullStruct{}) || !setup.bands) return false;
  const int32_t count = setup.bands->GetBandCount();
  // The module has one writer and one coefficient block per band.
  if (count < 0 || count > kMaxBands) return false;
  bands_ = static_cast<IGroupingInfo*>(setup.bands);
  bandCount_ = count;
  for (int32_t i = 0; i < count; ++i) {
    Ref<IProcessingParameterSet> set;
    if (!setup.bands->GetBand(i, &set)) return false;
    bandWriters_[i].Bind(this, i);
    if (!bandWriters_[i].Advise(set.get())) return false;
  }
  return !setup.withTerminals || (CreateInputTerminals(1) && CreateOutputTerminals(1));
}

int32_t QModule::GetType() { return QModuleTypeForBands(bandCount_); }

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  // The filter procedure has no routine for a single band; saying so here
  // names the module that stops the build.
  if (GetType() == 0) {
    WriteLog("Filter '%s' has %d band(s): a filter needs at least two bands\n", GetName(),
             static_cast<int>(bandCount_));
    return false;
  }
  return Filters::CreateProcObjBuilder(highQ_, out);
}

bool QModule::SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) {
  gainWriter_ = gain;
  coeffWriter_ = coefficients;
  return true;
}

bool QModule::GetBandCount(int32_t* out) {
  *out = bandCount_;
  return true;
}

bool QModule::SetBandTarget(int32_t band, const float* record, bool flagged) {
  if (band < 0 || band >= bandCount_) return false;
  targetGain_[band] = record[0];
  std::memcpy(targetCoeff_[band], record + 1, sizeof targetCoeff_[band]);
  rampState_ = flagged ? kFadeOut : kToTargets;
  RequestUpdate();
  return true;
}

bool QModule::OnUpdate() {
  if (rampState_ != kFadeOut && rampState_ != kToTargets) return true;
  // Without its place in the table the module keeps its targets and ramp
  // until the procedure hands it the writers.
  if (!gainWriter_ || !coeffWriter_) return false;

  const bool fading = rampState_ == kFadeOut;
  bool arrived = true;
  float product = 1.0f;
  for (int32_t band = 0; band < bandCount_; ++band) {
    arrived &= RampValue(&currentGain_[band], fading ? 0.0f : targetGain_[band]);
    product *= currentGain_[band];
    for (int32_t k = 0; k < 4; ++k) {
      arrived &= RampValue(&currentCoeff_[band][k], fading ? 0.0f : targetCoeff_[band][k]);
    }
  }
  gainWriter_->Write(0, &product, sizeof product);
  coeffWriter_->Write(0, currentCoeff_, static_cast<int32_t>(bandCount_ * sizeof currentCoeff_[0]));

  if (!arrived) return false;
  ++rampState_;
  return rampState_ >= kArrived;
}

namespace {

bool MakeQModule(const char* name, IGroupingInfo* bands, bool highQ, bool withTerminals,
                 Ref<IQuantizedModule>* out) {
  ParamAndMeter* band = ParamAndMeter::From(bands);
  if (!band) return false;
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{band, withTerminals}, out, name, highQ);
}

}  // namespace

bool CreateQModule(const char* name, IGroupingInfo* bands, bool highQ, Ref<IQuantizedModule>* out) {
  return MakeQModule(name, bands, highQ, false, out);
}

bool CreateQModuleWithTerminals(const char* name, IGroupingInfo* bands, bool highQ, Ref<IQuantizedModule>* out) {
  return MakeQModule(name, bands, highQ, true, out);
}

}  // namespace Filters
