#pragma once
// The bands of one crossover: one crossover band set per band, in set order
// (the high band first), with the kind of each.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/crossover/tables.h"

namespace Crossover {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  explicit ParamAndMeter(int32_t outputs) : outputs_(outputs) {}
  bool Init(const NullStruct&);

  // The list behind a face made by CreateParamAndMeter; null for any other
  // object.
  static ParamAndMeter* From(IUnknown* object);

  // (outputs << 16) + 13.
  int32_t GetGroupingType() override;

  // Appends a band of that kind; false once the list holds a band per
  // output.
  bool AddBand(int32_t kind, float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity, float lpfFreq,
               int32_t lpfType);

  int32_t GetOutputs() const { return outputs_; }
  // The kind of the band at set; -1 for a set not added.
  int32_t GetKind(int32_t set) const;
  // The parameter table of the band at set; false for a set not added or
  // a kind without one.
  bool GetBandTable(int32_t set, const SetupParamDescriptor** table, int32_t* count) const;

  HRESULT InternalQueryInterface(const IID& iid, void** out);

  virtual ~ParamAndMeter() = default;

 private:
  int32_t outputs_;
  int32_t kinds_[kMaxOutputs] = {-1, -1, -1, -1};
};

}  // namespace Crossover
