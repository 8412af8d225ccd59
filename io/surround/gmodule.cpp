/*
 * Implements the surround decoder's I/O module, which has eight input channels and no outputs.
 * CreateSurroundModule builds it and Initialize parses the statement, reads the labels, binds to
 * the card in the given slot and builds eight control sets plus an X-curve list. CreateParameters
 * then names every parameter and the card, and naming the card makes its event generators.
 * AfterQuantize depends on that: it puts one command writer on each commanded set and hangs
 * bridges onto the "Format", "RoomType" and "X-Curve" generators. WriteSetup and WriteParameters
 * write the statement back in SurroundSetupTable order.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "config/keyword_match.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"
#include "control/action_interfaces.h"
#include "control/action_macro.h"
#include "control/action_uap.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/setup_text_writer.h"
#include "io/card_event_generator.h"
#include "io/inout_common/extern_holder_bridge.h"
#include "io/io_card.h"
#include "io/surround/surround.h"
#include "params/custom_param_parsers.h"
#include "params/pps_creators.h"
#include "params/uap_accessors.h"

namespace Surround {

namespace {

// The type name used when the factory passes none; CreateSurroundModule always passes an empty
// one, so Initialize falls back to this.
constexpr const char* kKeyword = "SURROUND";

// Eight inputs, nothing else; the module checks its counts itself.
//
//                                          (slot, n)  inputs     outputs  field mask  max inputs  max outputs
const InOutCommon::FamilyShape kShape = {false,     kChannels, 0,       kFieldMask, kChannels,  0};

// The list ranges of the control sets.
constexpr uint16_t kLastInputSelection = 3;
// Format and room type take whatever 16-bit value the card reports, so their lists span the whole
// uint16_t range.
constexpr uint16_t kLastStatus = 65535;
constexpr uint16_t kLastPlaybackSource = 3;
constexpr uint16_t kLastPlaybackChannel = 7;
constexpr uint16_t kLastXCurve = 2;

// A name of two renderings: the module's ("Surr1>14") and the label's
// ("\"Main\">14"), the latter hidden for internal labels.
bool MakeModuleAndLabelName(const std::string& moduleText, const std::string& labelText, const char* label,
                            Ref<IName2>* out) {
  // The flag of each entry is the condition CreateConditionalName gets for that rendering; the
  // module's rendering always has true.
  const Name::SourceEntry entries[] = {{moduleText.c_str(), true}, {labelText.c_str(), IsInternalName(label)}};
  return CreateConditionalName(entries, entries + 2, out);
}

// The row of SurroundParameterNames a whole name stands for, or -1.
int32_t FindParameterName(const char* name) {
  // A null name is looked up as an empty string, and each row is matched through its aliases text.
  return LookupKeyword(SurroundParameterNames, kParameterNameCount, name ? name : "", true,
                       [](const ParameterName& row) { return row.aliases; });
}

}  // namespace

bool ParseSetupText(ConfigTextCursor* text, ParamSetEx* out) {
  char opening = 0;
  ConfigTextCursor slotGroup;
  int32_t slot = 0;
  // Whatever follows the slot number inside its group is not looked at.
  if (!text->ReadGroup(&opening, &slotGroup) || !ReadIntInRange(&slotGroup, &slot, 1, 8)) return false;
  // The slot is read as 1-8 and kept zero-based, so slot 2 in the statement is stored as 1.
  out->io.slot = slot - 1;
  // The counts are fixed whatever the statement holds: eight inputs and no outputs.
  out->io.inputs = kChannels;
  out->io.outputs = 0;
  char punct = 0;
  // The result is ignored, so the character between the two groups may be absent.
  text->ReadPunct(&punct);
  // Every channel gets the same mask of level, mute and polarity fields.
  for (int32_t i = 0; i < kChannels; ++i) out->io.in[i].fieldMask = kFieldMask;
  ConfigTextCursor values;
  // The value group is read row by row through the 18-row SurroundSetupTable.
  return text->ReadGroup(&opening, &values) && ParseSetupParameters(values, SurroundSetupTable, kSetupEntryCount, out);
}

// A null type name is kept as empty.
GModule::GModule(const char* name, int32_t moduleNumber, const char* typeName)
    : InOutCommon::GModule(name, moduleNumber, kShape), typeName_(typeName ? typeName : "") {}

// This takes the command writers off their sets so no set keeps advising a writer of a gone
// module.
GModule::~GModule() { DetachWriters(); }

// --- initialisation ----------------------------------------------------------

bool GModule::Initialize(const SetupParam& param) {
  if (!CreateTerminalLists()) return false;
  ParamSetEx record{};
  // A statement without the text after the name fails before anything is bound.
  if (!param.rest || !ParseSetupText(param.rest, &record)) return false;
  if (typeName_.empty()) typeName_ = kKeyword;
  ConfigTextCursor emptyBody;
  // A missing body is read as an empty cursor.
  if (!ReadChannelLabels(param.body ? param.body : &emptyBody, kChannels)) return false;
  if (!BindToCard(record.io, param.setup)) return false;
  // The card's audio face went to the channels; the module itself sends the
  // decoder's commands and listens to its generators.
  if (!param.setup->GetCardInSlot(record.io.slot, &card_) || !card_) {
    // The slot is logged one-based, as written in the statement.
    WriteLog("Corresponding IO card doesn't exist(slot no. %d)\n", record.io.slot + 1);
    return false;
  }
  if (!CreateControlSets(record)) return false;
  Ref<IAction> action;
  // The action holds the whole parsed record, and it is handed out only if attaching to the
  // configuration also succeeds.
  if (!::CreateBulkSetupAction<GModule, ParamSetEx, IGUIModule>(static_cast<IGUIModule*>(this), this, record,
                                                                 &action) ||
      !AttachToConfiguration(param.setup, param.mapper)) {
    return false;
  }
  // Callers that pass no slot for the action simply let it go.
  if (param.setupAction) *param.setupAction = std::move(action);
  return true;
}

bool GModule::CreateControlSets(const ParamSetEx& record) {
  // Each record value becomes the uint16_t index the creators take.
  const auto index = [](int32_t value) { return static_cast<uint16_t>(value); };
  // The chain stops at the first failure, so later controls stay null, and GetControlSet returns
  // null for them.
  return CreateProcessingPS_Selector(index(record.inputSelection), 0, kLastInputSelection, false,
                                     &controls_[kInputSelection]) &&
         // The card reports these two; what the statement gave is not used.
         CreateProcessingPS_Selector(0, 0, kLastStatus, false, &controls_[kInputFormat]) &&
         CreateProcessingPS_Selector(0, 0, kLastStatus, false, &controls_[kRoomType]) &&
         CreateProcessingPS_OnOff(record.sysTuneOn != 0, &controls_[kSysTuneMode]) &&
         CreateProcessingPS_Selector(index(record.playbackSource), 0, kLastPlaybackSource, false,
                                     &controls_[kPlaybackSource]) &&
         CreateProcessingPS_Selector(index(record.playbackChannel), 0, kLastPlaybackChannel, false,
                                     &controls_[kPlaybackChannel]) &&
         CreateProcessingPS_OnOff(record.mute != 0, &controls_[kSysTuneMute]) &&
         CreateProcessingPS_Selector(index(record.xCurve), 0, kLastXCurve, false, &controls_[kXCurve]) &&
         // Every report counts, also one that repeats the value: it is the
         // card saying so.
         CreateUapList(index(record.xCurve), 0, kLastXCurve, kUapCreateNotifyEveryWrite, &xCurveListener_);
}

// --- channels -------------------------------------------------------------

bool GModule::SetInputChannel(int32_t index, InputCardParamAndMeter* channel) {
  // The bound is kMaxChannels, not kChannels, so slots past the eighth are accepted.
  if (index < 0 || index >= InOutCommon::kMaxChannels) return false;
  channels_[index] = channel;
  return true;
}

InputCardParamAndMeter* GModule::GetInputChannel(int32_t index) {
  if (index < 0 || index >= InOutCommon::kMaxChannels) return nullptr;
  return channels_[index].get();
}

InOutCommon::ChannelNameTable GModule::GetChannelNameTable() {
  // The input count is clamped to 0-8, so a count of 10 yields eight names and -1 yields none.
  const int32_t inputs = std::min(GetInputCount(), kChannels);
  return {InOutCommon::InputChannelNames, InOutCommon::InputChannelNames + std::max(inputs, 0)};
}

int32_t GModule::GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) {
  // Only the input direction has descriptors; outputs get zero.
  if (direction != kInputDirection) return 0;
  *table = InOutCommon::InputChannelDescriptors;
  return InOutCommon::kInputDescriptorCount;
}

// The channels are not registered under their labels: the first label
// names the module.
bool GModule::RegisterChannelShortcuts(IModuleSetup*) {
  // The label of channel 0 becomes the module's label.
  SetLabel(GetChannelLabel(0));
  return true;
}

IProcessingParameterSet* GModule::GetControlSet(Control control) const {
  if (control < 0 || control >= kControlCount) return nullptr;
  return controls_[control].get();
}

IUserAccessibleParameter* GModule::TargetOf(int32_t target, int32_t channel) const {
  IProcessingParameterSet* set = nullptr;
  if (target == kTargetLevel) {
    // The cast is needed because GetInputChannel is not const.
    InputCardParamAndMeter* in = const_cast<GModule*>(this)->GetInputChannel(channel);
    set = in ? in->ParameterSetAt(kInputLevelSet) : nullptr;
  } else {
    // Any other target is taken as a Control, and an out-of-range one yields null through
    // GetControlSet.
    set = GetControlSet(static_cast<Control>(target));
  }
  Ref<IUserAccessibleParameter> uap;
  if (!set || !set->GetUap(0, &uap)) return nullptr;
  return uap.get();  // its set keeps it
}

// --- names ------------------------------------------------------------------

bool GModule::CreateParameters() {
  // Both renderings are built from the first channel label; quoting Main gives "\"Main\"".
  const char* label = GetChannelLabel(0);
  const std::string quoted = std::string(1, '"') + label + '"';
  for (int32_t k = 0; k < kSetupEntryCount; ++k) {
    const SetupParamDescriptor& entry = SurroundSetupTable[k];
    // Fixed-value rows have no parameter to name.
    if (entry.setIndex == kSetNoParameter) continue;
    char form[50];
    if (CopyFirstKeyword(entry.keyword, form, sizeof form) < 0) return false;
    Ref<IName2> name;
    if (!MakeModuleAndLabelName(name_ + ">" + form, quoted + ">" + form, label, &name)) return false;
    // For level rows 3-10 this gives channels 0-7, and TargetOf ignores the channel for every
    // other row.
    IUserAccessibleParameter* target = TargetOf(entry.setIndex, k - kFirstLevelEntry);
    if (!target || !target->SetNameAndParser(name.get(), entry.parser)) return false;
    // The X-curve list that follows the card's reports gets the same name and parser as the
    // X-curve control.
    if (entry.setIndex == kXCurve && !xCurveListener_->SetNameAndParser(name.get(), entry.parser)) return false;
  }
  // Naming the card makes its generators.
  Ref<IName2> cardName;
  // This fails when no card is bound.
  return MakeModuleAndLabelName(name_, label, label, &cardName) && card_ && card_->SetName(cardName.get());
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>* uap) {
  const int32_t row = FindParameterName(path);
  if (row < 0) {
    // An unknown name leaves kLookupOutOfRange as the last lookup error.
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  const ParameterName& entry = SurroundParameterNames[row];
  IUserAccessibleParameter* target = TargetOf(entry.target, entry.channel);
  Ref<IUnknown> typed;
  // The parameter is handed out only through the interface its row's kind asks for.
  if (!target || FAILED(target->GetTypedInterface(entry.kind, &typed)) || !typed) return false;
  *uap = static_cast<IUserAccessibleParameter*>(typed.get());
  return true;
}

// --- setup actions ---------------------------------------------------------------

bool GModule::CreateSetupActions(const ParamSetEx& record, Ref<IAction>* out) {
  // Slot 0 holds the input selection and slots 1-8 hold the eight channel levels.
  Ref<IAction> actions[1 + kChannels];
  if (!CreateActionListSetByIndex(GetControlSet(kInputSelection), 0, static_cast<uint16_t>(record.inputSelection),
                                  &actions[0])) {
    return false;
  }
  for (int32_t i = 0; i < kChannels; ++i) {
    InputCardParamAndMeter* channel = GetInputChannel(i);
    if (!channel ||
        !CreateActionAbsByIndex(channel->ParameterSetAt(kInputLevelSet), 0, record.io.in[i].level, &actions[1 + i])) {
      return false;
    }
  }
  std::vector<IAction*> range;
  // The nine actions are merged into one, which fails if any slot was left empty.
  return MakeArrayRange(actions, 1 + kChannels, &range) && CreateMergedSetupAction(range, out);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSetEx record{};
  // A null cursor fails before parsing.
  return text && ParseSetupText(text, &record) && CreateSetupActions(record, out);
}

bool GModule::ApplySetupRecord(const ParamSetEx& record) {
  Ref<IAction> action;
  Ref<IPUIValue> value;
  if (!CreateSetupActions(record, &action) || !CreatePUIValue(1, 0, nullptr, 0, &value)) return false;
  // The merged action runs at once with the value made just above.
  return action->Perform(value.get(), 0);
}

bool GModule::UpdateAllParameters() {
  // The base refresh runs first; its result is returned even if no set is refreshed here.
  const bool result = InOutCommon::GModule::UpdateAllParameters();
  // The card's states are its own to report.
  for (Control control : {kInputSelection, kSysTuneMode, kPlaybackSource, kPlaybackChannel, kSysTuneMute, kXCurve}) {
    // Format and room type are left out of this list; a missing set is skipped.
    if (IProcessingParameterSet* set = GetControlSet(control)) {
      set->QueueUpdate();
      set->NotifyAllChanged();
    }
  }
  return result;
}

// --- write-back ----------------------------------------------------------------

bool GModule::WriteSetup(ISetupTextWriter* writer) {
  // This writes the name, the tagged first label, an opening parenthesis and the module id, in
  // that order.
  if (!writer->PutText(2, name_.c_str()) || !writer->PutTaggedText(4, GetChannelLabel(0)) ||
      !writer->PutChar('(') || !writer->PutInt('A', GetModuleId())) {
    return false;
  }
  char type[49];
  // A type name of zero length, or a failed copy, writes nothing and does not fail.
  if (GetTypeName(type, sizeof type) > 0 && !writer->PutText(0, type)) return false;
  return WriteParameters(writer);
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyTypeName(typeName_, buffer, size); }

// {slot, selection, format, room type, eight levels, F, B, mode, source,
// channel, mute, X-curve}
bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // The slot is written one-based.
  if (!writer->PutChar('{') || !writer->PutInt(0x16, GetSlot() + 1)) return false;
  for (int32_t k = 0; k < kSetupEntryCount; ++k) {
    const SetupParamDescriptor& entry = SurroundSetupTable[k];
    // The row's separator flag is turned into the writer's flag 8.
    const int32_t flags = (entry.flags & kParamSeparatorFollows) ? 8 : 0;
    if (entry.setIndex == kTargetLevel) {
      // Field offset 0 and no flags make the channel write just its level value; the row's
      // separator goes with the empty text that follows.
      static const SetupParamDescriptor kLevel = {"3\nLEVEL", kInputLevelSet, 0, kValueAnalog, 0, nullptr, nullptr, 0};
      // Level rows 3-10 map to channels 0-7.
      InputCardParamAndMeter* channel = GetInputChannel(k - kFirstLevelEntry);
      if (!channel || !channel->WriteParameterValues(&kLevel, 1, writer) || !writer->PutText(flags, "")) {
        return false;
      }
    } else if (entry.setIndex == kSetNoParameter) {
      // The fixed values: always their one word.
      char text[40] = {};
      Ref<ICustomParamParser> typed;
      if (!entry.parser || !entry.parser->GetTypedParser(kCppKindList, &typed)) return false;
      // Item 0 of the parser's list is formatted into at most 39 characters, so the zero-filled
      // buffer stays terminated.
      const int32_t length = static_cast<ICPPList*>(typed.get())->Format(0, text, sizeof text - 1);
      if (length <= 0 || !writer->PutText(flags, text)) return false;
    } else {
      RCObject2WithoutDeleting<TmpMsgBufImpl> text(51);
      // The control's first parameter is written as text through a 51-character buffer.
      if (!WriteUapText(GetControlSet(static_cast<Control>(entry.setIndex)), 0, true, &text) ||
          !writer->PutText(flags, text.GetText())) {
        return false;
      }
    }
  }
  return writer->PutChar('}');
}

// --- card writers and status listeners ---------------------------------------------

bool GModule::AfterQuantize(IQuantizeHelper*) {
  // Detaching first keeps a repeated quantize from advising a second writer on the same set.
  DetachWriters();
  for (int32_t w = 0; w < kCardWriterCount; ++w) {
    const CardWriterRow& row = CardWriterTable[w];
    IProcessingParameterSet* set = GetControlSet(row.set);
    // A null card makes the writer creation fail, so quantizing fails without a bound card.
    if (!set || !row.create(card_.get(), &writers_[w]) || !set->AdviseChange(writers_[w].get(), true)) return false;
  }
  Ref<IUAP_List> format, roomType;
  // The X-curve generator feeds the listener list, not the kXCurve control the module commands.
  return GetUapList(GetControlSet(kInputFormat), 0, &format) && AttachStatusListener("Format", format.get()) &&
         GetUapList(GetControlSet(kRoomType), 0, &roomType) && AttachStatusListener("RoomType", roomType.get()) &&
         AttachStatusListener("X-Curve", xCurveListener_.get());
}

bool GModule::AttachStatusListener(const char* name, IUAP_List* parameter) {
  Ref<IQexEventEquipment> equipment;
  Ref<IQexEventGenerator> generator;
  if (!card_ || !card_->GetEventEquipment(&equipment) || !equipment ||
      !equipment->GetEventGenerator(name, 1, &generator) || !generator) {
    // A module on a card that is not the decoder loads, and ends here.
    WriteLog("Module '%s': the card in slot %d has no '%s' generator.\n", name_.c_str(), GetSlot() + 1, name);
    // A missing generator fails AfterQuantize.
    return false;
  }
  Ref<IExternIntHolder> bridge;
  // The bridge passes each value the generator reports into the list, and the list notifies on
  // every write.
  return CreateExternUlongHolderBridgeToUAPList(parameter, &bridge) && generator->SetListener(bridge.get());
}

void GModule::DetachWriters() {
  for (int32_t w = 0; w < kCardWriterCount; ++w) {
    // Moving the writer out leaves its slot empty, so a second detach finds nothing to remove.
    Ref<IParamWriter> writer = std::move(writers_[w]);
    IProcessingParameterSet* set = GetControlSet(CardWriterTable[w].set);
    if (writer && set) set->AdviseChange(writer.get(), false);
  }
}

}  // namespace Surround

bool CreateSurroundModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                          IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                          Ref<IGUIModule>* out) {
  // The type name passed is always empty, so Initialize sets it to SURROUND.
  return CreateObject<RCObject2<Surround::GModule, InOutCommon::GModule::SetupParam>>(
      InOutCommon::GModule::SetupParam{rest, body, setup, mapper, setupAction}, out, name, moduleNumber, "");
}
