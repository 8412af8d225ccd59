#pragma once
// The speaker processor's own parameters: the preset name and flag, the
// gain stage's level and mute (set 2, the gain stage's own set), the
// alignment delay, and the low-pass (set 4) and high-pass (set 5) edges.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/spproc/tables.h"

namespace SpeakerEQ2 {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  bool Init(const Param& param);

  // The list behind a face made by CreateParamAndMeter; null for any other
  // object.
  static ParamAndMeter* From(IUnknown* object);

  // 17.
  int32_t GetGroupingType() override;

  HRESULT InternalQueryInterface(const IID& iid, void** out);

  virtual ~ParamAndMeter() = default;
};

}  // namespace SpeakerEQ2
