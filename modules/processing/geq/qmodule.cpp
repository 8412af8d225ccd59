/*
 * Stores graphic equaliser settings as they arrive and writes them to the DSP on update. One band
 * writer per band set, plus the bypass and mute writers, feed SetBand and WriteTyped, which keep
 * the values and request an update. OnUpdate writes a single gain word and a 31×4 coefficient
 * block through the two writers given by SetParamWriter. Mute takes precedence over bypass, and
 * bypass over the stored band state.
 */
#include "modules/processing/geq/qmodule.h"

#include <cstring>

#include "config/trace_log.h"
#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/filters/iir_procedure.h"
#include "modules/processing/geq/geq.h"
#include "modules/processing/geq/param_and_meter.h"

namespace GraphicEQ {

namespace {

// An on/off set hands its writers a 32-bit word, non-zero for on.
bool ReadSwitch(const void* value, uint32_t size, bool* on) {
  uint32_t word = 0;
  if (!ReadParamWord(value, size, &word)) return false;
  *on = word != 0;
  return true;
}

}  // namespace

bool QModule::X_IParamWriter_Gain::Write(const void* value, uint32_t size, int32_t) {
  // A record is the gain factor followed by four coefficients; a longer record is taken too, and
  // only its first five floats are read.
  if (!owner_ || !value || size < kBandRecordSize) return false;
  float record[5];
  std::memcpy(record, value, sizeof record);
  return owner_->SetBand(band_, record);
}

bool QModule::Init(const Setup& setup) {
  if (!QuantizeModule::Init(NullStruct{}) || !setup.bands) return false;
  bands_ = static_cast<IGroupingInfo*>(setup.bands);
  for (int32_t band = 0; band < kBandCount; ++band) {
    IProcessingParameterSet* set = setup.bands->ParameterSetAt(band);
    // The writer keeps its band index, so that SetBand knows which slot the record fills.
    bandWriters_[band].Bind(this, band);
    if (!set || !bandWriters_[band].Advise(set)) return false;
  }
  IProcessingParameterSet* bypass = setup.bands->ParameterSetAt(kBypassSet);
  IProcessingParameterSet* mute = setup.bands->ParameterSetAt(kMuteSet);
  return bypass && mute &&
         AdviseParameterSet(bypass, static_cast<ParamWriterRoot<PW_Bypass>*>(this)->GetWriterFace()) &&
         AdviseParameterSet(mute, static_cast<ParamWriterRoot<PW_Mute>*>(this)->GetWriterFace());
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return Filters::CreateProcObjBuilder(highQ_, out); }

bool QModule::SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) {
  WriteLog("GEQ::QModule::MapCoeffWriter() - '%s'\n", GetName());
  gainWriter_ = gain;
  coeffWriter_ = coefficients;
  return true;
}

bool QModule::GetBandCount(int32_t* out) {
  *out = kBandCount;
  return true;
}

bool QModule::SetBand(int32_t band, const float* record) {
  if (band < 0 || band >= kBandCount) return false;
  gainFactor_[band] = record[0];
  std::memcpy(coeff_[band], record + 1, sizeof coeff_[band]);
  // While muted, no update is requested; the kept values are written when mute is lifted, because
  // OnUpdate always writes the whole state.
  if (!muted_) RequestUpdate();
  return true;
}

bool QModule::WriteTyped(PW_Mute*, const void* value, uint32_t size, int32_t) {
  if (!ReadSwitch(value, size, &muted_)) return false;
  // Both turning mute on and turning it off need an update: on writes the zero gain, and off
  // writes the bypass or band state again.
  RequestUpdate();
  return true;
}

bool QModule::WriteTyped(PW_Bypass*, const void* value, uint32_t size, int32_t) {
  if (!ReadSwitch(value, size, &bypassed_)) return false;
  if (!muted_) RequestUpdate();
  return true;
}

bool QModule::OnUpdate() {
  // Before SetParamWriter has run, the state stays stored, and the first update after it writes
  // everything.
  if (!gainWriter_ || !coeffWriter_) return true;
  if (muted_) {
    const float silent = 0.0f;
    gainWriter_->Write(0, &silent, sizeof silent);
    return true;
  }
  if (bypassed_) {
    const float unity = 1.0f;
    const float flat[kBandCount][4] = {};
    gainWriter_->Write(0, &unity, sizeof unity);
    coeffWriter_->Write(0, flat, sizeof flat);
    return true;
  }
  // The gain word is the product of all 31 factors: 0.5 and 0.25 with the rest at 1 give 0.125,
  // and any factor still 0 makes the word 0.
  float product = 1.0f;
  for (float factor : gainFactor_) product *= factor;
  gainWriter_->Write(0, &product, sizeof product);
  coeffWriter_->Write(0, coeff_, sizeof coeff_);
  return true;
}

bool CreateQModule(const char* name, IGroupingInfo* bands, bool highQ, Ref<IQuantizedModule>* out) {
  // Fails unless bands is a list made by CreateParamAndMeter; a null name becomes "".
  ParamAndMeter* list = ParamAndMeter::From(bands);
  if (!list) return false;
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{list}, out, name ? name : "", highQ);
}

}  // namespace GraphicEQ
