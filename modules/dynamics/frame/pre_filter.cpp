/*
 * Builds a pre-filter in two stages: a filter band list named by declaredBands and filled band by
 * band in span order, then a filter module with terminals over that list. *list and *filter are
 * written only after every step has succeeded, so any failure leaves both untouched.
 */
#include "modules/dynamics/frame/pre_filter.h"

#include "dspbuild/module_interfaces.h"
#include "dspbuild/param_and_meter.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"

bool CreatePreFilter(const char* name, int32_t declaredBands, std::span<const PreFilterBand> bands, bool highQ,
                     Ref<IGroupingInfo>* list, Ref<IQuantizedModule>* filter) {
  Ref<IGroupingInfo> grouping;
  if (!Filters::CreateParamAndMeter(declaredBands, &grouping)) return false;
  Filters::ParamAndMeter* made = Filters::ParamAndMeter::From(grouping.get());
  // From gives null when the grouping is not a Filters::ParamAndMeter.
  if (!made) return false;
  for (const PreFilterBand& band : bands) {
    // The first band that is refused stops the build.
    if (!made->AddBand(band.gainLimit, band.frequency, band.q, band.gain, band.slope, band.type, band.bypass)) {
      return false;
    }
  }
  Ref<IQuantizedModule> module;
  if (!Filters::CreateQModuleWithTerminals(name, grouping.get(), highQ, &module)) return false;
  *list = std::move(grouping);
  *filter = std::move(module);
  return true;
}
