/*
 * Builds signal generator design modules from text that names a kind (sine, white or pink noise,
 * sweep) and then gives a group of values whose layout depends on that kind. CreateModule parses
 * the text into a SetupParamEx and picks GModule_Sin, GModule_Sweep or GModule_Noise; each one's
 * Init runs the shared order in GModule_Base (terminal lists, kind-specific parameters, one output
 * terminal, then FinishSetup). The level and mute rows come from per-kind tables, and GetLevelMute
 * wraps the base parameters in message-hooked ones from those rows. Noise modules also name their
 * parameters after the current type and format the type through a lazily made type-name list
 * shared in g_typeNames.
 */
#include "modules/processing/siggen/gmodule.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/message_buffer.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "control/message_list.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/siggen/qmodule.h"
#include "modules/processing/siggen/siggen.h"
#include "params/msg_hooked_uap.h"
#include "params/uap_accessors.h"

namespace SignalGenerator {

namespace {

// GetTypeName copies only the first word, so both keywords write back as "SIGGENERATOR".
constexpr const char* kTypeKeyword = "SIGGENERATOR\nSIGNAL_GENERATOR";
// The text writer's flags of the kind word, which closes its group.
constexpr int32_t kKindTextFlags = 0x14;
// Room for the kind word as the type parameter writes it.
constexpr uint32_t kKindTextCapacity = 51;
// What the type formatter shows for a type without a name.
constexpr const char* kNoTypeName = "(null)";

// The list is created on the first GetTypeNameList call and shared by every caller after that;
// ReleaseTypeNameList drops it, and the next request builds it again.
Ref<IMessageList> g_typeNames;

template <class P>
bool TypedParser(int32_t index, int32_t kind, Ref<P>* out) {
  Ref<ICustomParamParser> typed;
  if (!CustomParamParserTable[index]->GetTypedParser(kind, &typed) || !typed) return false;
  *out = static_cast<P*>(typed.get());
  return true;
}

// A number, a unit group after it when there is one, and the separator
// after both.
bool ReadNumberThenPunct(ConfigTextCursor* group, float* value) {
  if (!group->ReadFloat(value)) return false;
  group->SkipGroup();
  char separator = 0;
  return group->ReadPunct(&separator);
}

bool ReadSwitch(ConfigTextCursor* group, uint8_t* field) {
  bool on = false;
  if (!ReadOnOff(group, &on)) return false;
  *field = on ? 1 : 0;
  return true;
}

bool ReadKind(ConfigTextCursor& text, int32_t* type) {
  char opening = 0;
  ConfigTextCursor group;
  if (!text.ReadGroup(&opening, &group)) return false;
  Ref<ICPPList> kinds;
  if (!TypedParser(kCppSigGenType, kCppKindList, &kinds)) return false;
  int32_t index = -1;
  // The kind word is looked up in the type parameter's list and then range-checked, so *type stays
  // untouched unless the index lies in 0 .. kTypeCount - 1.
  if (!ReadWordLookup(&group, &index, kinds.get())) return false;
  char separator = 0;
  if (!text.ReadPunct(&separator)) return false;
  if (index < 0 || index >= kTypeCount) return false;
  *type = index;
  return true;
}

bool ReadValues(ConfigTextCursor& text, ParamSet* record) {
  char opening = 0;
  ConfigTextCursor group;
  if (!text.ReadGroup(&opening, &group)) return false;
  // record->type must already be set by ReadKind. A sine reads frequency, gain and mute; white or
  // pink noise reads gain and mute; a sweep reads gain, a speed word, repeat and trigger. Any
  // other type fails.
  switch (record->type) {
    case kTypeSine:
      return ReadNumberThenPunct(&group, &record->frequency) && ReadNumberThenPunct(&group, &record->sineGain) &&
             ReadSwitch(&group, &record->sineMute);
    case kTypeWhiteNoise:
    case kTypePinkNoise:
      return ReadNumberThenPunct(&group, &record->noiseGain) && ReadSwitch(&group, &record->noiseMute);
    case kTypeSweep: {
      if (!ReadNumberThenPunct(&group, &record->sweepGain)) return false;
      Ref<ICPPOnOff> speeds;
      int32_t code = -1;
      if (!TypedParser(kCppFastSlow, kCppKindOnOff, &speeds) || !ReadWordLookup(&group, &code, speeds.get())) {
        return false;
      }
      // Code 0 of the fast/slow list is stored as fast = 1, and any other code as 0.
      record->fast = code == 0 ? 1 : 0;
      group.SkipGroup();
      char separator = 0;
      return group.ReadPunct(&separator) && ReadSwitch(&group, &record->repeat) && group.ReadPunct(&separator) &&
             ReadSwitch(&group, &record->trigger);
    }
    default:
      return false;
  }
}

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  // Filling a local record means *out changes only when both the kind and its values parse.
  ParamSet record;
  if (!ReadKind(text, &record.type) || !ReadValues(text, &record)) return false;
  *out = record;
  return true;
}

// --- type names ------------------------------------------------------------------

bool GetTypeNameList(Ref<IMessageList>* out) {
  // The list is built from TypeNames with kTypeCount entries only while none is held; a failed
  // build leaves *out untouched.
  if (!g_typeNames && !CreateMessageList(TypeNames, kTypeCount, &g_typeNames)) return false;
  *out = g_typeNames;
  return true;
}

void ReleaseTypeNameList() { g_typeNames.Reset(); }

// --- the common part -------------------------------------------------------------

bool GModule_Base::Init(const SetupParamEx& setup) {
  // The parameters must exist before FinishSetup, because CreateParameters and the setup action
  // both use params_.
  return CreateTerminalLists() && MakeParameters(setup.record) && CreateOutputTerminals(1) && FinishSetup(setup);
}

bool GModule_Base::FinishSetup(const SetupParamEx& setup) { return CreateParameters() && MakeSetupAction(setup); }

bool GModule_Base::MakeSetupAction(const SetupParamEx& setup) {
  // When no setup action was asked for, setup succeeds without one.
  if (!setup.setupAction) return true;
  return ::CreateBulkSetupAction<GModule_Base, ParamSet, IGUIModule>(static_cast<IGUIModule*>(this), this,
                                                                    setup.record, setup.setupAction);
}

bool GModule_Base::WriteParameters(ISetupTextWriter* writer) {
  Ref<IUAP_List> type;
  if (!GetUapList(params_->ParameterSetAt(0), 0, &type) || !type) return false;
  // The type index chooses the descriptor group to write, so an index of kTypeCount or more writes
  // nothing and fails.
  const uint16_t index = type->GetIndex(0);
  if (index >= kTypeCount) return false;

  RCObject2WithoutDeleting<TmpMsgBufImpl> kindText(kKindTextCapacity);
  // The kind word is rendered as the type parameter's text into a fixed buffer, and empty text is
  // refused.
  if (!type->WriteText(true, &kindText) || kindText.GetLength() == 0) return false;
  if (!writer->PutChar('{') || !writer->PutText(kKindTextFlags, kindText.GetText()) || !writer->PutChar('{')) {
    return false;
  }
  const SetupParamDescriptor* first = nullptr;
  const SetupParamDescriptor* end = nullptr;
  // FindKeywordGroup narrows the kind's descriptor table to the rows under this type's group word,
  // so only the current kind's values are written.
  if (!FindKeywordGroup(Kind().params, Kind().paramCount, KindGroupWords[index], &first, &end)) return false;
  return params_->WriteParameterValues(first, static_cast<int32_t>(end - first), writer) && writer->PutChar('}');
}

int32_t GModule_Base::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

bool GModule_Base::CreateParameters() {
  Ref<IName2> name;
  return GetNameObject(&name) && params_->CreateUAPs(name.get(), nullptr, Kind().params, Kind().paramCount);
}

bool GModule_Base::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return params_->EnumGroupingMembers(out);
}

