#pragma once
// The design module of a MATRIX or MATRIXHS statement: a square matrix of N
// inputs and N outputs (1 to 32) whose every crosspoint has a level and a
// switch,
//   MODULE_NAME : MATRIXHS {2}:{O,F,O,O}:{0.0,-6.0,-3.5,0.0};
// switches and levels input by input, output by output within an input
// ("O" or "T" passes, "F" is off). Inputs "A1".."AN", outputs "B1".."BN".
// Crosspoint k = i x N + j + 1 (input i, output j, 0-based) is "1>k" (its
// switch) and "2>k" (its level).

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "modules/processing/matrix/param_and_meter.h"
#include "modules/processing/matrix/tables.h"

namespace MatrixHS {

// Reads a parameter text; false at the first missing or unreadable item and
// for a count outside 1..kMaxChannels.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

class GModule : public GUIModule {
 public:
  using GUIModule::GUIModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "MATRIXHS", whichever keyword made the module.
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // The matrix offers no level/mute channel.
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  bool Quantize(IQuantizeHelper* helper) override;
  // "1>k" the switch, "2>k" the level of crosspoint k. A crosspoint number
  // out of range records the lookup error 2; another first number fails
  // without one.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A parameter text of this module's N.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  virtual ~GModule() = default;

 private:
  Ref<ParamAndMeter> crosspoints_;
};

}  // namespace MatrixHS
