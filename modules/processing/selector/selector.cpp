/*
 * Parses the selector's parameter text and builds its two halves: the design module GModule, which
 * owns a ParamAndMeter holding one selection set, and the DSP module QModule, which joins its
 * input terminals into per-channel selector traits. GModule::Setup parses the text, makes the set,
 * inputs x channels input terminals, one output per channel and a bulk setup action. Quantize
 * hands the set to a QModule that adopts the design module's terminals. The QModule joins on its
 * first CreateProcObjBuilder call, and only after that do selection writes through WriteTyped
 * re-point the outputs. CreateSubSelector makes a QModule that has terminals of its own and no
 * design module.
 */
#include "modules/processing/selector/selector.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/keyword_match.h"
#include "config/keyword_readers.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer.h"
#include "params/custom_param_parsers.h"
#include "params/pps_creators.h"

namespace Selector {

namespace {

// GetTypeName copies only the first word, so a module made by either keyword writes itself back as
// "SELECTOR".
constexpr const char* kKeyword = "SELECTOR\nSSELECTOR";

// The shared mono/stereo words and "Mono", which selector texts use too.
const char* const kChannelKeywords[2] = {"Monaural\nMONO\nMono", "Stereo\nSTEREO"};

bool ReadChannels(ConfigTextCursor* text, bool* stereo) {
  int32_t code = -1;
  // The list is looked up by position, so code 1 means stereo and code 0 or any other code means
  // mono.
  if (!ReadKeyword(text, &code, kChannelKeywords, 2)) return false;
  *stereo = code == 1;
  return true;
}

// The 1-based input number, as the selection parameter reads it.
bool ReadInputNumber(ConfigTextCursor* text, int32_t* index) {
  Ref<ICustomParamParser> typed;
  // The selector's custom parser supplies a list face, and the word lookup turns the written
  // 1-based number into the 0-based index; in the tests "{1}" gives 0 and "{first}" is refused.
  if (!CustomParamParserTable[kCppSelector]->GetTypedParser(kCppKindList, &typed)) return false;
  return ReadWordLookup(text, index, static_cast<ICPPList*>(typed.get()));
}

// One quoted name per input, ',' between them; an item that is not quoted
// leaves its name empty.
bool ReadNames(ConfigTextCursor* group, int32_t inputs, std::string* names) {
  for (int32_t i = 0; i < inputs; ++i) {
    ConfigTextCursor item;
    // The flag tells ReadUntil that this is the last item, so a missing ',' between items or too
    // few items fails the whole group.
    if (!group->ReadUntil(',', i + 1 == inputs, &item)) return false;
    const char* quoted = nullptr;
    int32_t length = 0;
    // An item without quotes still counts as an item but leaves names[i] empty, so "Stage",
    // Lectern, "Laptop" gives "Stage", "" and "Laptop".
    if (item.ReadQuoted(&quoted, &length)) names[i].assign(quoted, static_cast<size_t>(length));
  }
  return true;
}

}  // namespace

bool ParseSetupText(ConfigTextCursor* text, ParamSet* out) {
  // The parse fills a local record and copies it out only at the end, so a refused text leaves
  // *out unchanged.
  ParamSet parsed{};
  char opening = 0;
  char punct = 0;
  ConfigTextCursor shape;
  // Any punctuation character is accepted between the channel word and the input count; the count
  // must lie in 1 .. kMaxInputs.
  if (!text->ReadGroup(&opening, &shape) || !ReadChannels(&shape, &parsed.stereo) || !shape.ReadPunct(&punct) ||
      !ReadIntInRange(&shape, &parsed.inputs, 1, kMaxInputs)) {
    return false;
  }
  // The set holds 0 .. inputs - 1: a number past the last input selects
  // nothing that exists.
  ConfigTextCursor selection;
  // The selection is checked against the input count read from this same text, so "{M,3}:{4}" is
  // refused because index 3 is not below 3.
  if (!text->ReadPunct(&punct) || !text->ReadGroup(&opening, &selection) ||
      !ReadInputNumber(&selection, &parsed.selection) || parsed.selection < 0 ||
      parsed.selection >= parsed.inputs) {
    return false;
  }
  ConfigTextCursor names;
  // The names group is optional: if no punctuation follows, or the punctuation is not ':', the
  // parse still succeeds and every name stays empty.
  if (text->ReadPunct(&punct) && punct == ':') {
    if (!text->ReadGroup(&opening, &names) || !ReadNames(&names, parsed.inputs, parsed.names)) return false;
  }
  *out = std::move(parsed);
  return true;
}

// --- parameters ----------------------------------------------------------------

bool ParamAndMeter::Init(int32_t selection) {
  Ref<IProcessingParameterSet> set;
  // The selection set's range is 0 .. inputs_ - 1, and an input count outside 1 .. kMaxInputs
  // fails before any set is made; this is how CreateSubSelector refuses 0 inputs.
  return inputs_ >= 1 && inputs_ <= kMaxInputs &&
         CreateProcessingPS_Selector(static_cast<uint16_t>(selection), 0, static_cast<uint16_t>(inputs_ - 1), true,
                                     &set) &&
         SetParameterSet(0, set.get());
}

bool CreateParamAndMeter(bool stereo, int32_t inputs, int32_t selection, Ref<ParamAndMeter>* out) {
  // The object is constructed with stereo and inputs, and Init then receives selection.
  return CreateObject<RCObject2<ParamAndMeter, int32_t>>(selection, out, stereo, inputs);
}

// --- the design module -------------------------------------------------------------

bool GModule::Setup(ConfigTextCursor& parameterText, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet params{};
  // Each step needs the one before it: the terminal counts come from params_->GetChannelCount(),
  // so the set must exist first. A stereo text with 2 inputs gives 4 inputs and 2 outputs.
  if (!ParseSetupText(&parameterText, &params) ||
      !CreateParamAndMeter(params.stereo, params.inputs, params.selection, &params_) ||
      !CreateInputTerminals(params.inputs * params_->GetChannelCount()) ||
      !CreateOutputTerminals(params_->GetChannelCount())) {
    return false;
  }
  Ref<IAction> action;
  // The action is always built, and it is handed out only when the caller asked for it.
  if (!::CreateBulkSetupAction<GModule, ParamSet, IGUIModule>(this, this, params, &action)) return false;
  if (setupAction) *setupAction = std::move(action);
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  // Only the single SetupParamTable row, the selection "1", becomes a user-accessible parameter.
  return params_ && GetNameObject(&name) && params_->CreateUAPs(name.get(), nullptr, SetupParamTable, 1);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  return params_ && params_->FindParameter(path, SetupParamTable, 1, parser, uap);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet parsed{};
  if (!text || !params_ || !ParseSetupText(text, &parsed)) return false;
  // Only the selection row is turned into a set action. The channels and input count in the text
  // must parse, but they are not applied, so "{S,2}:{1}" is accepted on a mono 3-input module.
  return params_->CreateSetActions(SetupParamTable, 1, &parsed, out, 1);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // The output is the channel group, with the input count written by the writer, then the
  // selection value as its 1-based number inside '{' '}'. For a stereo 2-input selector at the
  // first input, the tests record "{S", 2, '{', "1" and '}'.
  return params_ && writer->PutText(8, params_->IsStereo() ? "{S" : "{M") &&
         writer->PutInt(524308, params_->GetInputCount()) && writer->PutChar('{') &&
         params_->WriteParameterValues(SetupParamTable, 1, writer) && writer->PutChar('}');
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  // The DSP module is created without terminals of its own and then adopts this module's
  // terminals, so the connections made in the design carry over.
  if (!helper || !params_ || !CreateQModule(name_.c_str(), params_.get(), &module)) return false;
  module->AdoptTerminals(this);
  return helper->AddQuantizedModule(module.get());
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, rest, setup, setupAction, out);
}

