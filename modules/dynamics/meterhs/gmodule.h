#pragma once
// The design module of a METER or METERHS statement: one group of type,
// channel count and hold,
//   Levels (12) : METERHS {PEAK, 2, OFF};
// any one punctuation character between the items. One input per channel
// ("A1" .. "An"), no outputs.

#include <cstdint>

#include "dspbuild/param_module.h"
#include "modules/dynamics/meterhs/param_and_meter.h"
#include "modules/dynamics/meterhs/tables.h"

namespace MeterHS {

// Text after the hold word in the group is not examined. Channel counts
// outside 1 .. kMaxChannels fail.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

class GModule : public ParamModule<ParamAndMeter> {
 public:
  using ParamModule::ParamModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  // '{', the three values, '}': no mode prefix.
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "METERHS", whichever keyword made the module.
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // False until the block is allocated.
  bool GetMeterInfo(Ref<IMeterInfo>* out) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;

  virtual ~GModule() = default;
};

}  // namespace MeterHS
