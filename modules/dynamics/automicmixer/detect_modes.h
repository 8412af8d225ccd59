#pragma once
// The value parser of a channel's DetechMode: the mode's number ("1" .. "4")
// or its word, abbreviations accepted ("Thresh" is Threshold); it formats a
// mode as its number.

#include "framework/rc_object.h"
#include "modules/dynamics/automicmixer/tables.h"
#include "params/custom_param_parsers.h"

namespace AutoMicMixerS {

class CPPAmmsDetectModes : public CPPList_Simple {
 public:
  constexpr CPPAmmsDetectModes() : CPPList_Simple(DetectModeNames, 4) {}
};

// The one instance, made before any design is read; its last Release never
// frees it.
extern RCObject2WithoutDeleting<CPPAmmsDetectModes> DetectModesParser;

}  // namespace AutoMicMixerS
