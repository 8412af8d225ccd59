/*
 * Turns writes to the signal generator's parameter sets into the blocks its DSP routines read,
 * with one module for each kind: sine, noise and sweep. Init binds the design module's sets, by
 * index, to the module's writer faces, so each incoming value reaches the matching WriteTyped
 * overload. Those overloads decode the bytes into the stored type or the block and, where the
 * routine reads the result, call RequestUpdate. OnUpdate then copies the values through the
 * writers kept by SetParamWriter, and writes nothing while none has been handed over. The creators
 * at the end build each kind as a reference-counted object around the parameter object.
 */
#include "modules/processing/siggen/qmodule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/siggen/siggen_procedure.h"

namespace SignalGenerator {

namespace {

// 2 pi / 48000, as the single-precision value the oscillator has always
// been tuned with.
constexpr float kRadiansPerHz = 0.00013089970161672682f;
// 1 + 2^-23: without it rounding lets the oscillator's amplitude decay.
constexpr long double kTermEnlargement = 1.0L + 0x1p-23L;

// The first 32-bit word of a value; a shorter one (a list index, a switch
// byte) is widened. Nothing to read: false.
bool FirstWord(const void* value, uint32_t size, uint32_t* word) {
  // A null or empty value is refused before memcpy reads it. Callers pass the false on, so the
  // handler leaves its field alone and requests no update.
  if (!value || size == 0) return false;
  uint32_t w = 0;
  // Copies at most four bytes into a zeroed word, so bytes past the first word are ignored. A
  // two-byte list index 5 reads back as 5, as the tests check.
  std::memcpy(&w, value, std::min<uint32_t>(size, sizeof w));
  *word = w;
  return true;
}

// Sets or clears only the given bit and keeps the others. With flags 2 (repeat), turning trigger
// on gives 3.
void SetFlag(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? (*flags | bit) : (*flags & ~bit); }

}  // namespace

void SineTerms(float frequency, float* cosine, float* sine) {
  // The phase step per sample. For 1000 Hz it is about 0.1309 rad, which gives a cosine of
  // 0.991445 and a sine of 0.130526.
  const float x = frequency * kRadiansPerHz;
  // The cosine, the sine and the enlargement are computed in long double and rounded to float
  // once, so the 2^-23 is not lost in float rounding. At 0 Hz the cosine comes out one unit above
  // 1.
  const long double wide = x;
  *cosine = static_cast<float>(std::cos(wide) * kTermEnlargement);
  *sine = static_cast<float>(std::sin(wide) * kTermEnlargement);
}

// --- common part -----------------------------------------------------------------

bool QModule_Base::InitWith(ParamAndMeter_Base* params) {
  // The base is initialised first. A null parameter object fails here, before any set is advised,
  // and params_ is set only when both checks pass.
  if (!QuantizeModule::Init(NullStruct{}) || !params) return false;
  params_ = params;
  return true;
}

// The second writer is dropped; the sine and the sweep write only through the chunk writer.
bool QModule_Base::SetParamWriter(IProcTableWriter* params, IProcTableWriter*) {
  paramWriter_ = params;
  return true;
}

// --- sine ------------------------------------------------------------------------

bool QModule_Sin::Init(ParamAndMeter_Base* const& params) {
  // The indices must follow the class's set order: 0 type, 1 frequency, 2 gain. Because && stops
  // at the first failure, params is dereferenced only after InitWith has refused null.
  return InitWith(params) &&
         AdviseParameterSet(params->ParameterSetAt(0), ParamWriterRoot<PW_Selector>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(1), ParamWriterRoot<PW_Freq>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(2), ParamWriterRoot<PW_Gain>::GetWriterFace());
}

int32_t QModule_Sin::GetType() { return kSineModuleType; }

bool QModule_Sin::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateProcObjBuilder_Sin(out); }

bool QModule_Sin::OnUpdate() {
  // Writes the whole 12-byte block at offset 0. With no writer yet, nothing is written, and the
  // values stay in block_ for a later update.
  if (paramWriter_) paramWriter_->Write(0, &block_, sizeof block_);
  return true;
}

bool QModule_Sin::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  return FirstWord(value, size, &type_);
}

bool QModule_Sin::WriteTyped(PW_Freq*, const void* value, uint32_t size, int32_t) {
  // The frequency itself is not kept; only its cosine and sine terms enter the block. A gain write
  // later leaves those terms unchanged.
  float frequency = 0.0f;
  if (!ReadParamWord(value, size, &frequency)) return false;
  SineTerms(frequency, &block_.cosine, &block_.sine);
  RequestUpdate();
  return true;
}

bool QModule_Sin::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  // The gain goes straight into the block. A refused value requests no update.
  if (!ReadParamWord(value, size, &block_.gain)) return false;
  RequestUpdate();
  return true;
}

