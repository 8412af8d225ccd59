#pragma once
// The parameters of a room-combining mixer, four sets per room r: 4r the
// local level (-60 to 12 dB with an off step) with its select as the mute,
// 4r + 1 the global level, 4r + 2 the global input (0 none, 1 to globals),
// 4r + 3 the switch that joins room r to room r + 1.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/rcmixer/tables.h"

namespace RCMixer {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  explicit ParamAndMeter(int32_t globals) : globals_(globals) {}
  bool Init(const NullStruct&) { return true; }

  // The four sets of the next room; false when kMaxRooms exist already.
  bool AddRoom(float localLevel, bool localMute, float globalLevel, int32_t globalSelect, bool combination);

  // ((rooms + 4 x globals) << 16) | 27.
  int32_t GetGroupingType() override;

  int32_t GetRooms() const { return rooms_; }
  int32_t GetGlobals() const { return globals_; }
  static constexpr int32_t LocalSetIndex(int32_t room) { return kSetsPerRoom * room; }
  static constexpr int32_t GlobalLevelSetIndex(int32_t room) { return kSetsPerRoom * room + 1; }
  static constexpr int32_t GlobalSelectSetIndex(int32_t room) { return kSetsPerRoom * room + 2; }
  static constexpr int32_t CombinationSetIndex(int32_t room) { return kSetsPerRoom * room + 3; }

  virtual ~ParamAndMeter() = default;

 private:
  int32_t rooms_ = 0;
  int32_t globals_;
};

// globals 1 to kMaxGlobals; no room yet.
bool CreateParamAndMeter(int32_t globals, Ref<ParamAndMeter>* out);

}  // namespace RCMixer
