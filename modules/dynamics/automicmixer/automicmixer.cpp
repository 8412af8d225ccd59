/*
 * Implements the automatic mic mixer module: it reads and writes back its setup text (a count
 * group, one group per channel, then a master group), creates the channel and master parameters,
 * resolves "channel>row" paths, builds bulk-setup action macros and quantizes into DSP modules.
 * Setup parses into a ParamSet, then builds params_ and the terminals; the channel-dependent
 * methods read the count back from params_. The meter proxy and its type and hold sets are made
 * lazily by EnsureMeterObjects and shared by Quantize, GetMeterInfo and UpdateAllParameters.
 * Quantize makes the meter, gain and gate-control parts, then AddChannel inserts each channel's
 * pre-filter and mute selector.
 */
#include "modules/dynamics/automicmixer/automicmixer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/dynamics/automicmixer/frequency_link.h"
#include "modules/dynamics/automicmixer/gain.h"
#include "modules/dynamics/automicmixer/gate_control.h"
#include "modules/dynamics/automicmixer/meter_info_proxy.h"
#include "modules/dynamics/meterhs/meterhs.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/selector/selector.h"
#include "params/pps_creators.h"

namespace AutoMicMixerS {

namespace {

// The type as the module writes it back; the factory row knows both forms.
constexpr const char* kTypeName = "AUTOMICMIXER";
// The text writer's integer code of the channel count.
constexpr int32_t kCountFlags = 20;

// Gain, Nominal, Mute and an optional ",NOM".
bool ReadMasterGroup(ConfigTextCursor& group, ParamSet* out) {
  // One scratch character serves every separator; its value is only tested before the optional
  // NOM, so "{-6 ON OFF}" parses like "{-6, ON, OFF}".
  char punct = 0;
  bool nominal = false;
  bool mute = false;
  if (!group.ReadFloat(&out->gain)) return false;
  group.ReadPunct(&punct);
  if (!ReadOnOff(&group, &nominal)) return false;
  group.ReadPunct(&punct);
  if (!ReadOnOff(&group, &mute)) return false;
  // On/off values are stored as 0 or 1.
  out->nominal = nominal ? 1 : 0;
  out->mute = mute ? 1 : 0;
  // NOM is read only after a ','. Any other separator, or none, ends the group successfully and
  // keeps the channel count that ParseSetupText preset; for example "{0, ON, OFF; 5}" with 3
  // channels leaves nom at 3.
  if (!group.ReadPunct(&punct) || punct != ',') return true;
  // A comma with no integer after it fails, as in "{0, ON, OFF,}" or ", x".
  return group.ReadInt(&out->nom);
}

// The leading integer of a path's first part, as atoi reads it but without
// its overflow: 0 when there is none.
int32_t ChannelNumberOf(const std::string& text) {
  // Cleared first so that an ERANGE seen below comes from this strtol call only.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // Out-of-range values clamp to the int32 limits, whether long is wider (value test) or saturates
  // (ERANGE). "99999999999" becomes INT32_MAX, which no channel count reaches, so FindParameter
  // fails it; text with no leading number gives 0, the master.
  if (value > INT32_MAX || (errno == ERANGE && value > 0)) return INT32_MAX;
  if (value < INT32_MIN || (errno == ERANGE && value < 0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// On success *out holds channels, nom, each read channel record and the master fields; the records
// past the count stay default.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  // The bracket character is not checked, so "{...}", "[...]" and "(...)" groups are all accepted.
  char opening = 0;
  char punct = 0;
  ConfigTextCursor group;
  int32_t channels = 0;
  // The count must be an integer from 1 to kMaxChannels; 0, 33, -1 or a non-number fails before
  // any channel is read.
  if (!text.ReadGroup(&opening, &group) || !ReadIntInRange(&group, &channels, 1, kMaxChannels)) return false;
  out->channels = channels;
  // NOM defaults to the channel count; ReadMasterGroup overwrites it only when the master group
  // carries one.
  out->nom = channels;
  text.ReadPunct(&punct);
  // Exactly `channels` groups are read as channels. When the text has one group too few, the
  // master group is read as a channel and fails on its value count.
  for (int32_t c = 0; c < channels; ++c) {
    ChannelParams& channel = out->channel[c];
    // The table-driven reader fills the channel record row by row. A wrong value count or an
    // unreadable value fails the whole block.
    if (!text.ReadGroup(&opening, &group) || !ParseSetupParameters(group, SetupParamTable, kChannelRows, &channel)) {
      return false;
    }
    // The negated comparison also replaces a NaN, which `<= 0` would let through.
    if (!(channel.hysterysis > 0.0f)) channel.hysterysis = 1.0f;
    text.ReadPunct(&punct);
  }
  // A master group must follow the channels; without it the block fails.
  return text.ReadGroup(&opening, &group) && ReadMasterGroup(group, out);
}

// Nothing is built until the whole text has parsed.
bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ParseSetupText(text, &record)) return false;
  // Built into a local first; params_ is replaced only after the terminals are also made, so a
  // failure leaves the old state in place.
  Ref<ParamAndMeter> made;
  if (!CreateParamAndMeter(record.channels, record, &made)) return false;
  // One input per channel ("A1" .. "An") and the single output "B1".
  if (!CreateInputTerminals(record.channels) || !CreateOutputTerminals(1)) return false;
  params_ = std::move(made);
  // A null setupAction means the caller wants no action; setup still succeeds.
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

// Mirrors the layout ParseSetupText reads, so the output parses back to the same record. The first
// refused writer call ends the method at once.
bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t channels = params_->GetChannelCount();
  // kCountFlags selects how the text writer formats the count.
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

// Writes the long type word and returns what CopyFirstKeyword reports; for "AUTOMICMIXER" that is
// 12.
int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeName, buffer, size); }

// Channel c's parameters are named under ">c" (from 1) but stored at index c - 1; the master's go
// under ">0" at index `channels`, after every channel.
bool GModule::CreateParameters() {
  Ref<IName2> name;
  if (!GetNameObject(&name)) return false;
  const int32_t channels = params_->GetChannelCount();
  for (int32_t c = 1; c <= channels; ++c) {
    char prefix[16];
    // 16 bytes hold '>' plus any int and the terminator.
    std::snprintf(prefix, sizeof prefix, ">%d", static_cast<int>(c));
    if (!params_->CreateChannelUAPs(name.get(), prefix, SetupParamTable, kChannelRows, c - 1, ChannelStride)) {
      return false;
    }
  }
  return params_->CreateChannelUAPs(name.get(), ">0", MasterSetupParamTable, kMasterRows, channels, MasterStride);
}

int32_t GModule::GetLevelMuteNames(uint32_t index, const char** first, const char** second) {
  // Delegates to the shared lookup over this module's LevelMuteRows; an index past the rows
  // returns 0 and leaves *first and *second as they were.
  return LookupLevelMuteRow(LevelMuteRows, index, first, second);
}

// Channel numbers start at 1; the pre-filter, stride and set lookups below use channel - 1.
bool GModule::AddChannel(int32_t channel, const Parts& parts, IQuantizeHelper* helper) {
  const std::string prefix = std::string(GetName()) + "/Ch" + std::to_string(channel);
  const std::string input = ChannelInputName(channel);
  // Collects the input terminals of the new modules so that, after the redirect, whatever fed the
  // channel's input also feeds them.
  Ref<IInputTerminalListBuilder> fed;
  Ref<IGroupingInfo> grouping;
  Ref<IQuantizedModule> filter;
  Ref<IInputTerminal> terminal;
  if (!CreateInputTerminalList(&fed) ||
      !CreatePreFilter((prefix + "/PreFilter").c_str(), channel - 1, PreFilterBands, IsHighQ(), &grouping, &filter) ||
      !ConnectTerminals(filter.get(), "B1", parts.gateControl, input.c_str()) ||
      !ConnectTerminals(filter.get(), "B1", parts.meter, input.c_str()) ||
      !FindInputTerminalOf(filter.get(), "A1", &terminal) || !fed->Add(terminal.get())) {
    return false;
  }
  Ref<IParamWriter> muteWriter;
  Ref<IQuantizedModule> mute;
  // The selector's writer is handed to params_, and its output goes to the gain part at this
  // channel's input.
  if (!Selector::CreateSubSelector((prefix + "/Mute").c_str(), false, 2, &muteWriter, &mute) ||
      !params_->AddMuteWriter(muteWriter.get()) || !ConnectTerminals(mute.get(), "B1", parts.gain, input.c_str()) ||
      !FindInputTerminalOf(mute.get(), "A1", &terminal) || !fed->Add(terminal.get())) {
    return false;
  }
  // The mute selector's "A2" stays unfed: selecting it silences the channel.
  Ref<IEnumInputTerminal> replacements;
  // Replaces the module's own channel input with the collected "A1" terminals of the pre-filter
  // and the selector.
  if (!fed->GetEnum(&replacements) || !RedirectInput(input.c_str(), replacements.get())) return false;
  // UAP 0 of a band is its frequency.
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(grouping.get());
  if (!bands) return false;
  const int32_t c = channel - 1;
  const struct {
    int32_t set;
    int32_t band;
  } links[] = {{kLowFreqSet, 0}, {kHighFreqSet, 1}};
  for (const auto& link : links) {
    Ref<IUserAccessibleParameter> frequency;
    Ref<IParamWriter> bridge;
    IProcessingParameterSet* set = params_->ChannelSet(c, link.set);
    if (!bands->ParameterSetAt(link.band)->GetUap(0, &frequency) || !LinkFrequency(set, frequency.get(), &bridge) ||
        !params_->AddLink(set, bridge.get())) {
      return false;
    }
  }
  // The modules are handed to the helper only after all their wiring has succeeded.
  if (!helper->AddQuantizedModule(filter.get()) || !helper->AddQuantizedModule(mute.get())) return false;
  // The bands' values go out with the next update; a refusal stops nothing.
  bands->UpdateAllParameters();
  return true;
}

// A null helper fails before anything is made.
bool GModule::Quantize(IQuantizeHelper* helper) {
  if (!helper || !EnsureMeterObjects()) return false;
  // A quantize step before this one left its mute writers and bridges.
  params_->ClearQuantizeLinks();
  const std::string name = GetName();
  const int32_t channels = params_->GetChannelCount();
  Ref<IQuantizedModule> meter, gain, gateControl;
  Ref<IOutputTerminal> output;
  // The meter has n + 1 inputs: one per channel plus one for the mixed output.
  if (!MeterHS::CreateMeterQModule((name + "/Meter").c_str(), channels + 1, meterType_.get(), meterHold_.get(),
                                   meterSetup_.get(), &meter) ||
      !GetOutputTerminalAt(0, &output) ||
      !Gain::CreateQModule((name + "/Gain").c_str(), params_.get(), output.get(), &gain) ||
      !ConnectToInput(output.get(), meter.get(), ChannelInputName(channels + 1).c_str()) ||
      !GateControl::CreateQModule((name + "/GateCtrl").c_str(), params_.get(), meterSetup_.get(), &gateControl)) {
    return false;
  }
  // Each name in kLinkTerminalNames joins the same-named terminals of the gate control and the
  // gain part.
  for (const char* link : kLinkTerminalNames) {
    if (!ConnectTerminals(gateControl.get(), link, gain.get(), link)) return false;
  }
  // Raw pointers borrowed from the Refs above, which stay alive until this method returns.
  const Parts parts{gateControl.get(), gain.get(), meter.get()};
  for (int32_t c = 1; c <= channels; ++c) {
    if (!AddChannel(c, parts, helper)) return false;
  }
  // The shared parts are registered after every channel's modules.
  return helper->AddQuantizedModule(gain.get()) && helper->AddQuantizedModule(gateControl.get()) &&
         helper->AddQuantizedModule(meter.get());
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string first, second;
  bool firstQuoted = false, secondQuoted = false;
  if (!ParseTerminalReference(path, &first, &firstQuoted, &second, &secondQuoted)) {
    // A path the reference parser cannot split records kLookupOther; that is the only failure here
    // that sets a lookup error.
    SetLastLookupError(kLookupOther);
    return false;
  }
  const int32_t channels = params_->GetChannelCount();
  // A first part that is no number gives 0, so "x>NOM" reaches the master like "0>NOM".
  const int32_t channel = ChannelNumberOf(first);
  if (channel == 0) {
    return params_->FindParameter(second.c_str(), MasterSetupParamTable, kMasterRows, parser, uap, channels,
                                  MasterStride);
  }
  // Negative, clamped and too-large channel numbers fail without a lookup error.
  if (channel < 1 || channel > channels) return false;
  return params_->FindParameter(second.c_str(), SetupParamTable, kChannelRows, parser, uap, channel - 1,
                                ChannelStride);
}

// A null out is allowed: the call then only makes sure the meter objects exist.
bool GModule::GetMeterInfo(Ref<IMeterInfo>* out) {
  if (!EnsureMeterObjects()) return false;
  if (out) *out = meter_;
  return true;
}

// The parsed record is only read; the module's own values change when the returned macro runs.
bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!text || !ParseSetupText(*text, &record)) return false;
  const int32_t channels = params_->GetChannelCount();
  // The parser leaves the records past the text's own channels unfilled.
  if (record.channels < channels) return false;
  // Sized for the most actions the tables can give, n * kChannelRows + kMasterRows; `made` counts
  // the ones actually filled.
  std::vector<Ref<IAction>> actions(static_cast<size_t>(channels * kChannelRows + kMasterRows));
  int32_t made = 0;
  int32_t filled = 0;
  for (int32_t c = 0; c < channels; ++c) {
    if (!params_->CreateSetActions(SetupParamTable, kChannelRows, record.channel, actions.data() + made,
                                   kChannelRows, c, ChannelStride, &filled)) {
      return false;
    }
    // Each call writes at the current end and reports its own count in `filled`.
    made += filled;
  }
  if (!params_->CreateSetActions(MasterSetupParamTable, kMasterRows, &record, actions.data() + made, kMasterRows,
                                 channels, MasterStride, &filled)) {
    return false;
  }
  made += filled;
  std::vector<IAction*> range;
  // The macro is built over the first `made` actions only.
  return MakeArrayRange(actions.data(), made, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule::UpdateAllParameters() {
  if (!EnsureMeterObjects()) return false;
  // The meter type and hold sets are queued and announced before the module's own sets.
  for (IProcessingParameterSet* set : {meterType_.get(), meterHold_.get()}) {
    set->QueueUpdate();
    set->NotifyAllChanged();
  }
  return params_->UpdateAllParameters();
}

bool GModule::EnsureMeterObjects() {
  // meter_ marks that all four objects exist, since they are assigned together below.
  if (meter_) return true;
  // The channel count comes from params_, so before Setup there is nothing to size the proxy by.
  if (!params_) return false;
  Ref<IMeterInfo> meter;
  Ref<IMeterInfoSetup> setup;
  Ref<IProcessingParameterSet> type;
  Ref<IProcessingParameterSet> hold;
  if (!CreateMeterInfoProxy(params_->GetChannelCount(), &meter, &setup) ||
      !CreateProcessingPS_Selector(0, 0, 1, false, &type) || !CreateProcessingPS_OnOff(false, &hold)) {
    return false;
  }
  // All four objects are stored only after every one was made; a failure leaves none stored and a
  // later call tries again.
  meter_ = std::move(meter);
  meterSetup_ = std::move(setup);
  meterType_ = std::move(type);
  meterHold_ = std::move(hold);
  return true;
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  // The shared template parses the text through Setup and hands back the module.
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace AutoMicMixerS