// --- the DSP module --------------------------------------------------------------

bool QModule::Init(const Setup& setup) {
  // setup.params must be non-null; the DSP module shares the design module's ParamAndMeter rather
  // than making its own.
  if (!setup.params || !QuantizeModule::Init(NullStruct{})) return false;
  params_ = setup.params;
  // The DSP module registers its writer face with the selection set, so later set writes arrive in
  // WriteTyped.
  if (!AdviseParameterSet(params_->ParameterSetAt(0), GetWriterFace())) return false;
  // A design selector returns here and takes its terminals through AdoptTerminals after creation.
  if (!setup.ownTerminals) return true;
  return CreateInputTerminals(params_->GetInputCount() * params_->GetChannelCount()) &&
         CreateOutputTerminals(params_->GetChannelCount());
}

bool QModule::ConnectTerminals() {
  // channels is 1 or 2, which matches the two slots in groups and selectors_.
  const int32_t channels = params_->GetChannelCount();
  Ref<IEnumInputTerminal> inputs;
  Ref<IEnumOutputTerminal> outputs;
  if (!EnumInputTerminals(&inputs) || !EnumOutputTerminals(&outputs) || inputs->Reset() != S_OK ||
      outputs->Reset() != S_OK) {
    return false;
  }
  // The inputs alternate between the channels: input i of channel k is
  // terminal i x channels + k.
  Ref<IInputTerminalListBuilder> groups[2];
  for (int32_t k = 0; k < channels; ++k) {
    if (!CreateInputTerminalList(&groups[k])) return false;
  }
  // The terminals are dealt out in enumeration order. For a stereo selector with 3 inputs, channel
  // 0 gets terminals 0, 2 and 4 and channel 1 gets 1, 3 and 5, so the enumerator must yield
  // exactly inputs x channels terminals.
  for (int32_t i = 0; i < params_->GetInputCount(); ++i) {
    for (int32_t k = 0; k < channels; ++k) {
      Ref<IInputTerminal> input;
      if (inputs->Next(1, &input, nullptr) != S_OK || !input || !groups[k]->Add(input.get())) return false;
    }
  }
  for (int32_t k = 0; k < channels; ++k) {
    Ref<IEnumInputTerminal> group;
    Ref<IOutputTerminalTrait> trait;
    Ref<IOutputGroupSelector> selector;
    Ref<IOutputTerminal> output;
    // Output k takes the trait built over channel k's input group, so outputs are taken in the
    // same order as the channels.
    if (!groups[k]->GetEnum(&group) || !CreateTerminalSelectorTrait(group.get(), &trait, &selector) ||
        outputs->Next(1, &output, nullptr) != S_OK || !output || !output->SetTrait(trait.get())) {
      return false;
    }
    selectors_[k] = std::move(selector);
  }
  return true;
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  // selectors_[0] is set only by a successful join, so the terminals are joined once, and a failed
  // join is tried again on the next request.
  if (!selectors_[0] && !ConnectTerminals()) return false;
  // The selector needs no DSP routine; the tests show the dummy builder reports zero for all three
  // resource figures.
  return CreateProcObjBuilder_Dummy(out);
}