// --- noise -----------------------------------------------------------------------

bool QModule_Noise::Init(ParamAndMeter_Base* const& params) {
  return InitWith(params) &&
         AdviseParameterSet(params->ParameterSetAt(0), ParamWriterRoot<PW_Selector>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(1), ParamWriterRoot<PW_Gain>::GetWriterFace());
}

int32_t QModule_Noise::GetType() { return kNoiseModuleType; }

bool QModule_Noise::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateProcObjBuilder_Noise(out); }

bool QModule_Noise::SetParamWriter(IProcTableWriter* params, IProcTableWriter* routine) {
  paramWriter_ = params;
  // The routine writer is kept apart from the chunk writer because OnUpdate sends the routine word
  // and the gain to different places.
  routineWriter_ = routine;
  return true;
}

uint32_t QModule_Noise::Routine() const {
  // Any stored type other than kTypeWhiteNoise selects the pink routine.
  return type_ == static_cast<uint32_t>(kTypeWhiteNoise) ? kWhiteNoiseRoutine : kPinkNoiseRoutine;
}

bool QModule_Noise::OnUpdate() {
  // Both words go out on every update, so a type change rewrites the gain and a gain change
  // rewrites the routine. Either writer may be missing.
  const uint32_t routine = Routine();
  if (routineWriter_) routineWriter_->Write(0, &routine, sizeof routine);
  if (paramWriter_) paramWriter_->Write(0, &gain_, sizeof gain_);
  return true;
}

bool QModule_Noise::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  // Unlike the sine, a noise type write queues an update, because the type selects the routine
  // word.
  if (!FirstWord(value, size, &type_)) return false;
  RequestUpdate();
  return true;
}

bool QModule_Noise::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  if (!ReadParamWord(value, size, &gain_)) return false;
  RequestUpdate();
  return true;
}

// --- sweep -----------------------------------------------------------------------

bool QModule_Sweep::Init(ParamAndMeter_Base* const& params) {
  return InitWith(params) &&
         AdviseParameterSet(params->ParameterSetAt(0), ParamWriterRoot<PW_Selector>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(1), ParamWriterRoot<PW_Gain>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(2), ParamWriterRoot<PW_Fast>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(3), ParamWriterRoot<PW_Repeat>::GetWriterFace()) &&
         AdviseParameterSet(params->ParameterSetAt(4), ParamWriterRoot<PW_Trigger>::GetWriterFace());
}

int32_t QModule_Sweep::GetType() { return kSweepModuleType; }

bool QModule_Sweep::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateProcObjBuilder_Sweep(out); }

bool QModule_Sweep::OnUpdate() {
  // All five words are sent even when only the gain changed. The step factor therefore stays
  // kSweepStepInitial in what is written until the fast switch is first written.
  if (paramWriter_) paramWriter_->WriteForced(0, &block_, sizeof block_);
  return true;
}

bool QModule_Sweep::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  // The sweep only stores its type; nothing in the block depends on it.
  return FirstWord(value, size, &type_);
}

bool QModule_Sweep::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  if (!ReadParamWord(value, size, &block_.gain)) return false;
  RequestUpdate();
  return true;
}

bool QModule_Sweep::WriteTyped(PW_Fast*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!FirstWord(value, size, &on)) return false;
  // Any nonzero word counts as on: 7 gives the fast step, and 0 gives the slow step.
  block_.stepFactor = on != 0 ? kSweepStepFast : kSweepStepSlow;
  RequestUpdate();
  return true;
}

bool QModule_Sweep::WriteTyped(PW_Repeat*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!FirstWord(value, size, &on)) return false;
  // Repeat and trigger are separate bits of one word, so writing one keeps the other. Repeat on
  // with trigger on gives 3.
  SetFlag(&block_.flags, kSweepRepeat, on != 0);
  RequestUpdate();
  return true;
}

bool QModule_Sweep::WriteTyped(PW_Trigger*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!FirstWord(value, size, &on)) return false;
  SetFlag(&block_.flags, kSweepTrigger, on != 0);
  RequestUpdate();
  return true;
}

// --- creators --------------------------------------------------------------------

namespace {

template <class Q>
bool CreateQModuleOf(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out) {
  // A null name is passed on as an empty string.
  return CreateObject<RCObject2Ex<Q, ParamAndMeter_Base*>>(params, out, name ? name : "");
}

}  // namespace

bool CreateQModule_Sin(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out) {
  return CreateQModuleOf<QModule_Sin>(name, params, out);
}

bool CreateQModule_Noise(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out) {
  return CreateQModuleOf<QModule_Noise>(name, params, out);
}

bool CreateQModule_Sweep(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out) {
  return CreateQModuleOf<QModule_Sweep>(name, params, out);
}

}  // namespace SignalGenerator
