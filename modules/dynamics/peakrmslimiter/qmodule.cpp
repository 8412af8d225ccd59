/*
 * Pushes the peak/RMS limiter's parameter changes into its DSP parameter area. Init ties each
 * parameter set to its typed writer, and each WriteTyped decodes one incoming value and writes the
 * area words it affects. The peak threshold, RMS threshold and bypass are cached on the module.
 * The threshold and soft-clip words are always recomputed from all three through
 * ComputeThresholdWords, so a change to any one of them rewrites words that depend on the others.
 * Mono and stereo modules handle the input selector differently, and Family picks between them
 * from the parameter block.
 */
#include "modules/dynamics/peakrmslimiter/qmodule.h"

#include <cmath>

#include "dspbuild/proc_table_interfaces.h"

namespace PeakRmsLimiter {

namespace {

constexpr float kFullScale = 2147483648.0f;  // 2^31
constexpr int32_t kSideChainChoice = 3;      // S: the external side-chain input

}  // namespace

ThresholdWords ComputeThresholdWords(float peakThreshold, float rmsThreshold, bool bypass) {
  ThresholdWords words{};
  words.peak = bypass ? 0.0f : (peakThreshold - 1.0f) / 20.0f;
  words.rms = bypass ? 0.0f : rmsThreshold / 20.0f;
  words.x = words.peak;
  words.y = std::pow(10.0f, words.x) * kFullScale;
  words.z = bypass ? kFullScale : std::pow(10.0f, 0.05f) * words.y;
  words.w = bypass ? kFullScale : words.z * 2.0f - words.y;
  words.slope = bypass ? 0.0f : 0.5f / (words.w - words.y);
  return words;
}

bool QModule::Init(const Setup& setup) {
  // The base setup must succeed before any face is advised, and the list order follows SetIndex.
  return DynamicsQModule::Init(setup) &&
         AdviseFaces({
             {kInputSelectorSet, ParamWriterRoot<PW_Selector>::GetWriterFace()},
             {kPkThresholdSet, ParamWriterRoot<PW_PkThreshold>::GetWriterFace()},
             {kRatioSet, ParamWriterRoot<PW_Ratio>::GetWriterFace()},
             {kPkAttackSet, ParamWriterRoot<PW_PkAttack>::GetWriterFace()},
             {kPkReleaseSet, ParamWriterRoot<PW_PkRelease>::GetWriterFace()},
             {kBypassSet, ParamWriterRoot<PW_CompBypass>::GetWriterFace()},
             {kRmsThresholdSet, ParamWriterRoot<PW_RmsThreshold>::GetWriterFace()},
             {kRmsAttackSet, ParamWriterRoot<PW_RmsAttack>::GetWriterFace()},
             {kRmsReleaseSet, ParamWriterRoot<PW_RmsRelease>::GetWriterFace()},
             {kSoftClipperSet, ParamWriterRoot<PW_Enable>::GetWriterFace()},
         });
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateDynamicsProcObjBuilder<Family>(out); }

bool QModule::WriteTyped(PW_PkThreshold*, const void* value, uint32_t size, int32_t) {
  // A value that cannot be read leaves the cache and the area untouched.
  if (!ReadParamWord(value, size, &peakThreshold_)) return false;
  // Bypassed, the new threshold waits for the bypass to go off.
  return bypass_ || RewriteThresholdWords();
}

bool QModule::WriteTyped(PW_Ratio*, const void*, uint32_t, int32_t) { return true; }

bool QModule::WriteTyped(PW_PkAttack*, const void* value, uint32_t size, int32_t) {
  float seconds = 0.0f;
  return ReadParamWord(value, size, &seconds) && WriteAreaFloat(kPkAttackWord, seconds);
}

bool QModule::WriteTyped(PW_PkRelease*, const void* value, uint32_t size, int32_t) {
  float seconds = 0.0f;
  return ReadParamWord(value, size, &seconds) && WriteAreaFloat(kPkReleaseWord, seconds);
}

bool QModule::WriteTyped(PW_CompBypass*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  // Any nonzero word counts as on. Both directions rewrite all threshold words, so turning bypass
  // off applies thresholds that arrived while it was on.
  bypass_ = on != 0;
  return RewriteThresholdWords();
}

bool QModule::WriteTyped(PW_RmsThreshold*, const void* value, uint32_t size, int32_t) {
  // This write goes out even while bypassed, but Current() then yields 0.0, so word 12 stays at
  // its bypass value.
  return ReadParamWord(value, size, &rmsThreshold_) && WriteRmsThresholdWord();
}

bool QModule::WriteTyped(PW_RmsAttack*, const void* value, uint32_t size, int32_t) {
  float seconds = 0.0f;
  return ReadParamWord(value, size, &seconds) && WriteAreaFloat(kRmsAttackWord, seconds);
}

bool QModule::WriteTyped(PW_RmsRelease*, const void* value, uint32_t size, int32_t) {
  float seconds = 0.0f;
  return ReadParamWord(value, size, &seconds) && WriteAreaFloat(kRmsReleaseWord, seconds);
}

bool QModule::WriteTyped(PW_Enable*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  // Any nonzero input is stored as exactly 1.
  return ReadParamWord(value, size, &on) && WriteAreaUint(kSoftClipperWord, on != 0 ? 1 : 0);
}

bool QModule::RewriteThresholdWords() {
  // All three writers are called before their results are combined, so a failure in one does not
  // stop the others from being attempted.
  const bool peak = WritePeakThresholdWord();
  const bool rms = WriteRmsThresholdWord();
  const bool softClip = WriteSoftClipWords();
  return peak && rms && softClip;
}

bool QModule::WritePeakThresholdWord() { return WriteAreaFloat(kPeakThresholdWord, Current().peak); }

bool QModule::WriteRmsThresholdWord() { return WriteAreaFloat(kRmsThresholdWord, Current().rms); }

bool QModule::WriteSoftClipWords() {
  const ThresholdWords words = Current();
  // The chain stops at the first failed write, leaving later soft-clip words unchanged.
  return WriteAreaFloat(kSoftClipXWord, words.x) && WriteAreaFloat(kSoftClipYWord, words.y) &&
         WriteAreaFloat(kSoftClipZWord, words.z) && WriteAreaFloat(kSoftClipWWord, words.w) &&
         WriteAreaFloat(kSoftClipSlopeWord, words.slope);
}

bool QM_Mono::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  int32_t choice = 0;
  if (!ReadParamWord(value, size, &choice)) return false;
  // The selector passes its "A2" (the side chain) for S, its "A1" (the
  // signal) for L, R and M.
  const uint32_t input = choice >= kSideChainChoice ? 1 : 0;
  IParamWriter* sideChain = Params()->SideChainWriter();
  // The choice is still accepted when there is no side-chain writer, and the result of the write
  // is not checked.
  if (sideChain) sideChain->Write(&input, sizeof input, 0);
  return true;
}

bool QM_Stereo::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  int32_t choice = 0;
  // The raw choice, 0 to 3, is stored in word 48 without any mapping.
  return ReadParamWord(value, size, &choice) && WriteAreaWord(kInputSelectorWord, &choice);
}

bool Family::CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  // With no parameter block there is nothing to choose the mono or stereo type from.
  if (!params) return false;
  return params->IsStereo() ? CreateDynamicsQModule<QM_Stereo>(name, params, out)
                            : CreateDynamicsQModule<QM_Mono>(name, params, out);
}

bool Family::SoftClipperOn(IProcTableWriter* area) {
  const uint32_t on = 1;
  // This succeeds only when all four bytes of word 44 were written.
  return area->Write(kSoftClipperWord, &on, sizeof on) == sizeof on;
}

}  // namespace PeakRmsLimiter
