/*
 * Parses and writes the ROUTER's parameter text, keeps one selector parameter set per output, and
 * routes inputs to outputs without any DSP code of its own. GModule::Setup parses the text, builds
 * a ParamAndMeter with one selector set per output, and creates the terminals. Quantize then hands
 * the quantizer a QModule that shares that ParamAndMeter. Each QModule writer listens to one
 * output's set. The first CreateProcObjBuilder call joins every output terminal to a selector
 * trait, and from then on a written selection re-points that output; writes before the join are
 * dropped.
 */
#include "modules/processing/router/router.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/action_uap.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer.h"
#include "params/pps_creators.h"
#include "params/user_accessible_parameter.h"

namespace Router {

namespace {

constexpr const char* kKeyword = "ROUTER";

// Both counts must match one table entry exactly, so a plausible shape such as 4 by 12 is still
// refused.
bool IsAllowedShape(int32_t inputs, int32_t outputs) {
  for (const Shape& shape : AllowedShapes) {
    if (shape.inputs == inputs && shape.outputs == outputs) return true;
  }
  return false;
}

}  // namespace

bool ParseSetupText(ConfigTextCursor* text, ParamSet* out) {
  // Everything is parsed into this local record and copied to *out only at the end, so a refused
  // text leaves the caller's record untouched; the tests rely on this.
  ParamSet parsed{};
  char opening = 0;
  char punct = 0;
  ConfigTextCursor shape;
  int32_t inputs = 0, outputs = 0;
  // The character read into punct is never compared, which is why both "{4,4}:" and "(32, 4):"
  // parse.
  if (!text->ReadGroup(&opening, &shape) || !shape.ReadInt(&inputs) || !shape.ReadPunct(&punct) ||
      !shape.ReadInt(&outputs) || !IsAllowedShape(inputs, outputs)) {
    return false;
  }
  parsed.inputs = static_cast<uint16_t>(inputs);
  parsed.outputs = static_cast<uint16_t>(outputs);
  ConfigTextCursor selections;
  if (!text->ReadPunct(&punct) || !text->ReadGroup(&opening, &selections)) return false;
  // Each output takes one value in 0 .. inputs, with a punctuation read only between values. A
  // group with too few values fails on the missing number, and text after the closing group is
  // left unread.
  for (int32_t j = 0; j < outputs; ++j) {
    if (!ReadIntInRange(&selections, &parsed.selection[j], 0, inputs)) return false;
    if (j + 1 < outputs && !selections.ReadPunct(&punct)) return false;
  }
  *out = parsed;
  return true;
}

// --- parameters ----------------------------------------------------------------

bool ParamAndMeter::Init(const ParamSet& params) {
  for (int32_t j = 0; j < outputs_; ++j) {
    Ref<IProcessingParameterSet> set;
    // Set j belongs to output j and is created from that output's parsed selection and the input
    // count.
    if (!CreateProcessingPS_Selector(static_cast<uint16_t>(params.selection[j]), 0,
                                     static_cast<uint16_t>(inputs_), false, &set) ||
        !SetParameterSet(j, set.get())) {
      return false;
    }
  }
  return true;
}

// --- the design module -------------------------------------------------------------

bool GModule::Setup(ConfigTextCursor& parameterText, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet params{};
  // The ParamAndMeter is created before the terminals, so a shape that parsed but whose parameter
  // sets fail never gets terminals.
  if (!ParseSetupText(&parameterText, &params) ||
      !CreateObject<RCObject2<ParamAndMeter, ParamSet>>(params, &params_, params.inputs, params.outputs) ||
      !CreateInputTerminals(params.inputs) || !CreateOutputTerminals(params.outputs)) {
    return false;
  }
  Ref<IAction> action;
  if (!::CreateBulkSetupAction<GModule, ParamSet, IGUIModule>(this, this, params, &action)) return false;
  // The bulk action is still built when the caller passes no slot for it; it is then simply
  // released.
  if (setupAction) *setupAction = std::move(action);
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kKeyword, buffer, size); }

