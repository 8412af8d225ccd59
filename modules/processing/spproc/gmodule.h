#pragma once
// The design module of an SPPROC statement: the band count, the header and
// one group per band, separated by ':',
//   MODULE_NAME : SPPROC {2}:{Main, OFF, 0.0, 0.0, But24, 120.0, But24, 80.0, OFF, OFF}:
//                            {1000.0, 1.0, 0.0, -6.0, Band, OFF}:{4000.0, 2.0, -3.0, -6.0, Band, OFF};
// one input "A1" and one output "B1". The header's parameters are "0>word"
// ("0>EQGain", "0>3"), band k's "k>word" or "1>k>word" ("2>FREQ").

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/spproc/tables.h"

namespace SpeakerEQ2 {

class ParamAndMeter;

// Reads a whole statement into param; false for a band count outside 1 to
// 9, a missing ':' or a group the tables refuse.
bool ParseSetupText(ConfigTextCursor& text, Param* param);

class GModule : public GUIModule {
 public:
  using GUIModule::GUIModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "SPPROC".
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  // The module's own parameters (the gain among them), then the bands'.
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // None: the module has no level/mute pair.
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  // The delay tap (once quantized), then the gain, the module's own and
  // the bands' parameters; true only when all succeed.
  bool UpdateAllParameters() override;

  // Performs the set actions of param as one macro; false unless it has the
  // module's band count.
  bool ApplySetupRecord(const Param& param);

  int32_t GetBandCount() const { return bands_; }
  // The module's own parameter sets.
  ParamAndMeter* Parameters() const;

  virtual ~GModule() = default;

 private:
  // The set actions of param, in table order, as one macro.
  bool CreateSetMacro(const Param& param, Ref<IAction>* out);

  Ref<IGroupingInfo> gain_;
  Ref<IGroupingInfo> parameters_;
  Ref<IGroupingInfo> filters_;
  Ref<IProcessingParameterSet> delayTap_;
  int32_t bands_ = 0;
};

}  // namespace SpeakerEQ2
