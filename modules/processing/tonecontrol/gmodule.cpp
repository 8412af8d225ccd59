/*
 * Reads a TONECTLEQ statement and builds its design module. ReadSetupText fills a ParamSet with
 * three gains and three bypasses. Setup puts them on a new three-band filter list, whose
 * frequencies, Qs and types come from FixedBands, then hands that list to the module.
 * ReadSetupText is also the reader given to RecordGModuleOf.
 */
#include "modules/processing/tonecontrol/gmodule.h"

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "control/bulk_setup_action.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/parameter_text.h"
#include "modules/processing/tonecontrol/tonecontrol.h"

namespace ToneControlEQ {

bool ReadSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  ConfigTextCursor group;
  // Text with no group, such as a bare list of the six values, is refused here.
  if (!text.ReadGroup(&opening, &group)) return false;
  // Gain and bypass of each band in turn.
  return ReadSeparatedItems(&group, kParamCount, [&](int32_t k) {
    // Items alternate gain and bypass: k = 3 is odd, so it reads bypass[3 / 2], the mid band's
    // bypass.
    return k % 2 == 0 ? group.ReadFloat(&out->gain[k / 2]) : ReadOnOff(&group, &out->bypass[k / 2]);
  });
}

GModule::GModule(const char* name, const char* label, int32_t moduleNumber)
    : RecordGModuleOf(name, label, moduleNumber, Shape) {}

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ReadSetupText(text, &record)) return false;
  Ref<IGroupingInfo> made;
  if (!Filters::CreateParamAndMeter(kBandCount, &made)) return false;
  Filters::ParamAndMeter* bands = Filters::ParamAndMeter::From(made.get());
  for (int32_t i = 0; i < kBandCount; ++i) {
    const FixedBand& band = FixedBands[i];
    // Every band is bounded to 15 dB of boost or cut and given slope 6, whatever the record holds.
    if (!bands->AddBand(kGainLimit, band.freq, band.q, record.gain[i], kBandSlope, band.type, record.bypass[i])) {
      return false;
    }
  }
  // The module adopts the list only once all three bands are in it.
  if (bands->GetBandCount() != kBandCount || !Adopt(std::move(made))) return false;
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace ToneControlEQ
