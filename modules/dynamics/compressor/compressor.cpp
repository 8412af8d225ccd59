/*
 * Turns a compressor's setup text into a ParamSet and hands module creation and quantizing to the
 * shared dynamics frame templates, which use the Family description in the header to pick QM_Mono
 * or QM_Stereo by form.
 */
#include "modules/dynamics/compressor/compressor.h"

#include "modules/dynamics/compressor/qmodule.h"
#include "params/custom_param_parsers.h"

namespace Compressor {

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  ConfigTextCursor items;
  if (!ReadModeAndItemGroups(&text, ModeSeparator::kColon, &out->stereo, &items) ||
      !ReadListItem(&items, kCppInputLRMS, &out->inputSelector)) {
    return false;
  }
  // The four numbers come in this fixed order, and the first one that fails to read stops the
  // parse.
  for (float* number : {&out->threshold, &out->ratio, &out->attack, &out->release}) {
    if (!ReadPunctFloat(&items, number)) return false;
  }
  // The text gives milliseconds.
  out->attack /= 1000.0f;
  out->release /= 1000.0f;
  return ReadTrailingOnOff(&items, &out->bypass);
}

bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  return CreateDynamicsQModuleOfForm<QM_Mono, QM_Stereo>(name, params, out);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateDynamicsModule<Family>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Compressor
