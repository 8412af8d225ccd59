/*
 * Implements the "DELAY" design module. It parses setup text of the form "{taps}:{samples,
 * ON/OFF}..." into a ParamSet, then builds a ParamAndMeter holding one parameter set per tap,
 * together with one input and one output per tap. The later methods all go through taps_, so they
 * require Setup to have succeeded first. They write the text back in the same shape, expose each
 * tap's parameters under the path ">n", wrap level/mute parameters with per-tap messages, and
 * quantize into a delay DSP module over the tap sets that adopts this module's terminals.
 * CreateBulkSetupAction parses a fresh statement of the same tap count into one macro of set
 * actions.
 */
#include "modules/processing/delay/gmodule.h"

#include <cstdio>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/delay/delay.h"
#include "params/msg_hooked_uap.h"

namespace Delay {

namespace {

constexpr const char* kTypeKeyword = "DELAY";
// The text writer's integer code of the tap count.
constexpr int32_t kCountFlags = 4;
// The tap texts are given in samples at this rate.
constexpr double kSampleRate = 48000.0;

// Reads one ":{samples, ON|OFF}" group and turns samples into seconds at 48 kHz, so 4800 becomes
// 0.1 s. ON means bypass 1.
bool ReadTap(ConfigTextCursor* text, float* time, uint8_t* bypass) {
  char c = 0;
  text->ReadPunct(&c);
  ConfigTextCursor group;
  float samples = 0.0f;
  if (!text->ReadGroup(&c, &group) || !group.ReadFloat(&samples)) return false;
  // A note in brackets after the number ("960 (20 ms)") is skipped.
  group.SkipGroup();
  group.ReadPunct(&c);
  bool on = false;
  if (!ReadOnOff(&group, &on)) return false;
  *time = static_cast<float>(samples / kSampleRate);
  *bypass = on ? 1 : 0;
  return true;
}

// The tap's digit in a name or message: '1' for tap 1.
std::string WithTapDigit(const char* pattern, uint32_t channel) {
  std::string text = pattern;
  text[0] = static_cast<char>('1' + channel);
  return text;
}

}  // namespace

// The record is reset first, so a refused parse returns defaults. A tap count is accepted only if
// some variant exists for one instance, which is why {3} is refused. taps is set only once every
// tap has been read.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  ConfigTextCursor group;
  int32_t taps = 0;
  if (!text.ReadGroup(&opening, &group) || !group.ReadInt(&taps) || !FindDelayVariant(taps, 1)) return false;
  for (int32_t i = 0; i < taps; ++i) {
    if (!ReadTap(&text, &out->time[i], &out->bypass[i])) return false;
  }
  out->taps = taps;
  return true;
}

// Terminals are created only after the text and the parameters succeed, and taps_ is set last. A
// null setupAction means the caller wants no action.
bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ParseSetupText(text, &record)) return false;
  Ref<ParamAndMeter> made;
  if (!CreateParamAndMeter(record.taps, record.time, record.bypass, &made)) return false;
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(record.taps)) return false;
  taps_ = std::move(made);
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

// Writes "{n" and then ":{...}" per tap, the shape that ParseSetupText reads back.
bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t taps = taps_->GetTaps();
  if (!writer->PutChar('{') || !writer->PutInt(kCountFlags, taps)) return false;
  for (int32_t i = 0; i < taps; ++i) {
    if (!writer->PutChar(':') || !writer->PutChar('{') ||
        !taps_->WriteParameterValues(SetupParamTable, kParamCount, writer, i, SetupParamStrides) ||
        !writer->PutChar('}')) {
      return false;
    }
  }
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

// Tap i gets the prefix ">i+1", so the first tap's parameters are found under ">1".
bool GModule::CreateParameters() {
  Ref<IName2> name;
  if (!GetNameObject(&name)) return false;
  for (int32_t i = 0; i < taps_->GetTaps(); ++i) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, ">%d", static_cast<int>(i + 1));
    if (!taps_->CreateChannelUAPs(name.get(), prefix, SetupParamTable, kParamCount, i, SetupParamStrides)) {
      return false;
    }
  }
  return true;
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return taps_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return taps_->GetGroupingType(); }

