#pragma once
// The design module of a GEQ statement: one group of the 31 band gains,
// each followed by a separator, then the bypass and the mute,
//   MODULE_NAME : GEQ {0, 0, ... 0, OFF, OFF};
// with one input "A1" and one output "B1". Band k's gain is the parameter
// "k"; the bypass is "BYPASS" (or "32"), the mute "MUTE" (or "33").

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/geq/tables.h"

namespace GraphicEQ {

class ParamAndMeter;

// Reads the statement's group; text after it is not read.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

class GModule : public GUIModule {
 public:
  using GUIModule::GUIModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // One channel per band: its gain as the level, no mute.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The level titled with the band's label ("1kHz").
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  // Sets every parameter from record, as the module's setup action does.
  bool ApplySetupRecord(const ParamSet& record);

  virtual ~GModule() = default;

 private:
  ParamAndMeter* Params() const;

  Ref<IGroupingInfo> params_;
};

}  // namespace GraphicEQ
