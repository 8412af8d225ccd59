#pragma once
// The room-combining mixer's fixed tables and its parsed parameter text.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace RCMixer {

// The record holds this many rooms and global inputs at most.
inline constexpr int32_t kMaxRooms = 4;
inline constexpr int32_t kMaxGlobals = 4;

// The shapes that exist: the count in the text is the key.
struct RoomShape {
  int32_t key;
  int32_t rooms;
  int32_t globals;
};
inline constexpr int32_t kRoomShapeCount = 1;
extern const RoomShape RoomShapes[kRoomShapeCount];
// The shape of key; null when there is none.
const RoomShape* FindRoomShape(int32_t key);

struct RoomRecord {
  float localLevel = 0.0f;   // dB
  uint8_t localMute = 0;     // 0: the room's local input is selected
  float globalLevel = 0.0f;  // dB
  int32_t globalSelect = 0;  // 0: no global input, n: global input n
};

// An RCMIXER parameter text as read.
struct ParamSet {
  int32_t rooms = 0;
  int32_t globals = 0;
  RoomRecord room[kMaxRooms];
  // combination[j] = 1 joins room j and room j + 1; the last is never read
  // from the text and stays off.
  uint8_t combination[kMaxRooms] = {};
};

// Room r's four parameters: set 4r is its local level (slot 0) and select
// (slot 1), set 4r + 1 its global level, set 4r + 2 its global input. The
// stride moves room r (0-based) to its sets and its record.
inline constexpr int32_t kRoomParamCount = 4;
inline constexpr int32_t kSetsPerRoom = 4;
extern const SetupParamDescriptor RoomParamTable[kRoomParamCount];
extern const SetupParamStride RoomParamStride[kRoomParamCount];

// Switch j between rooms j and j + 1 is set 4j + 3.
extern const SetupParamDescriptor CombinationEntry[1];
extern const SetupParamStride CombinationStride[1];

}  // namespace RCMixer
