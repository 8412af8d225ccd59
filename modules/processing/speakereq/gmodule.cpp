/*
 * Implements the SPEAKEREQ design module. Setup reads the statement's group into a layout index
 * and a preset text, builds the ParamAndMeter through the registry the module setup supplies,
 * creates one input and the layout's outputs, and can wrap the chosen preset in a bulk setup
 * action. Parameters() views the stored grouping info as that ParamAndMeter, so the other methods
 * rely on a completed Setup. The one user parameter is the preset list at set 0, uap 0, and
 * Quantize rebuilds the module as quantized modules by layout.
 */
#include "modules/processing/speakereq/gmodule.h"

#include "config/config_text_cursor.h"
#include "config/keyword_match.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_uap.h"
#include "control/bulk_setup_action.h"
#include "config/message_buffer.h"
#include "dspbuild/setup_text_writer.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/processing/speakereq/param_and_meter.h"
#include "modules/processing/speakereq/qmodule.h"
#include "modules/processing/speakereq/speakereq.h"
#include "modules/processing/speakereq/tables.h"
#include "params/custom_param_parsers.h"
#include "params/uap_accessors.h"

namespace SpeakerEQ {

namespace {

constexpr const char kTypeName[] = "SPEAKEREQ";
// The text writer's integer code for a value a separator follows.
constexpr int32_t kValueFlags = 8;

template <class Q, class S>
bool MakeQModule(const std::string& name, const S& setup, Ref<IQuantizedModule>* out, bool highQ) {
  // Creates Q from setup, with the name and high-Q flag as further construction arguments.
  return CreateObject<RCObject2Ex<Q, S>>(setup, out, name.c_str(), highQ);
}

}  // namespace

// For "{2Way: Cabinet A}" the word is "2Way", the punctuation ':' is read but not checked, and the
// preset is "Cabinet A". The opening character is not checked either. An unknown layout word fails
// with both outputs unwritten, and an empty preset is left to FindPreset.
bool ParseSetupText(ConfigTextCursor& text, int32_t* layout, std::string* preset) {
  char opening = 0;
  ConfigTextCursor group;
  std::string word;
  char punct = 0;
  if (!text.ReadGroup(&opening, &group) || !ReadWordString(&group, &word) || !group.ReadPunct(&punct)) return false;
  const int32_t found = FindKeyword(LayoutKeywords, kLayoutCount, word.c_str());
  if (found < 0) return false;
  group.GetTrimmedText(preset);
  *layout = found;
  return true;
}

ParamAndMeter* GModule::Parameters() const { return ParamAndMeter::From(parameters_.get()); }

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup* setup, Ref<IAction>* setupAction) {
  if (!setup || !setup->GetSpeakerEQSetup(&registry_) || !registry_) return false;
  int32_t layout = 0;
  std::string preset;
  if (!ParseSetupText(text, &layout, &preset)) return false;
  Ref<IGroupingInfo> made;
  if (!CreateParamAndMeter(layout, preset.c_str(), registry_.get(), &made)) return false;
  // The output count comes from Layouts; parameters_ is only replaced once all terminals exist, so
  // a failure leaves the old value in place.
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(Layouts[layout].outputs)) return false;
  parameters_ = std::move(made);
  ParamSet record;
  record.layout = layout;
  // The choice may have found the preset by its id; the record needs its
  // name.
  if (!Parameters()->FindPreset(preset.c_str(), &record.preset)) return false;
  // Without a place for the action, a parsed and found preset is all Setup needs.
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t layout = Parameters()->GetLayout();
  if (layout < 0 || layout >= kLayoutCount) return false;
  RCObject2WithoutDeleting<TmpMsgBufImpl> value(256);
  // The layout goes out one-based, so layout 0 is written as 1; the preset name comes from the
  // choice's own text, rendered into a 256-byte buffer.
  return writer->PutChar('{') && writer->PutInt(kValueFlags, layout + 1) &&
         WriteUapText(Parameters()->ParameterSetAt(0), 0, true, &value) && writer->PutText(0, value.GetText()) &&
         writer->PutChar('}');
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeName, buffer, size); }

bool GModule::CreateParameters() {
  Ref<ISpeakerEQParamGroup_Base> group;
  Ref<ICustomParamParser> parser;
  Ref<IUserAccessibleParameter> choice;
  Ref<IName2> name;
  // Needs Setup first: the preset group comes from the registry and the current layout, and its
  // parser and the name ">2" are set on the choice that FindParameter("2") returns.
  return GetPresetGroup(registry_.get(), Parameters()->GetLayout(), &group) && group->GetParser(&parser) &&
         FindParameter("2", nullptr, &choice) && CreateChildName(">2", &name) &&
         choice->SetNameAndParser(name.get(), parser.get());
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return parameters_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return parameters_->GetGroupingType(); }

int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char**) {
  if (channel != 0) return 0;
  if (levelPath) *levelPath = ParameterWords[0];
  return 1;
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>* uap) {
  // A null path also fails with the out-of-range error; the parser out-parameter is never filled.
  if (!path || FindKeyword(ParameterWords, kParameterWordCount, path) != kPresetParameter) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  IProcessingParameterSet* choice = Parameters()->ParameterSetAt(0);
  // A missing set 0 fails without recording a lookup error.
  return choice && choice->GetUap(0, uap);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  int32_t layout = 0;
  std::string preset;
  int32_t index = 0;
  // The preset index has to fit the 16-bit index of the list action.
  if (!text || !ParseSetupText(*text, &layout, &preset) || !Parameters()->FindPreset(preset.c_str(), &index) ||
      index > UINT16_MAX) {
    return false;
  }
  return CreateActionListSetByIndex(Parameters()->ParameterSetAt(0), 0, static_cast<uint16_t>(index), out);
}

