#pragma once
// The parameters of one signal generator: its class's sets, built from the
// parsed record, set 0 always the type list.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/siggen/tables.h"

namespace SignalGenerator {

class ParamAndMeter_Base : public ParamAndMeterBase {
 public:
  explicit ParamAndMeter_Base(const GeneratorClass& kind) : kind_(kind) {}

  // The sets of the class from the record; a record of a type the class
  // does not take is refused.
  bool Init(const ParamSet& record);

  bool Accepts(int32_t type) const { return type >= kind_.firstType && type <= kind_.lastType; }
  const GeneratorClass& Kind() const { return kind_; }

  // 8 sine, 9 noise, 10 sweep.
  int32_t GetGroupingType() override { return kind_.groupingType; }

  virtual ~ParamAndMeter_Base() = default;

 private:
  const GeneratorClass& kind_;
};

// Type, frequency, gain and mute.
class ParamAndMeter_Sin : public ParamAndMeter_Base {
 public:
  ParamAndMeter_Sin() : ParamAndMeter_Base(SineClass) {}
};

// Type (white or pink), gain and mute.
class ParamAndMeter_Noise : public ParamAndMeter_Base {
 public:
  ParamAndMeter_Noise() : ParamAndMeter_Base(NoiseClass) {}
};

// Type, gain and mute, fast, repeat and trigger.
class ParamAndMeter_Sweep : public ParamAndMeter_Base {
 public:
  ParamAndMeter_Sweep() : ParamAndMeter_Base(SweepClass) {}
};

// The parameter object of P (one of the three) made from the record.
template <class P>
bool CreateParamAndMeter(const ParamSet& record, Ref<ParamAndMeter_Base>* out) {
  return CreateObject<RCObject2<P, ParamSet>>(record, out);
}

}  // namespace SignalGenerator
