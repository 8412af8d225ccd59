#pragma once
// The design module of a TONECTLEQ statement: the gain and bypass of the low,
// mid and high band, any punctuation between two values,
//   MODULE_NAME : TONECTLEQ {3, OFF, -2.5, OFF, 0, ON};
// with one input "A1" and one output "B1". Its parameters are "LOW_GAIN",
// "LOW_BYPASS", "MID_GAIN", ... "HIGH_BYPASS" (or "1" to "6"); the bands'
// frequencies, Qs, slopes and types are fixed.

#include <cstdint>

#include "modules/processing/filters/record_gmodule.h"
#include "modules/processing/tonecontrol/tables.h"

namespace ToneControlEQ {

// The group of six values; text after the high band's bypass is not read.
bool ReadSetupText(ConfigTextCursor& text, ParamSet* out);

class GModule : public Filters::RecordGModuleOf<ParamSet, ReadSetupText> {
 public:
  GModule(const char* name, const char* label, int32_t moduleNumber);

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;

  virtual ~GModule() = default;
};

}  // namespace ToneControlEQ
