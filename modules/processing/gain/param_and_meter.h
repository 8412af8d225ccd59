#pragma once
// The parameters of one gain stage: a single gain set (level and mute).

#include <cstdint>

#include "dspbuild/param_and_meter.h"

namespace Gain {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  struct SetupParam {
    float level;
    bool mute;
  };

  bool Init(const SetupParam& setup);

  // The list behind a face made by CreateParamAndMeter; null for any other
  // object.
  static ParamAndMeter* From(IUnknown* object);

  // The gain grouping kind, 4.
  int32_t GetGroupingType() override;

  HRESULT InternalQueryInterface(const IID& iid, void** out);

  virtual ~ParamAndMeter() = default;
};

}  // namespace Gain
