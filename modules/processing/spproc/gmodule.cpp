/*
 * Turns an SPPROC statement into a design module and, once quantized, into a fixed DSP chain.
 * ParseSetupText fills a Param record, and Setup builds three groupings from it: the module's own
 * header sets, a gain stage whose level set is also the module's gain set, and a filter grouping
 * of the bands. Paths, write-back and set macros run over the own sets first, then the bands.
 * Quantize needs Setup done; it keeps the delay tap so later updates reach it.
 */
#include "modules/processing/spproc/gmodule.h"

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_match.h"
#include "config/name.h"
#include "control/action_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/setup_text_writer.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/gain/gain.h"
#include "modules/processing/gain/param_and_meter.h"
#include "modules/processing/spproc/param_and_meter.h"
#include "modules/processing/spproc/spproc.h"
#include "params/pps_creators.h"

namespace SpeakerEQ2 {

namespace {

constexpr const char kTypeName[] = "SPPROC";
// The text writer's code for a value that closes its group and is followed
// by a separator.
constexpr int32_t kGroupEndFlags = 22;
// The most set actions a statement can make: the header's and nine bands'.
constexpr int32_t kMaxSetActions = kHeaderParamCount + kMaxBands * Filters::kBandParamCount;

// The next group's inner text through the table into record.
bool ReadGroupInto(ConfigTextCursor& text, const SetupParamDescriptor* table, int32_t count, void* record) {
  char opening = 0;
  ConfigTextCursor inner;
  // The group's opening character is taken but not looked at. The result is false when no group
  // follows or when the table refuses the group's values.
  return text.ReadGroup(&opening, &inner) && ParseSetupParameters(inner, table, count, record);
}

// A number of decimal digits only, 1 to count.
bool ParseBand(const std::string& text, int32_t count, int32_t* band) {
  int32_t value = 0;
  // Refuses empty text, non-digits and values outside 1 to count; with two bands, "2" gives band 2
  // and "3" gives false.
  if (text.empty() || !ParseDigits(text.c_str(), -1, &value) || value < 1 || value > count) return false;
  *band = value;
  return true;
}

}  // namespace

// param is reset first, so each call starts from the defaults; on a false return it may hold part
// of the text.
bool ParseSetupText(ConfigTextCursor& text, Param* param) {
  *param = Param{};
  char opening = 0;
  ConfigTextCursor count;
  // The count group must hold an integer from kMinBands to kMaxBands. The header that follows is
  // read into param's own fields through SetupParamTable.
  if (!text.ReadGroup(&opening, &count) || !ReadIntInRange(&count, &param->bands, kMinBands, kMaxBands)) return false;
  if (!ExpectPunct(&text, ':') || !ReadGroupInto(text, SetupParamTable, kHeaderParamCount, param)) return false;
  // The name is required in the text but belongs to nothing.
  param->iniPresetName = "";
  // Exactly bands groups are read, each after a ':'. A count of 2 with only one band group fails
  // at the missing second ':'. Anything after the last group is left on the cursor.
  for (int32_t band = 0; band < param->bands; ++band) {
    if (!ExpectPunct(&text, ':') ||
        !ReadGroupInto(text, Filters::BandParamTable, Filters::kBandParamCount, &param->band[band])) {
      return false;
    }
  }
  return true;
}

ParamAndMeter* GModule::Parameters() const { return ParamAndMeter::From(parameters_.get()); }

// Parses the text and makes one input and one output terminal before building the groupings. The
// members are assigned only after every step has succeeded, so a refused statement leaves them as
// they were.
bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  Param param;
  if (!ParseSetupText(text, &param) || !CreateInputTerminals(1) || !CreateOutputTerminals(1)) return false;
  Ref<IGroupingInfo> parameters, gain, filters;
  if (!CreateParamAndMeter(param, &parameters) || !Gain::CreateParamAndMeter(param.EQGain, false, &gain)) return false;
  // The level and mute are one set, seen by the gain stage and as the
  // module's own set 2.
  IProcessingParameterSet* level = Gain::ParamAndMeter::From(gain.get())->ParameterSetAt(0);
  // The gain stage's set 0 becomes the module's kSetGain, so values written through the module's
  // gain set reach the gain stage's writers.
  if (!level || !ParamAndMeter::From(parameters.get())->SetParameterSet(kSetGain, level)) return false;
  if (!Filters::CreateParamAndMeter(param.bands, &filters)) return false;
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(filters.get());
  for (int32_t i = 0; i < param.bands; ++i) {
    const Filters::BandParam2& b = param.band[i];
    // Each band takes the fixed kBandGainLimit and kBandSlope, not b.slope, so every band's slope
    // parameter starts at the same value whatever its group says.
    if (!bands->AddBand(kBandGainLimit, b.freq, b.q, b.gain, kBandSlope, b.type, b.bypass)) return false;
  }
  gain_ = std::move(gain);
  parameters_ = std::move(parameters);
  filters_ = std::move(filters);
  bands_ = param.bands;
  // Without an out-pointer no bulk setup action is made; with one, the action keeps param as its
  // record.
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, param, setupAction);
}

