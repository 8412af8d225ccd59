#pragma once
// The design module of an RCMIXER statement: the shape key, one group per
// room and one group of the switches between neighbouring rooms,
//   MODULE_NAME : RCMIXER {4}:{0.0,O,-10.0,0}:{0.0,O,-10.0,0}:
//                 {0.0,O,-10.0,1}:{0.0,F,-10.0,1}:{F,O,O};
// a room is its local level (dB), its local select ("O" or "T" selects the
// local input, "F" does not), its global level (dB) and its global input
// (0 none, 1 to 4); a switch word is ON or OFF. Only the key 4 exists: four
// rooms and four global inputs. Inputs "A1".."A8" (local, then global),
// outputs "B1".."B4".
//
// Parameter names: "r>1" to "r>4" for room r (also "r>LocalInputLevel",
// "r>LocalInputSelect", "r>GlobalInputLevel", "r>GlobalInputSelect"), "5>j"
// for switch j.

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "modules/processing/rcmixer/param_and_meter.h"
#include "modules/processing/rcmixer/tables.h"

namespace RCMixer {

// Reads a parameter text; false at the first missing or unreadable item and
// for a key that is no shape.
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
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  bool Quantize(IQuantizeHelper* helper) override;
  // A name that does not split records the lookup error 99, a switch
  // number out of range the error 2; another first number fails without
  // one.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A parameter text: one merged action setting every room and switch.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  virtual ~GModule() = default;

 private:
  Ref<ParamAndMeter> parameters_;
};

}  // namespace RCMixer
