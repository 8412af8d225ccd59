/*
 * Implements the crossover design module. ParseSetupText reads one brace group per band into a
 * ParamSet, and Setup builds a band list from it: one band per set, one input and one output per
 * band, with the list kept in bands_. Later calls (creating parameters, lookups, writing back,
 * bulk actions, applying records) go through Bands() and a per-set band table with BandStride, so
 * Setup must have succeeded first. Sets are stored high band first while text runs low band first,
 * so the readers and writers reverse the order. Quantize turns each set into an edge or middle
 * band module fed by the crossover's input.
 */
#include "modules/processing/crossover/gmodule.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_match.h"
#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/processing/crossover/param_and_meter.h"
#include "params/custom_param_parsers.h"
#include "params/msg_hooked_uap.h"

namespace Crossover {

namespace {

// The most set actions a bulk setup can need: four middle bands' worth.
constexpr int32_t kMaxSetActions = kMaxOutputs * kMaxBandParams;

// After a value a band may carry a bracketed aside and a separator; both
// are optional.
void SkipValueTrail(ConfigTextCursor* group) {
  // Both results are ignored, so a value with no aside and no separator continues normally.
  group->SkipGroup();
  char separator = 0;
  group->ReadPunct(&separator);
}

bool ReadCrossoverType(ConfigTextCursor* group, int32_t* type) {
  Ref<ICustomParamParser> typed;
  // Fails when the crossover type parser has no list form, since the word lookup needs the
  // ICPPList view.
  if (!CustomParamParserTable[kCppCrsovrType]->GetTypedParser(kCppKindList, &typed) || !typed) return false;
  return ReadWordLookup(group, type, static_cast<ICPPList*>(typed.get()));
}

// An edge: its crossover type word and its frequency.
bool ReadEdge(ConfigTextCursor* group, int32_t* type, float* freq) {
  if (!ReadCrossoverType(group, type)) return false;
  SkipValueTrail(group);
  if (!group->ReadFloat(freq)) return false;
  SkipValueTrail(group);
  return true;
}

bool ReadBand(ConfigTextCursor& text, int32_t kind, BandRecord* band) {
  char opening = 0;
  ConfigTextCursor group;
  if (!text.ReadGroup(&opening, &group)) return false;
  *band = BandRecord{};
  band->kind = kind;
  // The low band has no high-pass edge and the high band no low-pass edge; a middle band reads
  // both, high-pass first.
  if (kind != kLowBand && !ReadEdge(&group, &band->hpfType, &band->hpfFreq)) return false;
  if (kind != kHighBand && !ReadEdge(&group, &band->lpfType, &band->lpfFreq)) return false;
  bool polarity = false, mute = false;
  if (!group.ReadFloat(&band->gain)) return false;
  SkipValueTrail(&group);
  if (!ReadOnOff(&group, &polarity)) return false;
  SkipValueTrail(&group);
  if (!ReadOnOff(&group, &mute)) return false;
  band->polarity = polarity ? 1 : 0;
  band->mute = mute ? 1 : 0;
  return true;
}

// The module's name object's child for band set of a crossover with
// outputs outputs: ">" and the band number.
std::string BandPrefix(int32_t outputs, int32_t set) {
  // Appended, not joined with '+', which keeps g++ 12's overlap warning
  // quiet.
  std::string prefix = ">";
  // Set 0 is band number outputs. With 3 outputs, set 0 (the high band) gives ">3" and set 2 (the
  // low band) gives ">1".
  prefix += std::to_string(outputs - set);
  return prefix;
}

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, int32_t outputs, ParamSet* record) {
  *record = ParamSet{};
  // Counts outside kMinOutputs..kMaxOutputs are refused before any reading, and record is left
  // cleared.
  if (outputs < kMinOutputs || outputs > kMaxOutputs) return false;
  // The text gives the low band first; the sets keep the high band first.
  for (int32_t group = 0; group < outputs; ++group) {
    const int32_t kind = group == 0 ? kLowBand : group == outputs - 1 ? kHighBand : kMidBand;
    // Group g lands in set outputs-1-g. With 3 outputs, the first (low) group goes to set 2 and
    // the last to set 0.
    if (!ReadBand(text, kind, &record->band[outputs - 1 - group])) return false;
    char separator = 0;
    // A separator is required between groups but not after the last one, so any text after the
    // final group is left to the caller.
    if (group + 1 < outputs && !text.ReadPunct(&separator)) return false;
  }
  return true;
}

ParamAndMeter* GModule::Bands() const { return ParamAndMeter::From(bands_.get()); }

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  // The whole text is parsed before anything is built, so a refused statement creates no bands or
  // terminals.
  if (!ParseSetupText(text, outputs_, &record)) return false;
  Ref<IGroupingInfo> made;
  if (!CreateParamAndMeter(outputs_, &made)) return false;
  ParamAndMeter* bands = ParamAndMeter::From(made.get());
  for (int32_t set = 0; set < outputs_; ++set) {
    const BandRecord& b = record.band[set];
    if (!bands->AddBand(b.kind, b.hpfFreq, b.hpfType, b.gain, b.mute != 0, b.polarity != 0, b.lpfFreq, b.lpfType)) {
      return false;
    }
  }
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(outputs_)) return false;
  char name[16];
  // The parse has already limited outputs_ to 2..4, so the name is CROSSOVER2 to CROSSOVER4 and
  // fits in 16 bytes.
  std::snprintf(name, sizeof name, "CROSSOVER%u", static_cast<unsigned>(outputs_));
  typeName_ = name;
  // The band list is kept only after every band and terminal has been made.
  bands_ = std::move(made);
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  ParamAndMeter* bands = Bands();
  // The text gives the low band, the last set, first.
  for (int32_t set = outputs_ - 1; set >= 0; --set) {
    const SetupParamDescriptor* table = nullptr;
    int32_t count = 0;
    if (!bands->GetBandTable(set, &table, &count) || !writer->PutChar('{') ||
        !bands->WriteParameterValues(table, count, writer, set, BandStride) || !writer->PutChar('}')) {
      return false;
    }
    // A colon follows each band except set 0, the high band, which is written last.
    if (set > 0 && !writer->PutChar(':')) return false;
  }
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) {
  const int32_t length = static_cast<int32_t>(typeName_.size());
  // size must hold the name and its terminator; CROSSOVER3 needs 11.
  if (!buffer || size < length + 1) return -1;
  std::memcpy(buffer, typeName_.c_str(), static_cast<size_t>(length) + 1);
  return length;
}

