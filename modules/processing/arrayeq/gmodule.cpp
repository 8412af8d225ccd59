/*
 * Builds an array EQ module as a single-band filter of the band engine. The setup text is parsed
 * into a ParamSet. A one-band parameter-and-meter block then gets the filter band, a CUSTOM on/off
 * set and an array set. The array set is built from the element quantity and angle and is handed
 * the band's frequency, gain and Q parameters. The block is adopted only once every part has been
 * built, so any failure leaves the module without one. Parameter lookups accept only band 1 and
 * pass the parameter name on to the record lookup.
 */
#include "modules/processing/arrayeq/gmodule.h"

#include <string>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "modules/processing/arrayeq/arrayeq.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "params/pps_creators.h"
#include "params/pps_eq_sets.h"
#include "params/uap_accessors.h"

namespace ArrayEQ {

namespace {

constexpr float kGainLimit = 20.0f;
// The band starts as an "SA" band whatever TYPE says, with slope 0 (outside
// the slope parameter's -12..-6, as the module has always made it); the TYPE
// read reaches the band when a setup record or action is applied.
constexpr float kBandSlope = 0.0f;
constexpr int32_t kBandType = 6;

}  // namespace

bool ReadSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char separator = 0;
  // The punctuation before the group is consumed, and its value is ignored.
  text.ReadPunct(&separator);
  char opening = 0;
  ConfigTextCursor group;
  return text.ReadGroup(&opening, &group) && ParseSetupParameters(group, SetupParamTable, kParamCount, out);
}

GModule::GModule(const char* name, const char* label, int32_t moduleNumber)
    : RecordGModuleOf(name, label, moduleNumber, Shape) {}

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ReadSetupText(text, &record)) return false;
  Ref<IGroupingInfo> made;
  // The block is created with room for one band only, which is why FindParameter accepts nothing
  // but band 1.
  if (!Filters::CreateParamAndMeter(1, &made)) return false;
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(made.get());
  if (!bands->AddBand(kGainLimit, record.freq, record.tilt, record.gain, kBandSlope, kBandType, record.bypass)) {
    return false;
  }

  Ref<IProcessingParameterSet> custom;
  if (!CreateProcessingPS_NoEffectOnOff(record.custom, &custom) || !bands->SetParameterSet(kCustomSet, custom.get())) {
    return false;
  }

  IProcessingParameterSet* band = bands->ParameterSetAt(kBandSet);
  Ref<IUAP_Analog> freq, gain, q;
  // The array set is built from these three band parameters, so all of them must exist before the
  // set is created.
  if (!GetUapAnalog(band, ProcessingPS_Filter::kSlotFreq, &freq) ||
      !GetUapAnalog(band, ProcessingPS_Filter::kSlotGain, &gain) ||
      !GetUapAnalog(band, ProcessingPS_Filter::kSlotQ, &q)) {
    return false;
  }
  Ref<IProcessingParameterSet> array;
  // The quantity is narrowed to 16 bits; for example, a quantity of 4 reaches the set as 4.
  if (!CreateProcessingPS_ArrayEQ(static_cast<uint16_t>(record.quantity), record.angle, freq.get(), gain.get(),
                                  q.get(), &array) ||
      !bands->SetParameterSet(kArraySet, array.get())) {
    return false;
  }

  if (!Adopt(std::move(made))) return false;
  // A caller that asks for no action still gets a fully built module.
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string bandText, parameter;
  bool bandQuoted = false, parameterQuoted = false;
  if (!ParseTerminalReference(path, &bandText, &bandQuoted, &parameter, &parameterQuoted)) return false;
  int32_t band = 0;
  // Text that is not an integer is treated the same as any band other than 1: it records an
  // out-of-range lookup error.
  if (!ParseIntText(bandText.c_str(), &band) || band != 1) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  return RecordGModule::FindParameter(parameter.c_str(), parser, uap);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace ArrayEQ
