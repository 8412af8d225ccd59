#pragma once
// The parameters of a graphic equaliser: 31 band gain sets (each with its
// centre frequency), then an on/off set for the bypass and one for the mute.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/geq/geq.h"

namespace GraphicEQ {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  bool Init(const SetupParam& setup);

  // The list behind a face made by CreateParamAndMeter; null for any other
  // object.
  static ParamAndMeter* From(IUnknown* object);

  // The graphic equaliser grouping kind, 6.
  int32_t GetGroupingType() override;

  HRESULT InternalQueryInterface(const IID& iid, void** out);

  virtual ~ParamAndMeter() = default;
};

}  // namespace GraphicEQ