bool GModule::CreateParameters() {
  Ref<IName2> name;
  if (!GetNameObject(&name)) return false;
  ParamAndMeter* bands = Bands();
  for (int32_t set = 0; set < outputs_; ++set) {
    const SetupParamDescriptor* table = nullptr;
    int32_t count = 0;
    if (!bands->GetBandTable(set, &table, &count) ||
        !bands->CreateChannelUAPs(name.get(), BandPrefix(outputs_, set).c_str(), table, count, set, BandStride)) {
      return false;
    }
  }
  return true;
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return bands_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return bands_->GetGroupingType(); }

int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  const LevelMuteRow* rows = LevelMuteRowsFor(outputs_);
  // Four rows per band, so a 3-output crossover has 12 channels. A channel at or past that count
  // returns 0 and leaves the paths untouched.
  const int32_t count = 4 * outputs_;
  if (!rows || channel >= static_cast<uint32_t>(count)) return 0;
  if (levelPath) *levelPath = rows[channel].level;
  if (mutePath) *mutePath = rows[channel].mute;
  return count;
}

int32_t GModule::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                              Ref<IUserAccessibleParameter>* mute) {
  // The base resolves the paths; only when it finds the channel are the parameters wrapped with
  // the row's message texts.
  const int32_t count = GUIModule::GetLevelMute(channel, level, mute);
  if (count == 0) return 0;
  const LevelMuteRow& row = LevelMuteRowsFor(outputs_)[channel];
  if (level && *level && row.levelMessage) {
    Ref<IUserAccessibleParameter> hooked;
    // If wrapping fails, the method returns 0 and does not hand back the unwrapped parameter.
    if (!CreateMsgHookedUap(level->get(), row.levelMessage, nullptr, &hooked)) return 0;
    *level = std::move(hooked);
  }
  if (mute && *mute && row.muteOn) {
    Ref<IUAP_OnOff> hooked;
    if (!CreateMsgHookedUapOnOff(mute->get(), row.muteOn, row.muteOff, &hooked)) return 0;
    *mute = hooked.get();
  }
  return count;
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  ParamAndMeter* bands = Bands();
  Ref<IInputTerminalListBuilder> inputs;
  Ref<IEnumInputTerminal> inputEnum;
  if (!helper || !CreateInputTerminalList(&inputs) || !inputs->GetEnum(&inputEnum)) return false;
  std::vector<Ref<IQuantizedModule>> made;
  for (int32_t set = 0; set < outputs_; ++set) {
    // Band set drives output set + 1: "B1" carries the high band.
    const std::string name = name_ + '%' + static_cast<char>('1' + set);
    Ref<IOutputTerminal> output;
    Ref<IQuantizedModule> module;
    if (!GetOutputTerminalAt(set, &output)) return false;
    IProcessingParameterSet* pps = bands->ParameterSetAt(set);
    // Middle bands get the middle module and both edge bands the edge module; any other kind fails
    // the quantizing.
    switch (bands->GetKind(set)) {
      case kMidBand:
        if (!CreateQM_XOver_Mid(name.c_str(), IsHighQ(), pps, output.get(), &module)) return false;
        break;
      case kHighBand:
      case kLowBand:
        if (!CreateQM_XOver_Edge(name.c_str(), IsHighQ(), pps, output.get(), &module)) return false;
        break;
      default:
        return false;
    }
    Ref<IInputTerminal> input;
    // Each band's own A1 goes into one list, which replaces the crossover's A1 below, so whatever
    // fed the crossover feeds every band.
    if (!FindInputTerminalOf(module.get(), "A1", &input) || !inputs->Add(input.get())) return false;
    made.push_back(std::move(module));
  }
  if (!RedirectInput("A1", inputEnum.get())) return false;
  // Modules reach the helper only after the input redirect has succeeded, so an earlier failure
  // hands the helper no bands.
  for (const Ref<IQuantizedModule>& module : made) {
    if (!helper->AddQuantizedModule(module.get())) return false;
  }
  return true;
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string band, parameter;
  bool bandQuoted = false, parameterQuoted = false;
  // The path is split at '>' into a band part and a parameter part; the quoting flags are not
  // used.
  if (!ParseTerminalReference(path, &band, &bandQuoted, &parameter, &parameterQuoted)) return false;
  const char* const* words = BandWordsFor(outputs_);
  // The band word or number is matched among the first outputs_ entries. A missing word list or an
  // unknown word gives -1.
  const int32_t set = words ? FindKeyword(words, outputs_, band.c_str()) : -1;
  if (set < 0 || set >= outputs_) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  ParamAndMeter* bands = Bands();
  const SetupParamDescriptor* table = nullptr;
  int32_t count = 0;
  return bands->GetBandTable(set, &table, &count) &&
         bands->FindParameter(parameter.c_str(), table, count, parser, uap, set, BandStride);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!ParseSetupText(*text, outputs_, &record)) return false;
  ParamAndMeter* bands = Bands();
  // Sized for four middle bands. Each set's actions are appended after the previous set's, and the
  // room left is passed on.
  Ref<IAction> actions[kMaxSetActions];
  int32_t made = 0;
  for (int32_t set = 0; set < outputs_; ++set) {
    const SetupParamDescriptor* table = nullptr;
    int32_t count = 0;
    int32_t filled = 0;
    if (!bands->GetBandTable(set, &table, &count) ||
        !bands->CreateSetActions(table, count, &record.band[set], actions + made, kMaxSetActions - made, set,
                                 BandStride, &filled)) {
      return false;
    }
    made += filled;
  }
  std::vector<IAction*> range;
  return MakeArrayRange(actions, made, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule::UpdateAllParameters() { return Bands()->UpdateAllParameters(); }

bool GModule::ApplySetupRecord(const ParamSet& record) {
  ParamAndMeter* bands = Bands();
  for (int32_t set = 0; set < outputs_; ++set) {
    const SetupParamDescriptor* table = nullptr;
    int32_t count = 0;
    if (!bands->GetBandTable(set, &table, &count) ||
        !bands->SetParameterValues(table, count, &record.band[set], nullptr, set, BandStride)) {
      return false;
    }
  }
  return true;
}

namespace {

// The design module of a crossover of N outputs, as the factory makes it.
template <int32_t N>
class GModuleOf : public GModule {
 public:
  // N becomes outputs_, giving one class per output count so the factory can create each type
  // without an extra argument.
  GModuleOf(const char* name, const char* label, int32_t moduleNumber) : GModule(name, label, moduleNumber, N) {}
};

}  // namespace

bool CreateModule2(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModuleOf<2>>(name, label, moduleNumber, text, setup, setupAction, out);
}

bool CreateModule3(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModuleOf<3>>(name, label, moduleNumber, text, setup, setupAction, out);
}

bool CreateModule4(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModuleOf<4>>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Crossover