int32_t GModule_Base::GetGroupingType() { return params_->GetGroupingType(); }

int32_t GModule_Base::GetLevelMuteTable(const LevelMuteRow** rows) {
  *rows = nullptr;
  return 0;
}

int32_t GModule_Base::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  const LevelMuteRow* rows = nullptr;
  const int32_t count = GetLevelMuteTable(&rows);
  // A channel outside the table gives 0 and leaves both paths untouched; either path pointer may
  // be null.
  if (count <= 0 || channel >= static_cast<uint32_t>(count)) return 0;
  if (levelPath) *levelPath = rows[channel].level;
  if (mutePath) *mutePath = rows[channel].mute;
  return count;
}

int32_t GModule_Base::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                                   Ref<IUserAccessibleParameter>* mute) {
  // The base GUIModule finds the parameters. The rows only add message hooks, and a channel
  // without a row returns the base result unwrapped.
  const int32_t count = GUIModule::GetLevelMute(channel, level, mute);
  if (count == 0) return 0;
  const LevelMuteRow* rows = nullptr;
  const int32_t rowCount = GetLevelMuteTable(&rows);
  if (channel < 0 || channel >= rowCount) return count;
  const LevelMuteRow& row = rows[channel];
  if (level && *level && row.level && row.levelMessage) {
    // Only the type shows its value by name.
    IMessageFormatter* values = std::strcmp(row.level, "1") == 0 ? typeFormatter_.get() : nullptr;
    Ref<IUserAccessibleParameter> hooked;
    // A failed wrap reports 0 even though the base found the parameters.
    if (!CreateMsgHookedUap(level->get(), row.levelMessage, values, &hooked)) return 0;
    *level = std::move(hooked);
  }
  if (mute && *mute && row.mute && row.muteOn) {
    Ref<IUAP_OnOff> hooked;
    if (!CreateMsgHookedUapOnOff(mute->get(), row.muteOn, row.muteOff, &hooked)) return 0;
    *mute = hooked.get();
  }
  return count;
}