// For two bands the writer sees "char {", "int 22 2", the header values, then "text 22 " with band
// 0, then "text 22 " with band 1, then "char }".
bool GModule::WriteParameters(ISetupTextWriter* writer) {
  if (!writer->PutChar('{') || !writer->PutInt(kGroupEndFlags, bands_) ||
      !ParamAndMeter::From(parameters_.get())->WriteParameterValues(SetupParamTable, kHeaderParamCount, writer)) {
    return false;
  }
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(filters_.get());
  for (int32_t band = 0; band < bands_; ++band) {
    if (!writer->PutText(kGroupEndFlags, "") ||
        !bands->WriteParameterValues(Filters::BandParamTable, Filters::kBandParamCount, writer, band,
                                     Filters::BandParamStride)) {
      return false;
    }
  }
  return writer->PutChar('}');
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeName, buffer, size); }

// Needs Setup first, because it dereferences both groupings. The header parameters are created
// under "0" and the bands under ">1".
bool GModule::CreateParameters() {
  Ref<IName2> name;
  return GetNameObject(&name) &&
         ParamAndMeter::From(parameters_.get())->CreateUAPs(name.get(), "0", SetupParamTable, kHeaderParamCount) &&
         Filters::ParamAndMeter::From(filters_.get())->CreateBandUAPs(name.get(), ">1");
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  std::vector<Ref<IUserAccessibleParameter>> members;
  // The gain grouping is not walked: its level set is already among the own sets as kSetGain, so
  // the level appears once.
  for (IGroupingInfo* info : {parameters_.get(), filters_.get()}) {
    Ref<IEnumXXX<IUserAccessibleParameter>> each;
    if (!info->EnumGroupingMembers(&each)) return false;
    Ref<IUserAccessibleParameter> member;
    uint32_t fetched = 0;
    while (each->Next(1, &member, &fetched) == S_OK && fetched == 1) members.push_back(member);
  }
  return CreateUAPEnumerator(members.data(), members.data() + members.size(), out);
}

int32_t GModule::GetGroupingType() { return parameters_->GetGroupingType(); }

// Two bands, traced: "2>FREQ" gives n 2 and no second '>', so band 2. "1>2>FREQ" reaches the same
// band in the grouped form. "0>EQGain>1" has a second '>' but n is 0, so nothing is found. ">FREQ"
// fails on first == 0, and "x>FREQ" fails on its digits.
bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>* uap) {
  if (!path) return false;
  const std::string text = path;
  const size_t first = text.find('>');
  int32_t n = 0;
  if (first == std::string::npos || first == 0 || !ParseDigits(text.substr(0, first).c_str(), -1, &n)) return false;
  const std::string rest = text.substr(first + 1);
  const size_t second = rest.find('>');
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(filters_.get());
  int32_t band = 0;
  if (second != std::string::npos) {
    // "1>band>word": the bands as a group of their own.
    return n == 1 && ParseBand(rest.substr(0, second), bands_, &band) &&
           bands->FindBandParameter(band, rest.substr(second + 1).c_str(), uap);
  }
  // n 0 is the header, found by keyword or by slot in SetupParamTable, so "0>EQGain" and "0>3"
  // give the same parameter.
  if (n == 0) {
    return ParamAndMeter::From(parameters_.get())
        ->FindParameter(rest.c_str(), SetupParamTable, kHeaderParamCount, nullptr, uap);
  }
  // Any other n is a 1-based band number; above the band count nothing is found.
  return n <= bands_ && bands->FindBandParameter(n, rest.c_str(), uap);
}

