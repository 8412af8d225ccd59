/*
 * Connects the graphic equaliser family to the shared table module. It parses one group of 31
 * separated band gains followed by the bypass and the mute, and builds the band list from that
 * record. Each band is reported as a level channel named by its table keyword, and GModule can
 * apply a whole parsed record in one call.
 */
#include "modules/processing/geq/gmodule.h"

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/qex_config_interfaces.h"
#include "modules/processing/geq/geq.h"

namespace GraphicEQ {

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  ConfigTextCursor group;
  if (!text.ReadGroup(&opening, &group)) return false;
  // Every gain, the last one included, must be followed by a single punctuation character, which
  // may be ',', ';' or ':'. A missing or non-numeric gain fails the parse.
  for (float& gain : out->gain) {
    char separator = 0;
    if (!group.ReadFloat(&gain) || !group.ReadPunct(&separator)) return false;
  }
  bool bypass = false, mute = false;
  // Only a comma may separate the bypass from the mute. Anything after the mute inside the group
  // is not read.
  if (!ReadOnOff(&group, &bypass) || !ExpectComma(&group) || !ReadOnOff(&group, &mute)) return false;
  out->bypass = bypass ? 1 : 0;
  out->mute = mute ? 1 : 0;
  return true;
}

bool Family::CreateParamAndMeter(const ParamSet& record, Ref<IGroupingInfo>* out) {
  // The gains are passed as a pointer into record, and the two byte flags become bools.
  return GraphicEQ::CreateParamAndMeter(SetupParam{record.gain, record.bypass != 0, record.mute != 0}, out);
}

int32_t Family::LevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  // Channels 0 to 30 each answer kBandCount, 31. Higher channels answer 0 and leave the outputs
  // untouched.
  if (channel >= static_cast<uint32_t>(kBandCount)) return 0;
  // A band's keyword is its number alone.
  if (levelPath) *levelPath = SetupParamTable[channel].keyword;
  // A band has no mute, so mutePath is always cleared.
  if (mutePath) *mutePath = nullptr;
  return kBandCount;
}

bool GModule::ApplySetupRecord(const ParamSet& record) {
  // All kParamCount table entries are set from the one record, the 31 gains, the bypass and the
  // mute, through the same table used to parse text.
  return params_->SetParameterValues(SetupParamTable, kParamCount, &record, &NotModify::Instance());
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace GraphicEQ
