#include <cstddef>

#include "io/io_card.h"
#include "io/standard/standard_io.h"

namespace StandardIO {

using InOutCommon::FamilyShape;

// The counts of (slot, n) families mark only the direction n counts.
//
//                                 (slot, n)  inputs  outputs  field mask  max inputs  max outputs
const FamilyShape In4Out4Shape = {false,     4,      4,       0xE3F,      16,         16};
const FamilyShape Std4InShape  = {false,     4,      0,       0x03F,      32,         0};
const FamilyShape Std4OutShape = {false,     0,      4,       0xE00,      0,          32};
const FamilyShape InNShape     = {true,      1,      0,       0x00C,      32,         0};
const FamilyShape OutNShape    = {true,      0,      1,       0xE00,      0,          32};

//   aliases    direction          index
const InOutCommon::ChannelNameEntry In4Out4ChannelNames[8] = {
    {"1\nIN1",  kInputDirection,  0}, {"2\nIN2",  kInputDirection,  1},
    {"3\nIN3",  kInputDirection,  2}, {"4\nIN4",  kInputDirection,  3},
    {"5\nOUT1", kOutputDirection, 0}, {"6\nOUT2", kOutputDirection, 1},
    {"7\nOUT3", kOutputDirection, 2}, {"8\nOUT4", kOutputDirection, 3},
};

//   keyword      set                          uap  value type    field                                              parser   default  flags
const SetupParamDescriptor InNWriteDescriptors[2] = {
    {"3\nLEVEL",  InputChannelSet::kInputLevelSet, 0, kValueAnalog, offsetof(InOutCommon::InputChannelSetup, level), nullptr, nullptr, kParamSeparatorFollows},
    {"4\nMUTE",   InputChannelSet::kInputLevelSet, 1, kValueOnOff,  offsetof(InOutCommon::InputChannelSetup, mute),  nullptr, nullptr, 0},
};

//   STD4 keyword  STD4 shape     counted shape  suffix  channel names                     descriptors                               rows
const OneWaySide OneWaySides[2] = {
    {"STD4IN",     &Std4InShape,  &InNShape,     "IN",   InOutCommon::InputChannelNames,  InOutCommon::InputChannelDescriptors,  InOutCommon::kInputDescriptorCount},
    {"STD4OUT",    &Std4OutShape, &OutNShape,    "OUT",  InOutCommon::OutputChannelNames, InOutCommon::OutputChannelDescriptors, InOutCommon::kOutputDescriptorCount},
};

}  // namespace StandardIO
