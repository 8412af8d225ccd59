/*
 * Turns parameter values into words of a compressor's DSP area, each face reading one value and
 * storing it at a fixed offset. Threshold and ratio are also kept in members, so a bypass can
 * write 2147483648.0 and 1.0 over them and later restore the kept values. The selector reaches the
 * area only on the stereo form; the mono form sends it to its side-chain route.
 */
#include "modules/dynamics/compressor/qmodule.h"

#include "modules/dynamics/compressor/compressor.h"

namespace Compressor {

namespace {

constexpr int32_t kDerivedReleaseOffset = 0;
constexpr int32_t kThresholdOffset = 4;
constexpr int32_t kAttackOffset = 8;
constexpr int32_t kReleaseOffset = 12;
constexpr int32_t kRatioOffset = 16;
constexpr int32_t kSelectorOffset = 20;

}  // namespace

bool QModule::Init(const Setup& setup) {
  // The faces are advised only after the frame's Init succeeds; a failed base Init advises none of
  // them.
  return DynamicsQModule::Init(setup) && AdviseFaces({
                                             {kSelectorSet, Face<PW_Selector>()},
                                             {kThresholdSet, Face<PW_CompThreshold>()},
                                             {kRatioSet, Face<PW_Ratio>()},
                                             {kAttackSet, Face<PW_Attack>()},
                                             {kReleaseSet, Face<PW_Release>()},
                                             {kBypassSet, Face<PW_CompBypass>()},
                                         });
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateDynamicsProcObjBuilder<Family>(out); }

bool QModule::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  uint32_t index = 0;
  return ReadParamWord(value, size, &index) && WriteSelector(index);
}

bool QModule::WriteTyped(PW_CompThreshold*, const void* value, uint32_t size, int32_t) {
  return ReadParamWord(value, size, &threshold_) && WriteThresholdWord();
}

bool QModule::WriteTyped(PW_Ratio*, const void* value, uint32_t size, int32_t) {
  return ReadParamWord(value, size, &ratio_) && WriteRatioWord();
}

bool QModule::WriteTyped(PW_Attack*, const void* value, uint32_t size, int32_t) {
  float attack = 0.0f;
  return ReadParamWord(value, size, &attack) && WriteAreaFloat(kAttackOffset, attack);
}

bool QModule::WriteTyped(PW_Release*, const void* value, uint32_t size, int32_t) {
  float release = 0.0f;
  if (!ReadParamWord(value, size, &release)) return false;
  WriteAreaFloat(kReleaseOffset, release);
  // The derived word is 1 - (1 - release) / 0.75: a release of 0.625 gives 0.5, 1.0 gives 1.0 and
  // 0.25 gives 0.0. Only this second write decides the result.
  return WriteAreaFloat(kDerivedReleaseOffset, 1.0f - (1.0f - release) / 0.75f);
}

bool QModule::WriteTyped(PW_CompBypass*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  bypass_ = on != 0;
  // Both words are written before their results are combined, so the ratio word is still written
  // when the threshold write fails.
  const bool threshold = WriteThresholdWord();
  const bool ratio = WriteRatioWord();
  return threshold && ratio;
}

bool QModule::WriteThresholdWord() { return WriteAreaFloat(kThresholdOffset, bypass_ ? kBypassedThreshold : threshold_); }

bool QModule::WriteRatioWord() { return WriteAreaFloat(kRatioOffset, bypass_ ? 1.0f : ratio_); }

QM_Mono::QM_Mono(const char* name) : QModule(name, kMonoType) {}

bool QM_Mono::WriteSelector(uint32_t index) { return RouteSideChain(index); }

QM_Stereo::QM_Stereo(const char* name) : QModule(name, kStereoType) {}

bool QM_Stereo::WriteSelector(uint32_t index) { return WriteAreaUint(kSelectorOffset, index); }

}  // namespace Compressor
