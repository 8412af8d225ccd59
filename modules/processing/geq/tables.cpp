/*
 * Holds the graphic equaliser's fixed data: one descriptor per parameter and the centre frequency
 * and label of each of the 31 bands. Each descriptor ties a keyword to a parameter set index, a
 * value type and a byte offset into ParamSet. The 31 band entries are analog values at consecutive
 * float offsets, and the last two entries are on/off bytes at set indexes 31 and 32, which match
 * kBypassSet and kMuteSet. Every entry except the last carries the separator flag.
 * ParamAndMeter::Init reads Bands to create each band's parameter set with its centre frequency.
 */
#include "modules/processing/geq/tables.h"

#include <cstddef>

namespace GraphicEQ {

namespace {

// The byte offset of a band's gain inside ParamSet. gain is the first member of a standard-layout
// struct, so its offset is 0, and band b lies at 4 × b bytes: band 0 at 0, band 3 at 12, band 30
// at 120. The bypass byte follows the 124-byte array at offset 124, and mute is at 125.
constexpr int32_t GainAt(int32_t band) {
  // The offset is computed in size_t and then narrowed to int32_t, because the descriptor's field
  // column takes that type. The largest value here, 120, fits with room to spare, so the cast
  // loses nothing for any band from 0 to 30.
  return static_cast<int32_t>(offsetof(ParamSet, gain) + sizeof(float) * static_cast<size_t>(band));
}

}  // namespace

// Band k is parameter set k - 1; the keyword is its number alone.
//
//   keyword         set  uap  value type    field                          parser   default  flags
const SetupParamDescriptor SetupParamTable[kParamCount] = {
    {"1",            0,   0,   kValueAnalog, GainAt(0),                     nullptr, nullptr, kParamSeparatorFollows},
    {"2",            1,   0,   kValueAnalog, GainAt(1),                     nullptr, nullptr, kParamSeparatorFollows},
    {"3",            2,   0,   kValueAnalog, GainAt(2),                     nullptr, nullptr, kParamSeparatorFollows},
    {"4",            3,   0,   kValueAnalog, GainAt(3),                     nullptr, nullptr, kParamSeparatorFollows},
    {"5",            4,   0,   kValueAnalog, GainAt(4),                     nullptr, nullptr, kParamSeparatorFollows},
    {"6",            5,   0,   kValueAnalog, GainAt(5),                     nullptr, nullptr, kParamSeparatorFollows},
    {"7",            6,   0,   kValueAnalog, GainAt(6),                     nullptr, nullptr, kParamSeparatorFollows},
    {"8",            7,   0,   kValueAnalog, GainAt(7),                     nullptr, nullptr, kParamSeparatorFollows},
    {"9",            8,   0,   kValueAnalog, GainAt(8),                     nullptr, nullptr, kParamSeparatorFollows},
    {"10",           9,   0,   kValueAnalog, GainAt(9),                     nullptr, nullptr, kParamSeparatorFollows},
    {"11",           10,  0,   kValueAnalog, GainAt(10),                    nullptr, nullptr, kParamSeparatorFollows},
    {"12",           11,  0,   kValueAnalog, GainAt(11),                    nullptr, nullptr, kParamSeparatorFollows},
    {"13",           12,  0,   kValueAnalog, GainAt(12),                    nullptr, nullptr, kParamSeparatorFollows},
    {"14",           13,  0,   kValueAnalog, GainAt(13),                    nullptr, nullptr, kParamSeparatorFollows},
    {"15",           14,  0,   kValueAnalog, GainAt(14),                    nullptr, nullptr, kParamSeparatorFollows},
    {"16",           15,  0,   kValueAnalog, GainAt(15),                    nullptr, nullptr, kParamSeparatorFollows},
    {"17",           16,  0,   kValueAnalog, GainAt(16),                    nullptr, nullptr, kParamSeparatorFollows},
    {"18",           17,  0,   kValueAnalog, GainAt(17),                    nullptr, nullptr, kParamSeparatorFollows},
    {"19",           18,  0,   kValueAnalog, GainAt(18),                    nullptr, nullptr, kParamSeparatorFollows},
    {"20",           19,  0,   kValueAnalog, GainAt(19),                    nullptr, nullptr, kParamSeparatorFollows},
    {"21",           20,  0,   kValueAnalog, GainAt(20),                    nullptr, nullptr, kParamSeparatorFollows},
    {"22",           21,  0,   kValueAnalog, GainAt(21),                    nullptr, nullptr, kParamSeparatorFollows},
    {"23",           22,  0,   kValueAnalog, GainAt(22),                    nullptr, nullptr, kParamSeparatorFollows},
    {"24",           23,  0,   kValueAnalog, GainAt(23),                    nullptr, nullptr, kParamSeparatorFollows},
    {"25",           24,  0,   kValueAnalog, GainAt(24),                    nullptr, nullptr, kParamSeparatorFollows},
    {"26",           25,  0,   kValueAnalog, GainAt(25),                    nullptr, nullptr, kParamSeparatorFollows},
    {"27",           26,  0,   kValueAnalog, GainAt(26),                    nullptr, nullptr, kParamSeparatorFollows},
    {"28",           27,  0,   kValueAnalog, GainAt(27),                    nullptr, nullptr, kParamSeparatorFollows},
    {"29",           28,  0,   kValueAnalog, GainAt(28),                    nullptr, nullptr, kParamSeparatorFollows},
    {"30",           29,  0,   kValueAnalog, GainAt(29),                    nullptr, nullptr, kParamSeparatorFollows},
    {"31",           30,  0,   kValueAnalog, GainAt(30),                    nullptr, nullptr, kParamSeparatorFollows},
    {"32\nBYPASS",   31,  0,   kValueOnOff,  offsetof(ParamSet, bypass),    nullptr, nullptr, kParamSeparatorFollows},
    {"33\nMUTE",     32,  0,   kValueOnOff,  offsetof(ParamSet, mute),      nullptr, nullptr, 0},
};

// The frequencies are as stored: one decimal place, read as floats.
//
//   centre (Hz)  label
const Band Bands[kBandCount] = {
    {19.7f,       "20Hz"},
    {24.8f,       "25Hz"},
    {31.3f,       "31.5Hz"},
    {39.4f,       "40Hz"},
    {49.6f,       "50Hz"},
    {62.5f,       "63Hz"},
    {78.8f,       "80Hz"},
    {99.2f,       "100Hz"},
    {125.0f,      "125Hz"},
    {157.5f,      "160Hz"},
    {198.4f,      "200Hz"},
    {250.0f,      "250Hz"},
    {315.0f,      "315Hz"},
    {396.9f,      "400Hz"},
    {500.0f,      "500Hz"},
    {630.0f,      "630Hz"},
    {793.7f,      "800Hz"},
    {1000.0f,     "1kHz"},
    {1259.9f,     "1.25kHz"},
    {1587.3f,     "1.6kHz"},
    {1999.9f,     "2kHz"},
    {2519.7f,     "2.5kHz"},
    {3174.5f,     "3.15kHz"},
    {3999.6f,     "4kHz"},
    {5039.1f,     "5kHz"},
    {6348.8f,     "6.3kHz"},
    {7998.8f,     "8kHz"},
    {10077.7f,    "10kHz"},
    {12696.9f,    "12.5kHz"},
    {15996.8f,    "16kHz"},
    {20154.4f,    "20kHz"},
};

}  // namespace GraphicEQ