bool GModule::UpdateAllParameters() { return Parameters()->UpdateAllParameters(); }

bool GModule::Quantize(IQuantizeHelper* helper) {
  if (!helper) return false;
  // Both bass array layouts share one path; any other layout fails.
  switch (Parameters()->GetLayout()) {
    case kSingle:
      return QuantizeSingle(helper);
    case kTwoWay:
      return QuantizeTwoWay(helper);
    case kBassArray2x:
    case kBassArray4x:
      return QuantizeBassArray(helper);
    default:
      return false;
  }
}

bool GModule::QuantizeSingle(IQuantizeHelper* helper) {
  ParamAndMeter* parameters = Parameters();
  Ref<IQuantizedModule> module;
  // One filter over set 0 with nothing to feed (null), handed over whole through HandOverTo.
  return MakeQModule<SpeakerEQ_Single::QModule>(name_, FilterQModule::Setup{parameters, parameters->ParameterSetAt(0), nullptr},
                                                &module, IsHighQ()) &&
         HandOverTo(module.get(), helper);
}

bool GModule::QuantizeTwoWay(IQuantizeHelper* helper) {
  ParamAndMeter* parameters = Parameters();
  // The filter's "B1" first feeds a free input, which stands for the two
  // crossover edges until they exist.
  Ref<IInputTerminal> free;
  Ref<IQuantizedModule> peq;
  if (!CreateInputTerminal("A1", 0, &free) || !MakeLeadingFilter(parameters->TwoWayPEQ(), free.get(), &peq)) {
    return false;
  }
  Ref<IInputTerminalListBuilder> edgeInputs;
  Ref<IEnumInputTerminal> edgeEnum;
  if (!CreateInputTerminalList(&edgeInputs) || !edgeInputs->GetEnum(&edgeEnum)) return false;
  Ref<IQuantizedModule> edges[2];
  // With name_ "EQ" the edges are named "EQ/XOVR%1" and "EQ/XOVR%2"; edge n drives output n - 1,
  // and its "A1" input joins the list the filter will feed.
  for (int32_t band = 1; band <= 2; ++band) {
    Ref<IOutputTerminal> output;
    Ref<IInputTerminal> input;
    Ref<IQuantizedModule>& edge = edges[band - 1];
    const std::string name = name_ + "/XOVR%" + static_cast<char>('0' + band);
    if (!GetOutputTerminalAt(band - 1, &output) ||
        !Crossover::CreateQM_XOver_Edge(name.c_str(), IsHighQ(), parameters->TwoWayCrossover(band), output.get(),
                                        &edge) ||
        !FindInputTerminalOf(edge.get(), "A1", &input) || !edgeInputs->Add(input.get())) {
      return false;
    }
  }
  Ref<IOutputTerminal> peqOutput;
  // Only now do the edges exist, so the filter's "B1" swaps the placeholder for both edge inputs;
  // on any failure nothing has reached the helper.
  if (!FindOutputTerminalOf(peq.get(), "B1", &peqOutput) || !peqOutput->ReplaceInput(free.get(), edgeEnum.get())) {
    return false;
  }
  return helper->AddQuantizedModule(peq.get()) && helper->AddQuantizedModule(edges[0].get()) &&
         helper->AddQuantizedModule(edges[1].get());
}

bool GModule::QuantizeBassArray(IQuantizeHelper* helper) {
  ParamAndMeter* parameters = Parameters();
  Ref<IQuantizedModule> delay;
  Ref<IInputTerminal> delayInput;
  Ref<IQuantizedModule> peq;
  // The delay is made first so its "A1" input exists for the filter to feed; it is named with
  // "/DELAY" and set up with this module's interface.
  if (!CreateObject<RCObject2Ex<SpeakerEQ_BassArray::QM_Delay, QM_Delay::Setup>>(
          QM_Delay::Setup{parameters, GetInterface()}, &delay, (name_ + "/DELAY").c_str()) ||
      !FindInputTerminalOf(delay.get(), "A1", &delayInput) ||
      !MakeLeadingFilter(parameters->BassArrayPEQ(), delayInput.get(), &peq)) {
    return false;
  }
  // As in the two-way layout, the filter goes to the helper before the module it feeds.
  return helper->AddQuantizedModule(peq.get()) && helper->AddQuantizedModule(delay.get());
}

bool GModule::MakeLeadingFilter(IProcessingParameterSet* part, IInputTerminal* feeds, Ref<IQuantizedModule>* out) {
  Ref<IQuantizedModule> peq;
  Ref<IInputTerminal> input;
  Ref<IEnumInputTerminal> inputs;
  // *out is set only after the redirect succeeds, so on failure callers keep an empty reference.
  if (!MakeQModule<FilterQModule>(name_ + "/PEQ", FilterQModule::Setup{Parameters(), part, feeds}, &peq, IsHighQ()) ||
      !FindInputTerminalOf(peq.get(), "A1", &input) || !CreateSingleInputTerminalList(input.get(), &inputs) ||
      !RedirectInput("A1", inputs.get())) {
    return false;
  }
  *out = std::move(peq);
  return true;
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace SpeakerEQ
