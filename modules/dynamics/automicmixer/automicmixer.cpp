#include "modules/dynamics/automicmixer/automicmixer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/trace_log.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/dynamics/automicmixer/meter_info_proxy.h"
#include "params/pps_creators.h"

namespace AutoMicMixerS {

namespace {

// The type as the module writes it back; the factory row knows both forms.
constexpr const char* kTypeName = "AUTOMICMIXER";
// The text writer's integer code of the channel count.
constexpr int32_t kCountFlags = 20;

// Gain, Nominal, Mute and an optional ",NOM".
bool ReadMasterGroup(ConfigTextCursor& group, ParamSet* out) {
  char punct = 0;
  bool nominal = false;
  bool mute = false;
  if (!group.ReadFloat(&out->gain)) return false;
  group.ReadPunct(&punct);
  if (!ReadOnOff(&group, &nominal)) return false;
  group.ReadPunct(&punct);
  if (!ReadOnOff(&group, &mute)) return false;
  out->nominal = nominal ? 1 : 0;
  out->mute = mute ? 1 : 0;
  if (!group.ReadPunct(&punct) || punct != ',') return true;
  return group.ReadInt(&out->nom);
}

// The leading integer of a path's first part, as atoi reads it but without
// its overflow: 0 when there is none.
int32_t ChannelNumberOf(const std::string& text) {
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX || (errno == ERANGE && value > 0)) return INT32_MAX;
  if (value < INT32_MIN || (errno == ERANGE && value < 0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  char punct = 0;
  ConfigTextCursor group;
  int32_t channels = 0;
  if (!text.ReadGroup(&opening, &group) || !ReadIntInRange(&group, &channels, 1, kMaxChannels)) return false;
  out->channels = channels;
  out->nom = channels;
  text.ReadPunct(&punct);
  for (int32_t c = 0; c < channels; ++c) {
    ChannelParams& channel = out->channel[c];
    if (!text.ReadGroup(&opening, &group) || !ParseSetupParameters(group, SetupParamTable, kChannelRows, &channel)) {
      return false;
    }
    if (!(channel.hysterysis > 0.0f)) channel.hysterysis = 1.0f;
    text.ReadPunct(&punct);
  }
  return text.ReadGroup(&opening, &group) && ReadMasterGroup(group, out);
}

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ParseSetupText(text, &record)) return false;
  Ref<ParamAndMeter> made;
  if (!CreateParamAndMeter(record.channels, record, &made)) return false;
  if (!CreateInputTerminals(record.channels) || !CreateOutputTerminals(1)) return false;
  params_ = std::move(made);
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t channels = params_->GetChannelCount();
  if (!writer->PutChar('{') || !writer->PutInt(kCountFlags, channels)) return false;
  for (int32_t c = 0; c < channels; ++c) {
    if (!writer->PutChar('{') ||
        !params_->WriteParameterValues(SetupParamTable, kChannelRows, writer, c, ChannelStride) ||
        !writer->PutText(0, "}:")) {
      return false;
    }
  }
  return writer->PutChar('{') &&
         params_->WriteParameterValues(MasterSetupParamTable, kMasterRows, writer, channels, MasterStride) &&
         writer->PutChar('}');
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeName, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  if (!GetNameObject(&name)) return false;
  const int32_t channels = params_->GetChannelCount();
  for (int32_t c = 1; c <= channels; ++c) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, ">%d", static_cast<int>(c));
    if (!params_->CreateChannelUAPs(name.get(), prefix, SetupParamTable, kChannelRows, c - 1, ChannelStride)) {
      return false;
    }
  }
  return params_->CreateChannelUAPs(name.get(), ">0", MasterSetupParamTable, kMasterRows, channels, MasterStride);
}

int32_t GModule::GetLevelMuteNames(uint32_t index, const char** first, const char** second) {
  return LookupLevelMuteRow(LevelMuteRows, index, first, second);
}

bool GModule::Quantize(IQuantizeHelper*) {
  EnsureMeterObjects();
  // The design loads and answers its parameters; only the figures are
  // missing, so the run ends with the reason rather than silently.
  WriteLog("Module type '%s' of '%s' cannot be calculated in this build.\n", kTypeName, GetName());
  return false;
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string first, second;
  bool firstQuoted = false, secondQuoted = false;
  if (!ParseTerminalReference(path, &first, &firstQuoted, &second, &secondQuoted)) {
    SetLastLookupError(kLookupOther);
    return false;
  }
  const int32_t channels = params_->GetChannelCount();
  const int32_t channel = ChannelNumberOf(first);
  if (channel == 0) {
    return params_->FindParameter(second.c_str(), MasterSetupParamTable, kMasterRows, parser, uap, channels,
                                  MasterStride);
  }
  if (channel < 1 || channel > channels) return false;
  return params_->FindParameter(second.c_str(), SetupParamTable, kChannelRows, parser, uap, channel - 1,
                                ChannelStride);
}

bool GModule::GetMeterInfo(Ref<IMeterInfo>* out) {
  if (!EnsureMeterObjects()) return false;
  if (out) *out = meter_;
  return true;
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!text || !ParseSetupText(*text, &record)) return false;
  const int32_t channels = params_->GetChannelCount();
  // The parser leaves the records past the text's own channels unfilled.
  if (record.channels < channels) return false;
  std::vector<Ref<IAction>> actions(static_cast<size_t>(channels * kChannelRows + kMasterRows));
  int32_t made = 0;
  int32_t filled = 0;
  for (int32_t c = 0; c < channels; ++c) {
    if (!params_->CreateSetActions(SetupParamTable, kChannelRows, record.channel, actions.data() + made,
                                   kChannelRows, c, ChannelStride, &filled)) {
      return false;
    }
    made += filled;
  }
  if (!params_->CreateSetActions(MasterSetupParamTable, kMasterRows, &record, actions.data() + made, kMasterRows,
                                 channels, MasterStride, &filled)) {
    return false;
  }
  made += filled;
  std::vector<IAction*> range;
  return MakeArrayRange(actions.data(), made, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule::UpdateAllParameters() {
  if (!EnsureMeterObjects()) return false;
  for (IProcessingParameterSet* set : {meterType_.get(), meterHold_.get()}) {
    set->QueueUpdate();
    set->NotifyAllChanged();
  }
  return params_->UpdateAllParameters();
}

bool GModule::EnsureMeterObjects() {
  if (meter_) return true;
  if (!params_) return false;
  Ref<IMeterInfo> meter;
  Ref<IMeterInfoSetup> setup;
  Ref<IProcessingParameterSet> type;
  Ref<IProcessingParameterSet> hold;
  if (!CreateMeterInfoProxy(params_->GetChannelCount(), &meter, &setup) ||
      !CreateProcessingPS_Selector(0, 0, 1, false, &type) || !CreateProcessingPS_OnOff(false, &hold)) {
    return false;
  }
  meter_ = std::move(meter);
  meterSetup_ = std::move(setup);
  meterType_ = std::move(type);
  meterHold_ = std::move(hold);
  return true;
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateInitializedGUIModule<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace AutoMicMixerS
