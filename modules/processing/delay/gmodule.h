#pragma once
// The design module of a DELAY statement: the tap count and one group per
// tap of its delay in samples at 48 kHz and its bypass,
//   MODULE_NAME : DELAY {2}:{480, OFF}:{960 (20 ms), ON};
// with one input "A1" and one output per tap ("B1" ...). Tap n's parameters
// are "n>TIME" and "n>BYPASS" (or "n>1" and "n>2").

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "modules/processing/delay/param_and_meter.h"
#include "modules/processing/delay/tables.h"

namespace Delay {

// A DELAY parameter text; text after the last tap group is not read.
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
  // One channel per tap: its time and its bypass.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The channel's parameters wrapped so that their messages name the tap.
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  bool Quantize(IQuantizeHelper* helper) override;
  // "tap>parameter": a path without '>' sets the last-lookup error 99, a tap
  // out of range 2.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A DELAY parameter text of this module's tap count.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  virtual ~GModule() = default;

 private:
  Ref<ParamAndMeter> taps_;
  char levelName_[16] = {};
  char muteName_[16] = {};
};

}  // namespace Delay
