#pragma once
// The design module of an ARRAYEQ1 statement: one group of eight values,
//   MODULE_NAME : ARRAYEQ1 {1000, 2.0, -3, B, OFF, , 4, 60};
// frequency, tilt (the band's Q), gain, band type, bypass, CUSTOM (an empty
// field is OFF), element quantity and angle; one input "A1" and one output
// "B1". Its parameters are "1>FREQ", "1>TILT", ... "1>ANGLE" (or "1>1" to
// "1>8").
//
// The parameters are three sets of one filter band list: the band, the
// CUSTOM switch and the array set (quantity and angle, kept with the band's
// frequency, gain and Q). The module runs as a 3-band filter DSP module.

#include <cstdint>

#include "modules/processing/arrayeq/tables.h"
#include "modules/processing/filters/record_gmodule.h"

namespace ArrayEQ {

// An optional separator, then the group of eight values; text after a value
// in the group, a missing value or a wrong word refuses it.
bool ReadSetupText(ConfigTextCursor& text, ParamSet* out);

class GModule : public Filters::RecordGModuleOf<ParamSet, ReadSetupText> {
 public:
  GModule(const char* name, const char* label, int32_t moduleNumber);

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  // "1>parameter"; any other band part fails with the last-lookup error 2.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;

  virtual ~GModule() = default;
};

}  // namespace ArrayEQ
