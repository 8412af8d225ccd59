/*
 * Turns the AGC's live parameter writes into stores in the DSP module's parameter area. Init
 * registers one writer face per parameter set. Each WriteTyped reads the incoming value as one
 * word and stores it at a fixed offset. The trigger goes through WriteTrigger, which stores only
 * in the stereo form.
 */
#include "modules/dynamics/agc/qmodule.h"

#include "modules/dynamics/agc/agc.h"

namespace Agc {

namespace {

constexpr int32_t kCompThresholdOffset = 0;
constexpr int32_t kCompBypassOffset = 4;
constexpr int32_t kTriggerOffset = 8;

}  // namespace

bool QModule::Init(const Setup& setup) {
  return DynamicsQModule::Init(setup) && AdviseFaces({
                                             {kTriggerSet, Face<PW_Trigger>()},
                                             {kCompThresholdSet, Face<PW_CompThreshold>()},
                                             {kCompBypassSet, Face<PW_CompBypass>()},
                                         });
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateDynamicsProcObjBuilder<Family>(out); }

bool QModule::WriteTyped(PW_Trigger*, const void* value, uint32_t size, int32_t) {
  uint32_t index = 0;
  return ReadParamWord(value, size, &index) && WriteTrigger(index);
}

bool QModule::WriteTyped(PW_CompThreshold*, const void* value, uint32_t size, int32_t) {
  float threshold = 0.0f;
  return ReadParamWord(value, size, &threshold) && WriteAreaFloat(kCompThresholdOffset, threshold);
}

bool QModule::WriteTyped(PW_CompBypass*, const void* value, uint32_t size, int32_t) {
  // A two-byte value fails the read that follows, so nothing is stored.
  uint32_t on = 0;
  // Any nonzero value is stored as 1; the tests send 7 and read back 1.
  return ReadParamWord(value, size, &on) && WriteAreaUint(kCompBypassOffset, on != 0 ? 1 : 0);
}

QM_Mono::QM_Mono(const char* name) : QModule(name, kMonoType) {}

QM_Stereo::QM_Stereo(const char* name) : QModule(name, kStereoType) {}

bool QM_Stereo::WriteTrigger(uint32_t index) { return WriteAreaUint(kTriggerOffset, index); }

}  // namespace Agc
