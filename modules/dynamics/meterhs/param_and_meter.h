#pragma once
// The parameter side of a meter design module: the type, channel and hold
// sets, the channel count, and the meter of its channels once the block is
// allocated (the frame's meter storage; a meter has no stereo form and no
// side chain).

#include <cstdint>

#include "dspbuild/meter_info.h"
#include "modules/dynamics/frame/dynamics_param_and_meter.h"
#include "modules/dynamics/meterhs/tables.h"

namespace MeterHS {

inline constexpr int32_t kGroupingKind = 19;

class ParamAndMeter : public DynamicsParamAndMeter {
 public:
  explicit ParamAndMeter(int32_t channels) : DynamicsParamAndMeter(false, kGroupingKind), channels_(channels) {}
  bool Init(const ParamSet& record);

  int32_t GetChannelCount() const { return channels_; }
  // The channel count in the high half (its low 16 bits), the kind in the
  // low one.
  int32_t GetGroupingType() override {
    return static_cast<int32_t>((static_cast<uint32_t>(channels_) & 0xFFFFu) << 16 | kGroupingKind);
  }

  virtual ~ParamAndMeter() = default;

 private:
  int32_t channels_;
};

bool CreateParamAndMeter(const ParamSet& record, Ref<ParamAndMeter>* out);

// Hands the meter of a meter DSP module to the design module's parameters,
// whatever its index.
class MeterInfoSetup : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfoSetup {
 public:
  bool Init(ParamAndMeter* params);
  bool SetMeterInfo(int32_t index, IMeterInfo* info) override;

  virtual ~MeterInfoSetup() = default;

 private:
  Ref<ParamAndMeter> params_;
};

bool CreateMeterInfoSetup(ParamAndMeter* params, Ref<IMeterInfoSetup>* out);

}  // namespace MeterHS
