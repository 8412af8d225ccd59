/*
 * Gives the PkRMS design module its quantize step. CreateQModule makes the family's DSP module,
 * adopts the design module's terminals and then adds the internal detector inputs after them.
 * Quantize feeds those inputs: in stereo from the sources of their public twins, in mono through a
 * side-chain selector. Only after that does it hand the limiter to the helper. ParseSetupText
 * reads the mode group and the values into a local record, so out changes only on success.
 */
#include "modules/dynamics/peakrmslimiter/gmodule.h"

#include "config/qex_config_interfaces.h"
#include "dspbuild/module_root.h"

namespace PeakRmsLimiter {

namespace {

// Each internal stereo input and the public input whose source it shares.
struct Twin {
  const char* input;
  const char* internal;
};
// Each internal input takes the source of the public input paired with it, so #filt_R gets
// whatever feeds A2.
constexpr Twin kStereoTwins[] = {{"A1", "#filt_L"}, {"A2", "#filt_R"}, {"A3", "#filt_sidechain"}};
constexpr const char* kMonoDetector = "#filtered";

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  ParamSet parsed;
  ConfigTextCursor items;
  if (!ReadModeAndItemGroups(&text, ModeSeparator::kColon, &parsed.stereo, &items) ||
      !ParseSetupParameters(items, SetupParamTable, kSetCount, &parsed)) {
    return false;
  }
  *out = parsed;
  return true;
}

bool CreateQModule(IModuleBase* design, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  Ref<IQuantizedModule> made;
  if (!design || !Family::CreateQModule(design->GetName(), params, &made)) return false;
  // Adopting no terminals counts as failure, so the internal inputs are never the module's only
  // inputs.
  if (made->AdoptTerminals(design) == 0) return false;
  auto* module = static_cast<QuantizeModule*>(made.get());
  if (params->IsStereo()) {
    for (const Twin& twin : kStereoTwins) {
      if (!module->AddNewInputTerminal(twin.internal)) return false;
    }
  } else if (!module->AddNewInputTerminal(kMonoDetector)) {
    return false;
  }
  *out = std::move(made);
  return true;
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> limiter;
  if (!CreateQModule(static_cast<IGUIModule*>(this), params_.get(), &limiter)) return false;
  const bool joined =
      params_->IsStereo() ? JoinStereoDetector(limiter.get()) : AddMonoSelector(limiter.get(), helper);
  return joined && helper->AddQuantizedModule(limiter.get());
}

bool GModule::JoinStereoDetector(IQuantizedModule* limiter) {
  // All sources are looked up before any connection is made, so a failed lookup leaves every
  // internal input unconnected.
  Ref<IOutputTerminal> sources[std::size(kStereoTwins)];
  for (size_t i = 0; i < std::size(kStereoTwins); ++i) {
    if (!GetInputSource(limiter, kStereoTwins[i].input, &sources[i])) return false;
  }
  for (size_t i = 0; i < std::size(kStereoTwins); ++i) {
    if (!ConnectToInput(sources[i].get(), limiter, kStereoTwins[i].internal)) return false;
  }
  return true;
}

bool GModule::AddMonoSelector(IQuantizedModule* limiter, IQuantizeHelper* helper) {
  Ref<IParamWriter> writer;
  Ref<IQuantizedModule> selector;
  if (!AddSideChainSelector(limiter, helper, &writer, "A2", &selector) ||
      !ConnectTerminals(selector.get(), "B1", limiter, kMonoDetector)) {
    return false;
  }
  // The writer is kept in the parameters so that input-selector writes can drive the selector: S
  // writes 1, and L, M and R write 0.
  params_->SetSideChainWriter(writer.get());
  return true;
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace PeakRmsLimiter