bool QModule::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  int32_t index = 0;
  // The value is the 0-based index. Writes that arrive before the join find every selector null
  // and are dropped.
  if (!ReadParamWord(value, size, &index)) return false;
  // Before the join there is nothing to re-point; the join starts every
  // channel at the first input.
  for (const Ref<IOutputGroupSelector>& selector : selectors_) {
    // Every channel takes the same index, so a stereo selection moves left and right together; an
    // index past the last input leaves both outputs with no source.
    if (selector) selector->Select(index);
  }
  return true;
}

bool CreateQModule(const char* name, ParamAndMeter* params, Ref<IQuantizedModule>* out) {
  // ownTerminals is false, so the caller must give the module its terminals; Quantize does this
  // with AdoptTerminals.
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{params, false}, out, name);
}

bool CreateSubSelector(const char* name, bool stereo, int32_t inputs, Ref<IParamWriter>* writer,
                       Ref<IQuantizedModule>* module) {
  Ref<ParamAndMeter> params;
  Ref<IQuantizedModule> made;
  // The set is created with index 1 at the start, but the join still starts the outputs at the
  // first input until the first write.
  if (!writer || !module || !CreateParamAndMeter(stereo, inputs, 1, &params) ||
      !CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{params.get(), true}, &made, name)) {
    return false;
  }
  *writer = static_cast<QModule*>(made.get())->GetWriterFace();
  *module = std::move(made);
  return true;
}

}  // namespace Selector