bool GModule::CreateSetMacro(const Param& param, Ref<IAction>* out) {
  // A record of another band count is refused, so its per-band actions always line up with the
  // module's bands.
  if (param.bands != bands_) return false;
  // The header's actions fill the front of the array, and each band's are appended at actions +
  // made. The header count plus nine bands' worth fits in kMaxSetActions.
  Ref<IAction> actions[kMaxSetActions];
  int32_t made = 0;
  if (!ParamAndMeter::From(parameters_.get())
           ->CreateSetActions(SetupParamTable, kHeaderParamCount, &param, actions, kHeaderParamCount, 0, nullptr,
                              &made)) {
    return false;
  }
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(filters_.get());
  for (int32_t band = 0; band < bands_; ++band) {
    int32_t filled = 0;
    if (!bands->CreateSetActions(Filters::BandParamTable, Filters::kBandParamCount, &param.band[band],
                                 actions + made, Filters::kBandParamCount, band, Filters::BandParamStride, &filled)) {
      return false;
    }
    made += filled;
  }
  std::vector<IAction*> range;
  return MakeArrayRange(actions, made, &range) && CreateActionMacroFromRange(range, out);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  Param param;
  // A null cursor gives false. The text is parsed afresh and must have the module's band count.
  return text && ParseSetupText(*text, &param) && CreateSetMacro(param, out);
}

bool GModule::ApplySetupRecord(const Param& param) {
  Ref<IAction> macro;
  Ref<IPUIValue> value;
  return CreateSetMacro(param, &macro) && CreatePUIValue(0, 0, nullptr, 0, &value) && macro->Perform(value.get(), 0);
}

bool GModule::UpdateAllParameters() {
  // The tap exists once the module is quantized; before, there is nothing
  // of it to write.
  if (delayTap_) {
    delayTap_->QueueUpdate();
    delayTap_->NotifyAllChanged();
  }
  // Each result is taken before they are combined, so all three groupings are updated even when
  // one fails.
  const bool gain = Gain::ParamAndMeter::From(gain_.get())->UpdateAllParameters();
  const bool own = ParamAndMeter::From(parameters_.get())->UpdateAllParameters();
  const bool bands = Filters::ParamAndMeter::From(filters_.get())->UpdateAllParameters();
  return gain && own && bands;
}

// The edges use the module's own low-pass and high-pass sets and the band filter uses the filter
// grouping, so the design module's parameters drive those DSP modules directly.
bool GModule::Quantize(IQuantizeHelper* helper) {
  if (!helper) return false;
  ParamAndMeter* parameters = ParamAndMeter::From(parameters_.get());
  Ref<IQuantizedModule> gain, lowPass, highPass, bandPass, delay;
  if (!Gain::CreateQModule((name_ + "/GAIN").c_str(), gain_.get(), true, &gain) ||
      !Crossover::CreateQM_XOver_Edge((name_ + "/LPF").c_str(), IsHighQ(), parameters->ParameterSetAt(kSetLowPass),
                                      nullptr, &lowPass) ||
      !Crossover::CreateQM_XOver_Edge((name_ + "/HPF").c_str(), IsHighQ(), parameters->ParameterSetAt(kSetHighPass),
                                      nullptr, &highPass) ||
      !Filters::CreateQModuleWithTerminals((name_ + "/BandPass").c_str(), filters_.get(), IsHighQ(), &bandPass)) {
    return false;
  }
  Ref<IOutputTerminal> output;
  Ref<IProcessingParameterSet> tap;
  if (!GetOutputTerminalAt(0, &output) || !CreateProcessingPS_DelayTap(0.0f, false, &tap)) return false;
  IProcessingParameterSet* const taps[] = {tap.get()};
  IOutputTerminal* const outputs[] = {output.get()};
  // The delay's single output is the module's own output terminal, so the end of the chain drives
  // B1 without further wiring.
  if (!Delay::CreateQModule((name_ + "/Delay").c_str(), taps, taps + 1, outputs, outputs + 1, &delay)) return false;
  // Kept so UpdateAllParameters can queue and notify the tap from now on.
  delayTap_ = std::move(tap);

  // What fed the module feeds the gain stage; an unconnected input stays
  // unconnected.
  Ref<IOutputTerminal> source;
  // The module's A1 is emptied, and its former source, if any, is moved to the gain stage's A1.
  if (!DisconnectInput(GetInterface(), "A1", &source)) return false;
  if (source && !ConnectToInput(source.get(), gain.get(), "A1")) return false;
  if (!ConnectTerminals(gain.get(), "B1", lowPass.get(), "A1") ||
      !ConnectTerminals(lowPass.get(), "B1", highPass.get(), "A1") ||
      !ConnectTerminals(highPass.get(), "B1", bandPass.get(), "A1") ||
      !ConnectTerminals(bandPass.get(), "B1", delay.get(), "A1")) {
    return false;
  }
  // Added in chain order: gain, LPF, HPF, BandPass, Delay.
  for (const Ref<IQuantizedModule>& module : {gain, lowPass, highPass, bandPass, delay}) {
    if (!helper->AddQuantizedModule(module.get())) return false;
  }
  return true;
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace SpeakerEQ2
