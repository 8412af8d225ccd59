/*
 * Parses the AGC setup text, creates the mono or stereo DSP module and passes each form's block to
 * the dynamics frame. At quantize, the DSP module takes over the design module's terminals. Each
 * signal input that has a source then gets a new filter, fed from that source and driving the
 * paired detector input. Each filter is registered with the helper before the DSP module.
 */
#include "modules/dynamics/agc/agc.h"

#include <string>

#include "config/qex_config_interfaces.h"
#include "dspbuild/module_root.h"
#include "modules/dynamics/agc/qmodule.h"
#include "modules/dynamics/frame/pre_filter.h"
#include "modules/processing/filters/param_and_meter.h"
#include "params/custom_param_parsers.h"

namespace Agc {

namespace {

// Puts a pre-filter between the source of channel's signal input and its
// detector input; a signal input without a source leaves the detector
// input unfed.
bool AddPreFilter(IQuantizedModule* module, const PreFilterChannel& channel, bool highQ, IQuantizeHelper* helper) {
  Ref<IOutputTerminal> source;
  // A failed lookup fails quantize. An unconnected input yields a null source and is skipped with
  // success, so its detector stays unfed.
  if (!GetInputSource(module, channel.signal, &source)) return false;
  if (!source) return true;
  const std::string name = std::string(module->GetName()) + channel.suffix;
  Ref<IGroupingInfo> grouping;
  Ref<IQuantizedModule> filter;
  // The filter is fed from the same source, which still feeds the signal input; any failed step in
  // this chain fails quantize.
  if (!CreatePreFilter(name.c_str(), 1, PreFilterBands, highQ, &grouping, &filter) ||
      !ConnectToInput(source.get(), filter.get(), "A1") ||
      !ConnectTerminals(filter.get(), "B1", module, channel.detector) || !helper->AddQuantizedModule(filter.get())) {
    return false;
  }
  // The bands' values go out with the next update.
  return Filters::ParamAndMeter::From(grouping.get())->UpdateAllParameters();
}

}  // namespace

// Clears *out first, so a text without bypass items leaves both bypasses at zero.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  ConfigTextCursor items;
  char separator = 0;
  // The trigger is an index into the L/R/M list, with L, R and M giving 0, 1 and 2 in the tests.
  // After it, any punctuation mark is taken as the separator; it is read but never compared.
  if (!ReadModeAndItemGroups(&text, ModeSeparator::kColon, &out->stereo, &items) ||
      !ReadListItem(&items, kCppInputLRM, &out->trigger) || !items.ReadPunct(&separator)) {
    return false;
  }
  out->lvlDetAttack = kLvlDetAttack;
  out->lvlDetRelease = kLvlDetRelease;
  if (!items.ReadFloat(&out->compThreshold)) return false;
  for (float* number : {&out->gateThreshold, &out->gateAttack, &out->gateDecay}) {
    if (!ReadPunctFloat(&items, number)) return false;
  }
  // The text gives milliseconds.
  out->gateAttack /= 1000.0f;
  // So 10 and 50 become 0.01 and 0.05 seconds.
  out->gateDecay /= 1000.0f;
  // The two bypass items come together or not at all.
  bool compGiven = false;
  bool gateGiven = false;
  // compGiven is false when no bypass item follows, which also lets trailing text such as "50
  // junk" through. The gate bypass is then never read and stays zero.
  if (!ReadTrailingOnOff(&items, &out->compBypass, &compGiven)) return false;
  // With ", ON" alone the second read fails or finds nothing, so the whole text is refused.
  return !compGiven || (ReadTrailingOnOff(&items, &out->gateBypass, &gateGiven) && gateGiven);
}

bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  if (!params) return false;
  return params->IsStereo() ? CreateDynamicsQModule<QM_Stereo>(name, params, out)
                            : CreateDynamicsQModule<QM_Mono>(name, params, out);
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), params_.get(), &module)) return false;
  module->AdoptTerminals(static_cast<IGUIModule*>(this));
  using Channels = std::span<const PreFilterChannel>;
  // Mono has one channel (A1 into A2), stereo two (A1 into A3, A2 into A4).
  const Channels channels = params_->IsStereo() ? Channels(StereoPreFilters) : Channels(MonoPreFilters);
  for (const PreFilterChannel& channel : channels) {
    if (!AddPreFilter(module.get(), channel, IsHighQ(), helper)) return false;
  }
  return helper->AddQuantizedModule(module.get());
}

bool AllocateMono(const ProcedureVariant& variant, std::span<const Ref<IQuantizedModule>> members,
                  IProcTableAllocator* table, IWorkMemoryAllocator* work) {
  return AllocateDynamicsBlock(members, variant.capacity, variant.routine, kMonoBlock, table, work);
}

bool AllocateStereo(const ProcedureVariant& variant, std::span<const Ref<IQuantizedModule>> members,
                    IProcTableAllocator* table, IWorkMemoryAllocator* work) {
  return AllocateDynamicsBlock(members, variant.capacity, variant.routine, kStereoBlock, table, work);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Agc
