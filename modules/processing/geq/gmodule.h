#pragma once
// The design module of a GEQ statement: one group of the 31 band gains,
// each followed by a separator, then the bypass and the mute,
//   MODULE_NAME : GEQ {0, 0, ... 0, OFF, OFF};
// with one input "A1" and one output "B1". Band k's gain is the parameter
// "k"; the bypass is "BYPASS" (or "32"), the mute "MUTE" (or "33").

#include <cstdint>
#include <span>

#include "control/grouping_interfaces.h"
#include "modules/processing/geq/param_and_meter.h"
#include "modules/processing/geq/tables.h"
#include "modules/processing/table_gmodule.h"

namespace GraphicEQ {

// Reads the statement's group; text after it is not read.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// The family as the table module sees it.
struct Family {
  using ParamSet = GraphicEQ::ParamSet;
  static constexpr const char* kTypeKeyword = "GEQ\nGRAPHIC_EQ";
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return GraphicEQ::ParseSetupText(text, out); }
  static bool CreateParamAndMeter(const ParamSet& record, Ref<IGroupingInfo>* out);
  // One channel per band: its gain as the level, titled with the band's
  // label ("1kHz"); no mute.
  static int32_t LevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath);
  static const char* LevelTitle(int32_t channel) { return Bands[channel].label; }
  static bool CreateQModule(const char* name, ParamAndMeter* list, bool highQ, Ref<IQuantizedModule>* out) {
    return GraphicEQ::CreateQModule(name, list, highQ, out);
  }
};

class GModule : public TableGModule<Family, ParamAndMeter> {
 public:
  using TableGModule::TableGModule;

  // Sets every parameter from record, as the module's setup action does.
  bool ApplySetupRecord(const ParamSet& record);

  virtual ~GModule() = default;
};

}  // namespace GraphicEQ
