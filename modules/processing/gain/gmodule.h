#pragma once
// The design module of a GAIN statement: one group of level and mute,
//   MODULE_NAME : GAIN {-6.5, OFF};
// with one input "A1" and one output "B1". Its parameters are "LEVEL" (or
// "1") and "MUTE" (or "2").

#include <cstdint>
#include <span>

#include "control/grouping_interfaces.h"
#include "modules/processing/gain/param_and_meter.h"
#include "modules/processing/gain/tables.h"
#include "modules/processing/table_gmodule.h"

namespace Gain {

// Reads "{level, mute}"; text after the mute word in the group is ignored.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// The family as the table module sees it.
struct Family {
  using ParamSet = Gain::ParamSet;
  static constexpr const char* kTypeKeyword = "GAIN";
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return Gain::ParseSetupText(text, out); }
  static bool CreateParamAndMeter(const ParamSet& record, Ref<IGroupingInfo>* out);
  // Channel 0 only: "1" (level) and "2" (mute).
  static int32_t LevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath);
  static const char* LevelTitle(int32_t) { return "Level"; }
  // A gain stage has no high-Q form.
  static bool CreateQModule(const char* name, ParamAndMeter* list, bool highQ, Ref<IQuantizedModule>* out);
};

class GModule : public TableGModule<Family, ParamAndMeter> {
 public:
  using TableGModule::TableGModule;

  // One gain grouping info over the level and the mute.
  bool CreateGroupingInfos(int32_t a, int32_t b, const ConfigTextCursor& text, Ref<IEnumGroupingInfos>* out) override;

  virtual ~GModule() = default;
};

}  // namespace Gain
