#include "modules/processing/tonecontrol/tables.h"

#include <cstddef>

namespace ToneControlEQ {

//   freq     q        type
constexpr FixedBand FixedBands[kBandCount] = {
    {200.0f,  1.0f,    2},  // LS, low shelf
    {1000.0f, 1.414f,  0},  // B, band
    {5000.0f, 1.0f,    1},  // HS, high shelf
};

// Set k is band k; its parameter 2 is the gain, 5 the bypass.
//
//   keyword                          set  uap  value type    field                             parser   default  flags
const SetupParamDescriptor SetupParamTable[kParamCount] = {
    {"1\nLOW_GAIN\nLow_Gain",         0,   2,   kValueAnalog, offsetof(ParamSet, gain[0]),      nullptr, nullptr, kParamSeparatorFollows},
    {"2\nLOW_BYPASS\nLow_Bypass",     0,   5,   kValueOnOff,  offsetof(ParamSet, bypass[0]),    nullptr, nullptr, kParamSeparatorFollows},
    {"3\nMID_GAIN\nMid_Gain",         1,   2,   kValueAnalog, offsetof(ParamSet, gain[1]),      nullptr, nullptr, kParamSeparatorFollows},
    {"4\nMID_BYPASS\nMid_Bypass",     1,   5,   kValueOnOff,  offsetof(ParamSet, bypass[1]),    nullptr, nullptr, kParamSeparatorFollows},
    {"5\nHIGH_GAIN\nHigh_Gain",       2,   2,   kValueAnalog, offsetof(ParamSet, gain[2]),      nullptr, nullptr, kParamSeparatorFollows},
    {"6\nHIGH_BYPASS\nHigh_Bypass",   2,   5,   kValueOnOff,  offsetof(ParamSet, bypass[2]),    nullptr, nullptr, 0},
};

//   level         mute           level message  mute on      mute off
const Filters::LevelMuteRow LevelMuteChannels[kBandCount] = {
    {"LOW_GAIN",   "LOW_BYPASS",  "LW Gain",     "LBypasOn",  "LBypasOff"},
    {"MID_GAIN",   "MID_BYPASS",  "MD Gain",     "MBypasOn",  "MBypasOff"},
    {"HIGH_GAIN",  "HIGH_BYPASS", "HI Gain",     "HBypasOn",  "HBypasOff"},
};

//   type words                 name prefix  table            entries      channels           channel count
const Filters::RecordShape Shape = {
    "TONECTLEQ\nTONECTRLEQ",    nullptr,     SetupParamTable, kParamCount, LevelMuteChannels, kBandCount,
};

}  // namespace ToneControlEQ
