/*
 * Turns each gate parameter write into words of the 32-byte parameter area. Init joins each writer
 * face to its set. Each WriteTyped reads its value with ReadParamWord and stores it at a fixed
 * offset: hold with its bias, decay with a coefficient beside it, and release with no word at all.
 * Threshold and bypass share one word through threshold_ and bypass_, so WriteThresholdWord
 * rewrites it after either one changes. The two forms differ only in their type number.
 */
#include "modules/dynamics/gate/qmodule.h"

#include <algorithm>
#include <bit>

#include "modules/dynamics/gate/gate.h"

namespace Gate {

namespace {

constexpr int32_t kSelectorOffset = 0;
constexpr int32_t kAttackOffset = 4;
constexpr int32_t kDecayCoefficientOffset = 8;
constexpr int32_t kThresholdOffset = 12;
constexpr int32_t kRangeOffset = 16;
constexpr int32_t kGateAttackOffset = 20;
constexpr int32_t kHoldOffset = 24;
constexpr int32_t kDecayOffset = 28;

// The threshold word while bypassed.
constexpr float kBypassedThreshold = 0.0f;
// The hold routine counts in its own units: 2400 is added to the value's
// bits, not to the value.
constexpr uint32_t kHoldBias = 2400;
// The smallest decay step, 1/3840.
constexpr float kMinimumDecayStep = std::bit_cast<float>(0x39888889u);
constexpr float kDecayScale = 0.75f;

}  // namespace

// The faces are advised only once the base Init succeeds.
bool QModule::Init(const Setup& setup) {
  return DynamicsQModule::Init(setup) && AdviseFaces({
                                             {kSelectorSet, Face<PW_Selector>()},
                                             {kAttackSet, Face<PW_Attack>()},
                                             {kReleaseSet, Face<PW_Release>()},
                                             {kThresholdSet, Face<PW_GateThreshold>()},
                                             {kRangeSet, Face<PW_Range>()},
                                             {kGateAttackSet, Face<PW_GateAttack>()},
                                             {kHoldSet, Face<PW_Hold>()},
                                             {kDecaySet, Face<PW_Decay>()},
                                             {kBypassSet, Face<PW_GateBypass>()},
                                         });
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateDynamicsProcObjBuilder<Family>(out); }

bool QModule::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  uint32_t index = 0;
  return ReadParamWord(value, size, &index) && WriteAreaUint(kSelectorOffset, index);
}

bool QModule::WriteTyped(PW_Attack*, const void* value, uint32_t size, int32_t) {
  float attack = 0.0f;
  return ReadParamWord(value, size, &attack) && WriteAreaFloat(kAttackOffset, attack);
}

// Accepts and drops the value, so a release set still succeeds although there is no word to write.
bool QModule::WriteTyped(PW_Release*, const void*, uint32_t, int32_t) { return true; }

bool QModule::WriteTyped(PW_GateThreshold*, const void* value, uint32_t size, int32_t) {
  // threshold_ keeps the value even while bypassed, so a later bypass off writes it.
  return ReadParamWord(value, size, &threshold_) && WriteThresholdWord();
}

bool QModule::WriteTyped(PW_Range*, const void* value, uint32_t size, int32_t) {
  float range = 0.0f;
  return ReadParamWord(value, size, &range) && WriteAreaFloat(kRangeOffset, range);
}

bool QModule::WriteTyped(PW_GateAttack*, const void* value, uint32_t size, int32_t) {
  float attack = 0.0f;
  return ReadParamWord(value, size, &attack) && WriteAreaFloat(kGateAttackOffset, attack);
}

bool QModule::WriteTyped(PW_Hold*, const void* value, uint32_t size, int32_t) {
  uint32_t bits = 0;
  // Unsigned addition wraps, so 0xFFFFFFFF stores 2399.
  return ReadParamWord(value, size, &bits) && WriteAreaUint(kHoldOffset, bits + kHoldBias);
}

bool QModule::WriteTyped(PW_Decay*, const void* value, uint32_t size, int32_t) {
  float decay = 0.0f;
  if (!ReadParamWord(value, size, &decay)) return false;
  WriteAreaFloat(kDecayOffset, decay);
  // For example, a decay of 0.375 stores 0.375 at 28 and 1 - 0.5 = 0.5 at 8. Any decay below
  // 0.75/3840 takes the minimum step instead.
  return WriteAreaFloat(kDecayCoefficientOffset, 1.0f - std::max(decay / kDecayScale, kMinimumDecayStep));
}

bool QModule::WriteTyped(PW_GateBypass*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  // Any nonzero word turns bypass on.
  bypass_ = on != 0;
  return WriteThresholdWord();
}

bool QModule::WriteThresholdWord() {
  // A bypassed gate gets 0.0, whatever threshold_ holds.
  return WriteAreaFloat(kThresholdOffset, bypass_ ? kBypassedThreshold : threshold_);
}

// Mono and stereo pass types 50 and 51.
QM_Mono::QM_Mono(const char* name) : QModule(name, kMonoType) {}

QM_Stereo::QM_Stereo(const char* name) : QModule(name, kStereoType) {}

}  // namespace Gate
