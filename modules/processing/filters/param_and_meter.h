#pragma once
// The band engine: the bands of one filter, band i being parameter set i
// (a filter band set of frequency, Q, gain, slope, type and bypass). The
// parametric equaliser and every family with filters of its own (array,
// tone-control and speaker equalisers, the dynamics modules) keep their bands
// here and name, find and apply their parameters through it.

#include <cstdint>

#include "dspbuild/param_and_meter.h"

struct IName2;

namespace Filters {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  explicit ParamAndMeter(int32_t declaredBands) : declaredBands_(declaredBands) {}

  // The band list behind a grouping face made by CreateParamAndMeter; null
  // for any other object.
  static ParamAndMeter* From(IGroupingInfo* info);

  // (number of bands << 16) + 5.
  int32_t GetGroupingType() override;

  // Appends a band whose gain runs from -gainLimit to +gainLimit dB.
  bool AddBand(float gainLimit, float freq, float q, float gain, float slope, int32_t type, bool bypass);
  // Names band i's parameters prefix ">" i+1 ">" FREQ (Q, GAIN, ...) after
  // the module's name; a null prefix is empty.
  bool CreateBandUAPs(IName2* moduleName, const char* prefix);
  // band is 1-based; path names a parameter within the band ("GAIN", "3").
  bool FindBandParameter(int32_t band, const char* path, Ref<IUserAccessibleParameter>* out);

  int32_t GetBandCount() const { return GetParameterSetCount(); }
  bool GetBand(int32_t index, Ref<IProcessingParameterSet>* out) const { return GetParameterSet(index, out); }
  int32_t GetDeclaredBands() const { return declaredBands_; }

  HRESULT InternalQueryInterface(const IID& iid, void** out);

  virtual ~ParamAndMeter() = default;

 private:
  int32_t declaredBands_;
};

}  // namespace Filters