bool GModule_Base::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  // Each kind's MakeQModule makes its own DSP module over params_, and HandOverTo passes it to the
  // helper.
  if (!MakeQModule(&module)) return false;
  return HandOverTo(module.get(), helper);
}

bool GModule_Base::FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                                 Ref<IUserAccessibleParameter>* uap) {
  return params_->FindParameter(path, Kind().params, Kind().paramCount, parser, uap, 0, nullptr);
}

bool GModule_Base::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  // After the parse, the parameter set must accept the parsed type before any action is made.
  if (!text || !ParseSetupText(*text, &record) || !params_->Accepts(record.type)) return false;
  // One slot per descriptor row; made counts the slots actually filled, and only those go into the
  // macro.
  std::vector<Ref<IAction>> actions(static_cast<size_t>(Kind().paramCount));
  int32_t made = 0;
  if (!params_->CreateSetActions(Kind().params, Kind().paramCount, &record, actions.data(), Kind().paramCount, 0,
                                 nullptr, &made)) {
    return false;
  }
  std::vector<IAction*> range;
  return MakeArrayRange(actions.data(), made, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule_Base::UpdateAllParameters() { return params_->UpdateAllParameters(); }

bool GModule_Base::ApplySetupRecord(const ParamSet& record) {
  return params_->SetParameterValues(Kind().params, Kind().paramCount, &record, &NotModify::Instance(), 0, nullptr);
}

// --- sine ------------------------------------------------------------------------

bool GModule_Sin::MakeParameters(const ParamSet& record) {
  return CreateParamAndMeter<ParamAndMeter_Sin>(record, &params_);
}

bool GModule_Sin::MakeQModule(Ref<IQuantizedModule>* out) { return CreateQModule_Sin(GetName(), params_.get(), out); }

int32_t GModule_Sin::GetLevelMuteTable(const LevelMuteRow** rows) {
  *rows = SineLevelMute.rows;
  return SineLevelMute.count;
}

// --- noise -----------------------------------------------------------------------

int32_t GModule_Noise::UapNameResolver2::GetName(uint32_t index, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return -1;
  const int32_t n = moduleName_->GetName(index, buffer, size);
  if (n < 0) return n;
  const int32_t suffix = static_cast<int32_t>(suffix_.size());
  if (size < n + suffix + 3) return -1;
  buffer[n] = '>';
  // The type is read on every call, so the name follows the current type value.
  buffer[n + 1] = static_cast<char>('1' + type_->GetIndex(0));
  std::memcpy(buffer + n + 2, suffix_.c_str(), suffix_.size() + 1);
  return n + suffix + 2;
}

bool CreateUapNameResolver2(IName2* moduleName, IUAP_List* type, const char* suffix, Ref<IName2>* out) {
  // Null inputs are refused before any object is made.
  if (!moduleName || !type || !suffix) return false;
  return CreateObject<RCObject2<GModule_Noise::UapNameResolver2>>(NullStruct{}, out, moduleName, type, suffix);
}

bool GModule_Noise::MakeParameters(const ParamSet& record) {
  return CreateParamAndMeter<ParamAndMeter_Noise>(record, &params_);
}

bool GModule_Noise::MakeQModule(Ref<IQuantizedModule>* out) {
  return CreateQModule_Noise(GetName(), params_.get(), out);
}

bool GModule_Noise::FinishSetup(const SetupParamEx& setup) {
  // The noise kind makes its setup action before creating its parameters, then formats the type
  // parameter with the shared type-name list and kNoTypeName for an unnamed type.
  if (!MakeSetupAction(setup) || !CreateParameters()) return false;
  Ref<IUserAccessibleParameter> found;
  Ref<IUAP_List> type;
  Ref<IMessageList> names;
  return FindParameter("1", nullptr, &found) && GetUapTypedFace(found.get(), &type) && GetTypeNameList(&names) &&
         CreateMessageFormatterTextList(type.get(), names.get(), kNoTypeName, &typeFormatter_);
}

bool GModule_Noise::NameNoiseParameter(const char* path, IName2* moduleName, IUAP_List* type, const char* suffix) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IName2> name;
  return FindParameter(path, nullptr, &uap) && CreateUapNameResolver2(moduleName, type, suffix, &name) &&
         uap->SetNameAndParser(name.get(), nullptr);
}

