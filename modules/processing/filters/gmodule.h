#pragma once
// The design module of a PARAMEQ statement: a count group, a separator and
// one band group per band,
//   MODULE_NAME : PARAMEQ {2}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -12, HS, ON};
// with one input "A1" and one output "B1". Band n's parameters are "n>FREQ",
// "n>Q", "n>GAIN", "n>SLOPE", "n>TYPE" and "n>BYPASS" (or their numbers 1
// to 6).

#include <cstdint>
#include <vector>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/filters/tables.h"

namespace Filters {

class ParamAndMeter;

class GModule : public GUIModule {
 public:
  GModule(const char* name, const char* label, int32_t moduleNumber);
  // Runs GUIModule::Initialize on a copy of the MODULE loader's record.
  bool Init(const SetupParam& param);

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // Four channels per band: frequency, Q, gain with the bypass as its mute,
  // and type.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The parameters of GetLevelMuteNames, wrapped so that their messages
  // name the band ("B3 Q", "B1BypsOn").
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  bool Quantize(IQuantizeHelper* helper) override;
  // "band>parameter" with band 1 to the band count; anything else fails
  // with the last-lookup error 2.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A PARAMEQ parameter text for this module's band count; fewer band
  // groups than the count set only the bands given.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  // Sets band i's parameters from record i.
  bool ApplyBandRecords(const std::vector<BandParam2>& records);

  virtual ~GModule() = default;

 private:
  ParamAndMeter* Bands() const;

  Ref<IGroupingInfo> bands_;
  char levelName_[24] = {};
  char muteName_[24] = {};
};

}  // namespace Filters
