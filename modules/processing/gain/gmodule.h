#pragma once
// The design module of a GAIN statement: one group of level and mute,
//   MODULE_NAME : GAIN {-6.5, OFF};
// with one input "A1" and one output "B1". Its parameters are "LEVEL" (or
// "1") and "MUTE" (or "2").

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/gain/tables.h"

namespace Gain {

class ParamAndMeter;

// Reads "{level, mute}"; text after the mute word in the group is ignored.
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
  // Channel 0 only: "1" (level) and "2" (mute).
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The level is wrapped so that its title message reads "Level".
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  // One gain grouping info over the level and the mute.
  bool CreateGroupingInfos(int32_t a, int32_t b, const ConfigTextCursor& text, Ref<IEnumGroupingInfos>* out) override;
  bool UpdateAllParameters() override;

  virtual ~GModule() = default;

 private:
  ParamAndMeter* Params() const;

  Ref<IGroupingInfo> params_;
};

}  // namespace Gain
