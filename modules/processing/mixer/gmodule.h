#pragma once
// The design module of a STDMIXER statement: its shape, then one level and
// mute per input, one per output, and one hexadecimal switch word per input
// (output 1 in the top bit),
//   MODULE_NAME : STDMIXER {4,4}:{0.0,F,0.0,F,-6.0,F,0.0,O}:
//                 {0.0,F,0.0,F,0.0,F,0.0,F}:{80000000,40000000,20000000,10000000};
// the separators between the groups may be left out. Only the shapes of
// MixerShapes exist. Inputs "A1".., outputs "B1"..
//
// Parameter names: "In>n" (level of input (n+1)/2 for odd n, its mute for
// even n), "Out>n" likewise, "CrossPoint>n" (input n's packed switch row),
// "CrossPoint2>(l,m)" (the switch of input l onto output m); the groups are
// also "1" to "4".

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "modules/processing/mixer/param_and_meter.h"
#include "modules/processing/mixer/tables.h"

namespace Mixer {

// Reads a parameter text; false at the first missing or unreadable item and
// for a shape that does not exist.
bool ParseSetupText(ConfigTextCursor& text, ParamSet2* out);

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
  // A name that does not split or an unknown group records the lookup
  // error 2; a number out of range fails without one. Only "CrossPoint"
  // hands out a parser.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A parameter text of any shape.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  virtual ~GModule() = default;

 private:
  bool NameParameter(int32_t set, int32_t slot, const std::string& suffix);

  Ref<ParamAndMeter> parameters_;
};

}  // namespace Mixer
