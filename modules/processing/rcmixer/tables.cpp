#include "modules/processing/rcmixer/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace RCMixer {

//   key  rooms  globals
const RoomShape RoomShapes[kRoomShapeCount] = {
    {4,   4,     4},
};

const RoomShape* FindRoomShape(int32_t key) {
  for (const RoomShape& shape : RoomShapes) {
    if (shape.key == key) return &shape;
  }
  return nullptr;
}

// The select reads and shows the room's local input as selected: "O" while
// it is (its mute off), "F" while it is not.
//
//   keyword                  set  uap  value type    field                                         parser                                     default  flags
const SetupParamDescriptor RoomParamTable[kRoomParamCount] = {
    {"1\nLocalInputLevel",    0,   0,   kValueAnalog, offsetof(ParamSet, room[0].localLevel),       nullptr,                                   nullptr, kParamSeparatorFollows},
    {"2\nLocalInputSelect",   0,   1,   kValueOnOff,  offsetof(ParamSet, room[0].localMute),        CustomParamParserTable[kCppOppositeOnOff], nullptr, kParamSeparatorFollows},
    {"3\nGlobalInputLevel",   1,   0,   kValueAnalog, offsetof(ParamSet, room[0].globalLevel),      nullptr,                                   nullptr, kParamSeparatorFollows},
    {"4\nGlobalInputSelect",  2,   0,   kValueList,   offsetof(ParamSet, room[0].globalSelect),     nullptr,                                   nullptr, 0},
};

//   keyword  set            uap  value type  offset              parser   default  flags
constexpr SetupParamStride RoomParamStride[kRoomParamCount] = {
    {nullptr, kSetsPerRoom,  0,   0,          sizeof(RoomRecord), nullptr, nullptr, 0},
    {nullptr, kSetsPerRoom,  0,   0,          sizeof(RoomRecord), nullptr, nullptr, 0},
    {nullptr, kSetsPerRoom,  0,   0,          sizeof(RoomRecord), nullptr, nullptr, 0},
    {nullptr, kSetsPerRoom,  0,   0,          sizeof(RoomRecord), nullptr, nullptr, 0},
};

//   keyword  set  uap  value type   field                             parser   default  flags
const SetupParamDescriptor CombinationEntry[1] = {
    {"",      3,   0,   kValueOnOff, offsetof(ParamSet, combination),  nullptr, nullptr, 0},
};

//   keyword  set           uap  value type  offset  parser   default  flags
constexpr SetupParamStride CombinationStride[1] = {
    {nullptr, kSetsPerRoom, 0,   0,          1,      nullptr, nullptr, 0},
};

}  // namespace RCMixer
