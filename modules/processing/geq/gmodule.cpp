#include "modules/processing/geq/gmodule.h"

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/geq/geq.h"
#include "modules/processing/geq/param_and_meter.h"
#include "params/msg_hooked_uap.h"

namespace GraphicEQ {

namespace {

constexpr const char* kTypeKeyword = "GEQ\nGRAPHIC_EQ";

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  ConfigTextCursor group;
  if (!text.ReadGroup(&opening, &group)) return false;
  for (float& gain : out->gain) {
    char separator = 0;
    if (!group.ReadFloat(&gain) || !group.ReadPunct(&separator)) return false;
  }
  bool bypass = false, mute = false;
  if (!ReadOnOff(&group, &bypass) || !ExpectComma(&group) || !ReadOnOff(&group, &mute)) return false;
  out->bypass = bypass ? 1 : 0;
  out->mute = mute ? 1 : 0;
  return true;
}

ParamAndMeter* GModule::Params() const { return ParamAndMeter::From(params_.get()); }

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ParseSetupText(text, &record)) return false;
  Ref<IGroupingInfo> made;
  if (!CreateParamAndMeter(GraphicEQ::SetupParam{record.gain, record.bypass != 0, record.mute != 0}, &made)) return false;
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(1)) return false;
  params_ = std::move(made);
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  return writer->PutChar('{') && Params()->WriteParameterValues(SetupParamTable, kParamCount, writer) &&
         writer->PutChar('}');
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  return GetNameObject(&name) && Params()->CreateUAPs(name.get(), nullptr, SetupParamTable, kParamCount);
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return params_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return params_->GetGroupingType(); }

int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  if (channel >= static_cast<uint32_t>(kBandCount)) return 0;
  // A band's keyword is its number alone.
  if (levelPath) *levelPath = SetupParamTable[channel].keyword;
  if (mutePath) *mutePath = nullptr;
  return kBandCount;
}

int32_t GModule::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                              Ref<IUserAccessibleParameter>* mute) {
  const int32_t count = GUIModule::GetLevelMute(channel, level, mute);
  if (count == 0 || !level || !*level) return count;
  Ref<IUAP_Analog> hooked;
  if (!CreateMsgHookedUapAnalog(level->get(), Bands[channel].label, nullptr, &hooked)) return 0;
  *level = hooked.get();
  return count;
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), params_.get(), IsHighQ(), &module)) return false;
  return HandOverTo(module.get(), helper);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  return Params()->FindParameter(path, SetupParamTable, kParamCount, parser, uap);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!ParseSetupText(*text, &record)) return false;
  Ref<IAction> actions[kParamCount];
  int32_t filled = 0;
  if (!Params()->CreateSetActions(SetupParamTable, kParamCount, &record, actions, kParamCount, 0, nullptr, &filled)) {
    return false;
  }
  std::vector<IAction*> range;
  return MakeArrayRange(actions, filled, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule::UpdateAllParameters() { return Params()->UpdateAllParameters(); }

bool GModule::ApplySetupRecord(const ParamSet& record) {
  return Params()->SetParameterValues(SetupParamTable, kParamCount, &record, &NotModify::Instance());
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace GraphicEQ
