#pragma once
// The meter of an automatic mic mixer as the meter table sees it: per
// channel a gate state (0 closed, 1 open, 2 open and counted for NOM) and a
// level, then the level of the mix. The full build hands it its two
// sources through IMeterInfoSetup: index 0 the level meter (n + 1 levels),
// index 1 the gate control's words (A: channels open, B: channels counted,
// one bit per channel).

#include <cstdint>

#include "dspbuild/meter_info.h"

namespace AutoMicMixerS {

inline constexpr int32_t kLevelMeter = 0;
inline constexpr int32_t kGateWords = 1;
inline constexpr uint8_t kMeterType = 3;

class MeterInfoProxy : public RCObjectRootEx<RCObjectSingleThreadModel>,
                       public InterfaceImpl<IMeterInfo, IMeterInfoSetup> {
 public:
  explicit MeterInfoProxy(int32_t channels) : channels_(channels) {}

  // 2 n + 1.
  int32_t GetWordCount() override { return 2 * channels_ + 1; }
  uint8_t GetType() override { return kMeterType; }
  // Always the 2 n + 1 words GetWordCount promised: zeros until both
  // sources are there.
  int32_t ReadWords(void* buffer) override;
  // Index 0 or 1 keeps info; any other index is ignored. Always true.
  bool SetMeterInfo(int32_t index, IMeterInfo* info) override;

  virtual ~MeterInfoProxy() = default;

 private:
  int32_t channels_;
  Ref<IMeterInfo> meters_[2];
};

// Both faces of one new proxy for channels (1 .. 32).
bool CreateMeterInfoProxy(int32_t channels, Ref<IMeterInfo>* info, Ref<IMeterInfoSetup>* setup);

}  // namespace AutoMicMixerS