// Unlike the base, this names the type parameter ">1" with the signal-generator type parser. It
// then gives "2>1" and "2>2" resolvers whose names include the current type digit.
bool GModule_Noise::CreateParameters() {
  Ref<IUserAccessibleParameter> found;
  Ref<IName2> typeName;
  Ref<IUAP_List> type;
  if (!FindParameter("1", nullptr, &found) || !CreateChildName(">1", &typeName) ||
      !found->SetNameAndParser(typeName.get(), CustomParamParserTable[kCppSigGenType]) ||
      !GetUapTypedFace(found.get(), &type)) {
    return false;
  }
  Ref<IName2> moduleName;
  return GetNameObject(&moduleName) && NameNoiseParameter("2>1", moduleName.get(), type.get(), ">1") &&
         NameNoiseParameter("2>2", moduleName.get(), type.get(), ">2");
}

int32_t GModule_Noise::GetLevelMuteTable(const LevelMuteRow** rows) {
  *rows = nullptr;
  uint16_t index = 0;
  Ref<IUserAccessibleParameter> type;
  if (!params_ || !params_->FindParameter("1", Kind().params, Kind().paramCount, nullptr, &type) ||
      !QueryUapListValue(type.get(), &index, 0)) {
    return 0;
  }
  // Any type index other than white noise picks the pink noise table; if the type cannot be read,
  // there are no rows.
  const LevelMuteTable& table = index == kTypeWhiteNoise ? WhiteNoiseLevelMute : PinkNoiseLevelMute;
  *rows = table.rows;
  return table.count;
}

// --- sweep -----------------------------------------------------------------------

bool GModule_Sweep::MakeParameters(const ParamSet& record) {
  return CreateParamAndMeter<ParamAndMeter_Sweep>(record, &params_);
}

bool GModule_Sweep::MakeQModule(Ref<IQuantizedModule>* out) {
  return CreateQModule_Sweep(GetName(), params_.get(), out);
}

int32_t GModule_Sweep::GetLevelMuteTable(const LevelMuteRow** rows) {
  *rows = SweepLevelMute.rows;
  return SweepLevelMute.count;
}

// --- the factory's creator -------------------------------------------------------

namespace {

template <class G>
bool CreateGModule(const char* name, const char* label, int32_t moduleNumber, const SetupParamEx& setup,
                   Ref<IGUIModule>* out) {
  return CreateObject<RCObject2<G, SetupParamEx>>(setup, out, name, label, moduleNumber);
}

}  // namespace

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text, IModuleSetup*,
                  Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  SetupParamEx setup;
  // The kind is known only after parsing, so the text is parsed here to choose the class, and the
  // record goes to Init through setup.
  if (!text || !ParseSetupText(*text, &setup.record)) return false;
  // The setup action holds the module: it goes out only with a module that
  // was made in full.
  Ref<IAction> action;
  // Init fills the local action through MakeSetupAction while the module is built.
  setup.setupAction = &action;
  bool made = false;
  switch (setup.record.type) {
    case kTypeSine:
      made = CreateGModule<GModule_Sin>(name, label, moduleNumber, setup, out);
      break;
    case kTypeSweep:
      made = CreateGModule<GModule_Sweep>(name, label, moduleNumber, setup, out);
      break;
    // Every other type, which ReadValues accepts only for white and pink noise, makes a noise
    // module.
    default:
      made = CreateGModule<GModule_Noise>(name, label, moduleNumber, setup, out);
      break;
  }
  if (!made) return false;
  // The action is handed out only after the module was made in full.
  if (setupAction) *setupAction = std::move(action);
  return true;
}

}  // namespace SignalGenerator
