#include "modules/dynamics/automicmixer/tables.h"

#include <cstddef>

#include "modules/dynamics/automicmixer/detect_modes.h"

namespace AutoMicMixerS {

constinit RCObject2WithoutDeleting<CPPAmmsDetectModes> DetectModesParser;

namespace {

ICustomParamParser* const kTime = CustomParamParserTable[kCppTime];
ICustomParamParser* const kPercent = CustomParamParserTable[kCppPercent];
ICustomParamParser* const kModes = &DetectModesParser;
constexpr uint32_t kSep = kParamSeparatorFollows;
constexpr int32_t kLowPassType = 3;   // "HC\nLowPass"
constexpr int32_t kHighPassType = 4;  // "LC\nHighPass"

}  // namespace

//   alias                     value
constexpr KeywordValuePair DetectModeNames[4] = {
    {"1\nThreshold",          kThreshold},
    {"2\nTreshold_w_LastOn",  kThresholdWithLastOn},
    {"3\nPushToTalk",         kPushToTalk},
    {"4\nForced",             kForced},
};

// The text gives a channel's values in row order; the sets are not in that
// order (Mute, the last row, is set 2).
//   keyword            set  uap  value type    field                                   parser    default  flags
const SetupParamDescriptor SetupParamTable[kChannelRows] = {
    {"1\nPriority",     0,   0,   kValueOnOff,  offsetof(ChannelParams, priority),      nullptr,  nullptr, kSep},
    {"2\nGain",         1,   0,   kValueAnalog, offsetof(ChannelParams, gain),          nullptr,  nullptr, kSep},
    {"3\nDetechMode",   3,   0,   kValueList,   offsetof(ChannelParams, detechMode),    kModes,   nullptr, kSep},
    {"4\nThreshold",    4,   0,   kValueAnalog, offsetof(ChannelParams, threshold),     nullptr,  nullptr, kSep},
    {"5\nGateDepth",    5,   0,   kValueAnalog, offsetof(ChannelParams, gateDepth),     nullptr,  nullptr, kSep},
    {"6\nHoldTime",     6,   0,   kValueAnalog, offsetof(ChannelParams, holdTime),      kTime,    nullptr, kSep},
    {"7\nDuckDepth",    7,   0,   kValueAnalog, offsetof(ChannelParams, duckDepth),     nullptr,  nullptr, kSep},
    {"8\nDecayTime",    8,   0,   kValueAnalog, offsetof(ChannelParams, decayTime),     kTime,    nullptr, kSep},
    {"9\nNominalStep",  9,   0,   kValueAnalog, offsetof(ChannelParams, nominalStep),   nullptr,  nullptr, kSep},
    {"10\nLowFreq",     10,  0,   kValueAnalog, offsetof(ChannelParams, lowFreq),       nullptr,  nullptr, kSep},
    {"11\nHighFreq",    11,  0,   kValueAnalog, offsetof(ChannelParams, highFreq),      nullptr,  nullptr, kSep},
    {"12\nRmsAverage",  12,  0,   kValueAnalog, offsetof(ChannelParams, rmsAverage),    kTime,    nullptr, kSep},
    {"13\nHysterysis",  13,  0,   kValueAnalog, offsetof(ChannelParams, hysterysis),    kPercent, nullptr, kSep},
    {"14\nAttackTime",  14,  0,   kValueAnalog, offsetof(ChannelParams, attackTime),    kTime,    nullptr, kSep},
    {"15\nPushToTalk",  15,  0,   kValueOnOff,  offsetof(ChannelParams, pushToTalk),    nullptr,  nullptr, kSep},
    {"16\nMute",        2,   0,   kValueOnOff,  offsetof(ChannelParams, mute),          nullptr,  nullptr, 0},
};

constexpr SetupParamStride kChannel = {nullptr, kSetsPerChannel, 0, 0, sizeof(ChannelParams), nullptr, nullptr, 0};
const SetupParamStride ChannelStride[kChannelRows] = {
    kChannel, kChannel, kChannel, kChannel, kChannel, kChannel, kChannel, kChannel,
    kChannel, kChannel, kChannel, kChannel, kChannel, kChannel, kChannel, kChannel,
};

//   keyword          set                uap  value type    field                       parser   default  flags
const SetupParamDescriptor MasterSetupParamTable[kMasterRows] = {
    {"1\nGain",       kMasterGainSet,    0,   kValueAnalog, offsetof(ParamSet, gain),    nullptr, nullptr, kSep},
    {"2\nNominal",    kMasterNominalSet, 0,   kValueOnOff,  offsetof(ParamSet, nominal), nullptr, nullptr, kSep},
    {"3\nMute",       kMasterGainSet,    1,   kValueOnOff,  offsetof(ParamSet, mute),    nullptr, nullptr, kSep},
    {"4\nNOM",        kMasterNomSet,     0,   kValueList,   offsetof(ParamSet, nom),     nullptr, nullptr, 0},
};

// The fields stay where they are; only the sets move past the channels.
constexpr SetupParamStride kMaster = {nullptr, kSetsPerChannel, 0, 0, 0, nullptr, nullptr, 0};
const SetupParamStride MasterStride[kMasterRows] = {kMaster, kMaster, kMaster, kMaster};

//   kind           mask  initial value                               minimum            maximum            step                set
const PPSDescriptor PPSTable[kChannelRows] = {
    {kPPSOnOff,     1, {offsetof(ChannelParams, priority),     PPSInt(0),          PPSInt(0),         PPSInt(0)},          0},
    // A channel gain has a mute slot that starts off and no off value.
    {kPPSGain,      1, {offsetof(ChannelParams, gain),         PPSInt(0),          PPSInt(0),         PPSInt(0)},          1},
    {kPPSSelector,  1, {offsetof(ChannelParams, detechMode),   PPSInt(0),          PPSInt(3),         PPSInt(0)},          3},
    {kPPSThreshold, 1, {offsetof(ChannelParams, threshold),    PPSFloat(-60.0f),   PPSFloat(0.0f),    PPSFloat(0.5f)},     4},
    {kPPSRange,     1, {offsetof(ChannelParams, gateDepth),    PPSFloat(-70.0f),   PPSFloat(0.0f),    PPSFloat(0.1f)},     5},
    {kPPSHold,      1, {offsetof(ChannelParams, holdTime),     PPSFloat(0.0f),     PPSFloat(50.0f),   PPSFloat(0.001f)},   6},
    {kPPSRange,     1, {offsetof(ChannelParams, duckDepth),    PPSFloat(-60.0f),   PPSFloat(0.0f),    PPSFloat(0.5f)},     7},
    {kPPSDecay,     1, {offsetof(ChannelParams, decayTime),    PPSFloat(0.005f),   PPSFloat(50.0f),   PPSFloat(0.001f)},   8},
    {kPPSRange,     1, {offsetof(ChannelParams, nominalStep),  PPSFloat(-12.0f),   PPSFloat(0.0f),    PPSFloat(0.5f)},     9},
    {kPPSFreq,      1, {offsetof(ChannelParams, lowFreq),      PPSFloat(20.0f),    PPSFloat(1000.0f), PPSFloat(1.0f)},     kLowFreqSet},
    {kPPSFreq,      1, {offsetof(ChannelParams, highFreq),     PPSFloat(300.0f),   PPSFloat(20000.0f), PPSFloat(1.0f)},    kHighFreqSet},
    {kPPSAttack,    1, {offsetof(ChannelParams, rmsAverage),   PPSFloat(0.001f),   PPSFloat(0.5f),    PPSFloat(0.001f)},   12},
    {kPPSLevel,     1, {offsetof(ChannelParams, hysterysis),   PPSFloat(1.0f),     PPSFloat(10.0f),   PPSFloat(0.01f)},    13},
    {kPPSAttack,    1, {offsetof(ChannelParams, attackTime),   PPSFloat(0.0005f),  PPSFloat(0.1f),    PPSFloat(0.0005f)},  14},
    {kPPSOnOff,     1, {offsetof(ChannelParams, pushToTalk),   PPSInt(0),          PPSInt(0),         PPSInt(0)},          15},
    {kPPSOnOff,     1, {offsetof(ChannelParams, mute),         PPSInt(0),          PPSInt(0),         PPSInt(0)},          2},
};

// The master gain set (16 n) is made apart: it has the off value.
//   kind           mask  initial value                   minimum      maximum      step        set
const PPSDescriptor MasterPPSTable[2] = {
    {kPPSOnOff,     1, {offsetof(ParamSet, nominal), PPSInt(0), PPSInt(0),  PPSInt(0)}, kMasterNominalSet},
    {kPPSSelector,  1, {offsetof(ParamSet, nom),     PPSInt(0), PPSInt(99), PPSInt(0)}, kMasterNomSet},
};

//   level path  second path
const DynamicsLevelMuteRow LevelMuteRows[5] = {
    {"1",        nullptr},
    {"2",        "6"},
    {"3",        nullptr},
    {"4",        nullptr},
    {"5",        nullptr},
};

// Q 0 lies below a band's Q range; it is kept as it stands, and nothing
// derives a word from it. The frequencies hold until the channel's LowFreq
// and HighFreq sets first write.
//   gain limit  frequency  Q     gain  slope   type           bypass
const PreFilterBand PreFilterBands[2] = {
    {15.0f,      300.0f,    0.0f, 0.0f, -12.0f, kHighPassType, false},
    {15.0f,      3000.0f,   0.0f, 0.0f, -12.0f, kLowPassType,  false},
};

}  // namespace AutoMicMixerS
