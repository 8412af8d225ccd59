/*
 * Connects the gain family to the shared table module. It parses a statement's "{level, mute}"
 * group into a ParamSet and turns that record into the stage's parameter list. It names the level
 * and mute paths of the single channel and builds the DSP module over that list. GModule adds one
 * gain grouping info built from the members of parameter set 0. CreateModule is the factory entry
 * that builds a GModule from statement text.
 */
#include "modules/processing/gain/gmodule.h"

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/qex_config_interfaces.h"
#include "modules/processing/gain/gain.h"

namespace Gain {

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  ConfigTextCursor group;
  bool mute = false;
  // The bracket kind read into opening is never checked, so (), [] and {} groups all parse. The
  // level is read straight into out, then a comma and an on/off word must follow.
  if (!text.ReadGroup(&opening, &group) || !group.ReadFloat(&out->level) || !ExpectComma(&group) ||
      !ReadOnOff(&group, &mute)) {
    return false;
  }
  // ParamSet keeps the mute as a byte, 1 for on and 0 for off, to match the table's field for it.
  out->mute = mute ? 1 : 0;
  return true;
}

bool Family::CreateParamAndMeter(const ParamSet& record, Ref<IGroupingInfo>* out) {
  return Gain::CreateParamAndMeter(record.level, record.mute != 0, out);
}

int32_t Family::LevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  // Any channel other than 0 returns 0 and leaves both outputs untouched. Either output pointer
  // may be null.
  if (channel != 0) return 0;
  if (levelPath) *levelPath = "1";
  if (mutePath) *mutePath = "2";
  return 1;
}

// highQ is dropped and ownTerminals is passed as false, so the DSP module made here creates no
// terminals of its own.
bool Family::CreateQModule(const char* name, ParamAndMeter* list, bool, Ref<IQuantizedModule>* out) {
  return Gain::CreateQModule(name, list, false, out);
}

bool GModule::CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor&, Ref<IEnumGroupingInfos>* out) {
  // All the UAPs of parameter set 0, the level and the mute, feed one grouping info. It fails if
  // the set is absent or cannot be enumerated.
  IProcessingParameterSet* set = params_->ParameterSetAt(0);
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  if (!set || !set->EnumUaps(&members)) return false;
  Ref<IGroupingInfo> info;
  if (!CreateGroupInfoForGains(members.get(), &info)) return false;
  // The one info is wrapped as a one-element range [range, range + 1) for the enumeration.
  IGroupingInfo* range[] = {info.get()};
  return CreateEnumGroupingInfos(range, range + 1, out);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Gain
