#include "modules/dynamics/ducker/ducker.h"

#include "modules/dynamics/ducker/qmodule.h"
#include "modules/dynamics/gate/tables.h"
#include "params/custom_param_parsers.h"

namespace Ducker {

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  ConfigTextCursor items;
  if (!ReadModeAndItemGroups(&text, ModeSeparator::kColon, &out->stereo, &items) ||
      !ReadListItem(&items, kCppInputLRMS, &out->inputSelector)) {
    return false;
  }
  // The word must be one of the list, yet the detector starts on the side
  // chain whichever it is.
  out->inputSelector = kSideChainSelector;
  // The separator after the selector word may be left out.
  char separator = 0;
  items.ReadPunct(&separator);
  // The ducker's detector times as the gate's.
  out->attack = Gate::kDetectorAttack;
  out->release = Gate::kDetectorRelease;
  if (!items.ReadFloat(&out->threshold)) return false;
  for (float* number : {&out->range, &out->gateAttack, &out->hold, &out->decay}) {
    if (!ReadCommaFloat(&items, number)) return false;
  }
  // The text gives milliseconds.
  out->gateAttack /= 1000.0f;
  out->hold /= 1000.0f;
  out->decay /= 1000.0f;
  return ReadTrailingOnOff(&items, &out->bypass);
}

bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  return CreateDynamicsQModuleOfForm<QM_Mono, QM_Stereo>(name, params, out);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateDynamicsModule<Family>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Ducker