bool GModule::CreateParameters() {
  for (int32_t j = 0; j < params_->GetOutputCount(); ++j) {
    char suffix[16];
    // Output j gets the child name ">j+1", so output 0 is named ">1".
    std::snprintf(suffix, sizeof suffix, ">%d", static_cast<int>(j + 1));
    Ref<IName2> name;
    Ref<IUserAccessibleParameter> uap;
    if (!CreateChildName(suffix, &name) || !params_->ParameterSetAt(j) ||
        !params_->ParameterSetAt(j)->GetUap(0, &uap) || !uap->SetNameAndParser(name.get(), nullptr)) {
      return false;
    }
  }
  return true;
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>* uap) {
  int32_t output = 0;
  // The path is a 1-based output number no larger than the output count. "0", a number past the
  // last output, an empty or non-numeric path and an overflowing number all end here, for example
  // "2" on an 8-output router reaches set 1.
  if (!params_ || !ParseLeadingNumber(path, params_->GetOutputCount(), &output) || output < 1) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  return params_->ParameterSetAt(output - 1)->GetUap(0, uap);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet parsed{};
  // A bulk text must repeat the module's own shape; for example a {4,4} text sent to a {4,8}
  // router is refused before any action is built.
  if (!text || !params_ || !ParseSetupText(text, &parsed) || parsed.inputs != params_->GetInputCount() ||
      parsed.outputs != params_->GetOutputCount()) {
    return false;
  }
  std::vector<Ref<IAction>> actions(parsed.outputs);
  for (int32_t j = 0; j < parsed.outputs; ++j) {
    // One set-by-index action per output carries the new selection, and the macro built below runs
    // them together as one action.
    if (!CreateActionListSetByIndex(params_->ParameterSetAt(j), 0, static_cast<uint16_t>(parsed.selection[j]),
                                    &actions[j])) {
      return false;
    }
  }
  std::vector<IAction*> range;
  return MakeArrayRange(actions.data(), parsed.outputs, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // Writes the shape group and the opening of the selection group, then each selection's value
  // text; only the last selection is written with a different first argument from the others.
  if (!params_ || !writer->PutChar('{') || !writer->PutInt(8, params_->GetInputCount()) ||
      !writer->PutInt(20, params_->GetOutputCount()) || !writer->PutChar('{')) {
    return false;
  }
  std::string text;
  for (int32_t j = 0; j < params_->GetOutputCount(); ++j) {
    const bool last = j + 1 == params_->GetOutputCount();
    if (!params_->GetValueText(j, 0, &text) || !writer->PutText(last ? 4 : 8, text.c_str())) return false;
  }
  return true;
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!helper || !params_ || !CreateQModule(name_.c_str(), params_.get(), &module)) return false;
  // The DSP module takes over this module's terminals, so the selector traits set later by
  // JoinTerminals sit on the same terminals the design connects.
  module->AdoptTerminals(this);
  return helper->AddQuantizedModule(module.get());
}

// --- the DSP module --------------------------------------------------------------

bool QModule::X_IParamWriter_Selector::Write(const void* value, uint32_t size, int32_t) {
  int32_t selection = 0;
  // The set delivers the selection as a 32-bit word. Selection n selects index n - 1, so selection
  // 0 selects -1, which leaves the output without a source in the tests.
  if (!ReadParamWord(value, size, &selection)) return false;
  // Before the join there is nothing to re-point; the join starts every
  // output at input 1.
  if (IOutputGroupSelector* selector = owner->GetSelector(output)) selector->Select(selection - 1);
  return true;
}

bool QModule::Init(ParamAndMeter* params) {
  if (!params || !QuantizeModule::Init(NullStruct{})) return false;
  params_ = params;
  // All kMaxChannels writers get their owner and output index. Only as many as there are parameter
  // sets, one per output, start listening.
  for (int32_t j = 0; j < kMaxChannels; ++j) {
    writers_[j].owner = this;
    writers_[j].output = j;
  }
  for (int32_t j = 0; j < params->GetParameterSetCount(); ++j) {
    if (!writers_[j].Advise(params->ParameterSetAt(j))) return false;
  }
  return true;
}

bool QModule::JoinTerminals() {
  Ref<IEnumInputTerminal> inputs;
  Ref<IEnumOutputTerminal> outputs;
  // The output enumeration is reset so that the j-th Next call returns output j; output j's
  // selector then lands in selectors_[j], where its writer looks it up.
  if (!EnumInputTerminals(&inputs) || !EnumOutputTerminals(&outputs) || outputs->Reset() != S_OK) return false;
  for (int32_t j = 0; j < params_->GetOutputCount(); ++j) {
    Ref<IOutputTerminalTrait> trait;
    Ref<IOutputTerminal> output;
    // Each trait selects among all input terminals, and the join fails if the enumeration runs out
    // before the output count is reached.
    if (!CreateTerminalSelectorTrait(inputs.get(), &trait, &selectors_[j]) ||
        outputs->Next(1, &output, nullptr) != S_OK || !output || !output->SetTrait(trait.get())) {
      return false;
    }
  }
  return true;
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  // joined_ is set only after a successful join, so a failed join is attempted again on the next
  // request, and a successful one is never repeated.
  if (!joined_) {
    if (!JoinTerminals()) return false;
    joined_ = true;
  }
  // The dummy builder is new on each call and, in the tests, reports no DSP, delay or other
  // resources.
  return CreateProcObjBuilder_Dummy(out);
}

bool CreateQModule(const char* name, ParamAndMeter* params, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, ParamAndMeter*>>(params, out, name);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, rest, setup, setupAction, out);
}

}  // namespace Router
