#pragma once
// The design module of a CROSSOVER2, CROSSOVER3 or CROSSOVER4 statement: one
// group per band, low band first, separated by punctuation,
//   MODULE_NAME : CROSSOVER3 {Lin24, 300, 0, OFF, OFF}:
//                            {Lin24, 300, Lin24, 3000, -2, OFF, OFF}:
//                            {Lin24, 3000, -3, ON, OFF};
// a band giving its high-pass edge (type, frequency) unless it is the low
// band, its low-pass edge unless it is the high band, then gain, polarity
// and mute. One input "A1", outputs "B1" (the high band) up to "Bn" (the low
// band). Band k's parameters are "k>GAIN" or "LOW>GAIN", "MID>HPF_FREQ",
// "HIGH>3" and so on.

#include <cstdint>
#include <string>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/crossover/tables.h"

namespace Crossover {

class ParamAndMeter;

// Reads the band groups of a crossover of outputs outputs into record, set
// order; text after the last group is not read.
bool ParseSetupText(ConfigTextCursor& text, int32_t outputs, ParamSet* record);

class GModule : public GUIModule {
 public:
  GModule(const char* name, const char* label, int32_t moduleNumber, int32_t outputs)
      : GUIModule(name, label, moduleNumber), outputs_(outputs) {}

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "CROSSOVERn"; -1 when the name and its terminator do not fit.
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // Four channels per band, low band first: its edges' types and
  // frequencies as levels, its mute and polarity as mutes.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The parameters of GetLevelMuteNames, titled by band and part ("L Freq",
  // "MupType").
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  // One band module per band, each driving its band's output and all fed
  // by what fed the crossover.
  bool Quantize(IQuantizeHelper* helper) override;
  // "band>parameter": a band word or number, then a parameter of that
  // band's kind. No '>' records the lookup error 99, a band the crossover
  // does not have 2.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  // Sets every band's parameters from record; false when a band fails.
  bool ApplySetupRecord(const ParamSet& record);

  // The module's band list.
  ParamAndMeter* Bands() const;

  virtual ~GModule() = default;

 private:

  int32_t outputs_;
  Ref<IGroupingInfo> bands_;
  std::string typeName_;
};

}  // namespace Crossover
