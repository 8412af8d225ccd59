/*
 * Gives every record-based filter family one design module over its RecordShape. Adopt stores the
 * band list, and Bands() views that list as a ParamAndMeter. Writing, naming, finding, updating
 * and applying values all hand that view the shape's descriptor table and count, so the table has
 * to describe the list's parameters. The level/mute queries index the shape's channel rows and
 * pass each row to HookLevelMute. Every method that reaches bands_ or Bands() dereferences it
 * directly, so Adopt has to have succeeded first.
 */
#include "modules/processing/filters/record_gmodule.h"


#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "params/msg_hooked_uap.h"

namespace Filters {

bool HookLevelMute(IGUIModule* module, const char* levelPath, const char* levelMessage, const char* mutePath,
                   const char* muteOn, const char* muteOff, Ref<IUserAccessibleParameter>* level,
                   Ref<IUserAccessibleParameter>* mute) {
  // The level is looked up and wrapped first. If that fails, the function returns before the mute
  // is looked up, so *mute stays as it was.
  if (level && levelPath) {
    Ref<IUserAccessibleParameter> found;
    if (!module->FindParameter(levelPath, nullptr, &found)) return false;
    if (!CreateMsgHookedUap(found.get(), levelMessage, nullptr, level)) return false;
  }
  if (mute && mutePath) {
    Ref<IUserAccessibleParameter> found;
    if (!module->FindParameter(mutePath, nullptr, &found)) return false;
    // Without muteOn the found mute is moved out unwrapped, and muteOff is never read.
    if (!muteOn) {
      *mute = std::move(found);
      return true;
    }
    Ref<IUAP_OnOff> hooked;
    if (!CreateMsgHookedUapOnOff(found.get(), muteOn, muteOff, &hooked)) return false;
    *mute = hooked.get();
  }
  return true;
}

RecordGModule::RecordGModule(const char* name, const char* label, int32_t moduleNumber, const RecordShape& shape)
    : GUIModule(name, label, moduleNumber), shape_(shape) {}

ParamAndMeter* RecordGModule::Bands() const { return ParamAndMeter::From(bands_.get()); }

bool RecordGModule::Adopt(Ref<IGroupingInfo> bands) {
  // The list is checked before any terminal is made, and bands_ is set only after both terminals
  // exist, so a false return never leaves a list stored.
  if (!ParamAndMeter::From(bands.get())) return false;
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(1)) return false;
  bands_ = std::move(bands);
  return true;
}

bool RecordGModule::WriteParameters(ISetupTextWriter* writer) {
  // The && chain stops at the first failed write, so a failed value write also leaves out the
  // closing brace.
  return writer->PutChar('{') && Bands()->WriteParameterValues(shape_.table, shape_.count, writer) &&
         writer->PutChar('}');
}

int32_t RecordGModule::GetTypeName(char* buffer, int32_t size) {
  return CopyFirstKeyword(shape_.typeKeyword, buffer, size);
}

bool RecordGModule::CreateParameters() {
  Ref<IName2> name;
  return GetNameObject(&name) && Bands()->CreateUAPs(name.get(), shape_.namePrefix, shape_.table, shape_.count);
}

bool RecordGModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return bands_->EnumGroupingMembers(out);
}

int32_t RecordGModule::GetGroupingType() { return bands_->GetGroupingType(); }

int32_t RecordGModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  // Out of range returns 0 and leaves both outputs untouched. Otherwise it returns the channel
  // count, e.g. 4 for any channel 0..3 of a four-row shape.
  if (channel >= static_cast<uint32_t>(shape_.channelCount)) return 0;
  const LevelMuteRow& row = shape_.channels[channel];
  if (levelPath) *levelPath = row.level;
  if (mutePath) *mutePath = row.mute;
  return shape_.channelCount;
}

int32_t RecordGModule::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                                    Ref<IUserAccessibleParameter>* mute) {
  // A 0 return covers both an out-of-range channel and a failed lookup or wrapper.
  if (channel < 0 || channel >= shape_.channelCount) return 0;
  const LevelMuteRow& row = shape_.channels[channel];
  if (!HookLevelMute(this, row.level, row.levelMessage, row.mute, row.muteOn, row.muteOff, level, mute)) return 0;
  return shape_.channelCount;
}

bool RecordGModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), bands_.get(), IsHighQ(), &module)) return false;
  return HandOverTo(module.get(), helper);
}

bool RecordGModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                                  Ref<IUserAccessibleParameter>* uap) {
  return Bands()->FindParameter(path, shape_.table, shape_.count, parser, uap);
}

bool RecordGModule::UpdateAllParameters() { return Bands()->UpdateAllParameters(); }

bool RecordGModule::CreateRecordActions(const void* record, Ref<IAction>* out) {
  return CreateSetActionMacro(Bands(), std::span(shape_.table, static_cast<size_t>(shape_.count)), record, out);
}

bool RecordGModule::ApplyRecord(const void* record) {
  return Bands()->SetParameterValues(shape_.table, shape_.count, record, &NotModify::Instance());
}

}  // namespace Filters