// There is one channel per tap: level is the tap's ">1" parameter and mute its ">2" parameter. The
// paths are formatted into member buffers, so each call overwrites the previous result. The return
// is the tap count, or 0 for a channel past the last tap.
int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  const int32_t taps = taps_->GetTaps();
  if (channel >= static_cast<uint32_t>(taps)) return 0;
  std::snprintf(levelName_, sizeof levelName_, "%s", WithTapDigit("?>1", channel).c_str());
  std::snprintf(muteName_, sizeof muteName_, "%s", WithTapDigit("?>2", channel).c_str());
  if (levelPath) *levelPath = levelName_;
  if (mutePath) *mutePath = muteName_;
  return taps;
}

// Wraps the base class's level and mute parameters with per-tap messages; channel 0 shows
// "1DelyTime", "1BypasOn" and "1BypasOff". Any wrapping failure returns 0.
int32_t GModule::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                              Ref<IUserAccessibleParameter>* mute) {
  const int32_t count = GUIModule::GetLevelMute(channel, level, mute);
  if (count == 0) return 0;
  const uint32_t tap = static_cast<uint32_t>(channel);
  if (level && *level) {
    Ref<IUAP_Analog> hooked;
    if (!CreateMsgHookedUapAnalog(level->get(), WithTapDigit("?DelyTime", tap).c_str(), nullptr, &hooked)) return 0;
    *level = hooked.get();
  }
  if (mute && *mute) {
    Ref<IUAP_OnOff> hooked;
    if (!CreateMsgHookedUapOnOff(mute->get(), WithTapDigit("?BypasOn", tap).c_str(),
                                 WithTapDigit("?BypasOff", tap).c_str(), &hooked)) {
      return 0;
    }
    *mute = hooked.get();
  }
  return count;
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  std::vector<IProcessingParameterSet*> sets;
  for (int32_t i = 0; i < taps_->GetTaps(); ++i) sets.push_back(taps_->ParameterSetAt(i));
  Ref<IQuantizedModule> module;
  // An empty output range makes the DSP module adopt this module's terminals.
  if (!CreateQModule(GetName(), sets.data(), sets.data() + sets.size(), nullptr, nullptr, &module)) return false;
  return HandOverTo(module.get(), helper);
}

// The tap in a path is 1-based: tap "2" addresses set index 1. A bad path and an out-of-range tap
// set different lookup errors.
bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string tapText, keyword;
  bool tapQuoted = false, keywordQuoted = false;
  if (!ParseTerminalReference(path, &tapText, &tapQuoted, &keyword, &keywordQuoted)) {
    SetLastLookupError(kLookupOther);
    return false;
  }
  int32_t tap = 0;
  if (!ParseIntText(tapText.c_str(), &tap) || tap < 1 || tap > taps_->GetTaps()) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  return taps_->FindParameter(keyword.c_str(), SetupParamTable, kParamCount, parser, uap, tap - 1, SetupParamStrides);
}

// The new statement must keep the current tap count, because the parameter sets already exist for
// that count.
bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!ParseSetupText(*text, &record) || record.taps != taps_->GetTaps()) return false;
  // Sized for the most actions any tap can give. Only the `made` actions actually filled go into
  // the macro.
  std::vector<Ref<IAction>> actions(static_cast<size_t>(kParamCount * record.taps));
  int32_t made = 0;
  for (int32_t i = 0; i < record.taps; ++i) {
    int32_t filled = 0;
    if (!taps_->CreateSetActions(SetupParamTable, kParamCount, &record, actions.data() + made, kParamCount, i,
                                 SetupParamStrides, &filled)) {
      return false;
    }
    made += filled;
  }
  std::vector<IAction*> range;
  for (int32_t k = 0; k < made; ++k) range.push_back(actions[static_cast<size_t>(k)].get());
  return CreateActionMacroFromRange(range, out);
}

bool GModule::UpdateAllParameters() { return taps_->UpdateAllParameters(); }

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Delay
