/*
 * Wires each ducker parameter set to the writer face that stores it. Init advises the faces for
 * sets 0 to 8 only after the frame's Init succeeds. Every area face goes through WriteWord, which
 * reads the delivered value as one word and stores it unchanged at a fixed offset. The selector
 * face goes to the form's WriteSelector instead of the area.
 */
#include "modules/dynamics/ducker/qmodule.h"

#include "modules/dynamics/ducker/ducker.h"

namespace Ducker {

namespace {

// These are byte offsets in the 32-byte area. Set k, for k = 1 to 8, lands at 4 × (k − 1); for
// example hold, set 6, lands at 20.
constexpr int32_t kAttackOffset = 0;
constexpr int32_t kReleaseOffset = 4;
constexpr int32_t kThresholdOffset = 8;
constexpr int32_t kRangeOffset = 12;
constexpr int32_t kDuckerAttackOffset = 16;
constexpr int32_t kHoldOffset = 20;
constexpr int32_t kDecayOffset = 24;
constexpr int32_t kBypassOffset = 28;

}  // namespace

bool QModule::Init(const Setup& setup) {
  return DynamicsQModule::Init(setup) && AdviseFaces({
                                             {kSelectorSet, Face<PW_Selector>()},
                                             {kAttackSet, Face<PW_Attack>()},
                                             {kReleaseSet, Face<PW_Release>()},
                                             {kThresholdSet, Face<PW_DuckerThreshold>()},
                                             {kRangeSet, Face<PW_Range>()},
                                             {kDuckerAttackSet, Face<PW_DuckerAttack>()},
                                             {kHoldSet, Face<PW_Hold>()},
                                             {kDecaySet, Face<PW_Decay>()},
                                             {kBypassSet, Face<PW_DuckerBypass>()},
                                         });
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateDynamicsProcObjBuilder<Family>(out); }

// If ReadParamWord rejects the value, nothing is written and the call returns false.
bool QModule::WriteWord(int32_t offset, const void* value, uint32_t size) {
  uint32_t word = 0;
  return ReadParamWord(value, size, &word) && WriteAreaUint(offset, word);
}

// The index never reaches the area: QM_Mono turns it into side-chain routing, and QM_Stereo
// accepts it with no effect.
bool QModule::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  uint32_t index = 0;
  return ReadParamWord(value, size, &index) && WriteSelector(index);
}

bool QModule::WriteTyped(PW_Attack*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kAttackOffset, value, size);
}

bool QModule::WriteTyped(PW_Release*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kReleaseOffset, value, size);
}

bool QModule::WriteTyped(PW_DuckerThreshold*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kThresholdOffset, value, size);
}

bool QModule::WriteTyped(PW_Range*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kRangeOffset, value, size);
}

bool QModule::WriteTyped(PW_DuckerAttack*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kDuckerAttackOffset, value, size);
}

bool QModule::WriteTyped(PW_Hold*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kHoldOffset, value, size);
}

bool QModule::WriteTyped(PW_Decay*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kDecayOffset, value, size);
}

bool QModule::WriteTyped(PW_DuckerBypass*, const void* value, uint32_t size, int32_t) {
  return WriteWord(kBypassOffset, value, size);
}

// The two forms differ only in their type number (52 or 53) and in how they handle the selector.
QM_Mono::QM_Mono(const char* name) : QModule(name, kMonoType) {}

QM_Stereo::QM_Stereo(const char* name) : QModule(name, kStereoType) {}

}  // namespace Ducker
