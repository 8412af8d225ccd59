/*
 * Three constant tables drive the surround module. The setup table maps each statement value, by
 * position, to its control set, value type, record field offset, parser and default. The first
 * eleven rows have no default, and rows 12 and 13 feed fixed record words with no control. The
 * name table gives the lookup aliases, which differ in places from the statement keywords, for
 * example Mode against SysTuneOn. The writer table pairs each settable control with a command
 * code, from 80 to 85, and a converter.
 */
#include <cstddef>

#include "io/surround/surround.h"
#include "params/custom_param_parsers.h"
#include "params/user_accessible_parameter.h"

namespace Surround {

namespace {

// Every setup row except the last, the X-curve value, carries this flag. Write-back in the tests
// emits that last value differently, directly before the closing brace.
constexpr uint32_t kSep = kParamSeparatorFollows;

// Reads the shared custom parser table at index. The list rows take their parsers through this,
// and the analog and on/off rows pass nullptr instead.
ICustomParamParser* Parser(CustomParamParserIndex index) { return CustomParamParserTable[index]; }

}  // namespace

// Values in statement order; the first eleven (input selection, input type,
// room type and the eight levels) have no default and must be given.
//
//   keyword                                set               uap  value type    field                                        parser                                  default  flags
const SetupParamDescriptor SurroundSetupTable[kSetupEntryCount] = {
    {"1\nInputSelector\nSourceSelector",    kInputSelection,  0,   kValueList,   offsetof(ParamSetEx, inputSelection),        Parser(kCppSurroundInputSrcs),          nullptr, kSep},
    {"2\nInputType",                        kInputFormat,     0,   kValueList,   offsetof(ParamSetEx, inputType),             Parser(kCppSurroundInputTypes),         "N",     kSep},
    {"3\nRoomType",                         kRoomType,        0,   kValueList,   offsetof(ParamSetEx, roomType),              Parser(kCppSurroundRoomTypes),          nullptr, kSep},
    {"4\nLeft\nLEFT",                       kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[0].level),        nullptr,                                nullptr, kSep},
    {"5\nRight\nRIGHT",                     kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[1].level),        nullptr,                                nullptr, kSep},
    {"6\nCenter\nCENTER",                   kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[2].level),        nullptr,                                nullptr, kSep},
    {"7\nLFE",                              kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[3].level),        nullptr,                                nullptr, kSep},
    {"8\nLS\nLeftSurround",                 kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[4].level),        nullptr,                                nullptr, kSep},
    {"9\nRS\nRightSurround",                kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[5].level),        nullptr,                                nullptr, kSep},
    {"10\nBSL",                             kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[6].level),        nullptr,                                nullptr, kSep},
    {"11\nBSR",                             kTargetLevel,     0,   kValueAnalog, offsetof(ParamSetEx, io.in[7].level),        nullptr,                                nullptr, kSep},
    {"12",                                  kSetNoParameter,  0,   kValueList,   offsetof(ParamSetEx, fixed12),               Parser(kCppSurroundUnknown1),           "F",     kSep},
    {"13",                                  kSetNoParameter,  0,   kValueList,   offsetof(ParamSetEx, fixed13),               Parser(kCppSurroundUnknown2),           "B",     kSep},
    {"14\nSysTuneOn",                       kSysTuneMode,     0,   kValueOnOff,  offsetof(ParamSetEx, sysTuneOn),             nullptr,                                "F",     kSep},
    {"15\nPlayBackSrc",                     kPlaybackSource,  0,   kValueList,   offsetof(ParamSetEx, playbackSource),        Parser(kCppSurroundPlaybackSource),     "L",     kSep},
    {"16\nPlayBackCh",                      kPlaybackChannel, 0,   kValueList,   offsetof(ParamSetEx, playbackChannel),       Parser(kCppSurroundPlaybackChannel),    "L",     kSep},
    {"17\nMute",                            kSysTuneMute,     0,   kValueOnOff,  offsetof(ParamSetEx, mute),                  nullptr,                                "O",     kSep},
    {"18\nXCurveOn",                        kXCurve,          0,   kValueList,   offsetof(ParamSetEx, xCurve),                Parser(kCppOnOffAuto),                  "F",     0},
};

// Looked up as keywords: an exact form wins, else the first row the name
// begins ("Input" is the input selection).
//
//   aliases                                 target            channel  kind
const ParameterName SurroundParameterNames[kParameterNameCount] = {
    {"1\nInputSelector\nINPUTSELECTOR",      kInputSelection,  0,       kUapKindList},
    {"4\nLeft\nLEFT",                        kTargetLevel,     0,       kUapKindAnalog},
    {"5\nRight\nRIGHT",                      kTargetLevel,     1,       kUapKindAnalog},
    {"6\nCenter\nCENTER",                    kTargetLevel,     2,       kUapKindAnalog},
    {"7\nLFE",                               kTargetLevel,     3,       kUapKindAnalog},
    {"8\nLS\nLeftSurround",                  kTargetLevel,     4,       kUapKindAnalog},
    {"9\nRS\nRightSurround",                 kTargetLevel,     5,       kUapKindAnalog},
    {"10\nBSL",                              kTargetLevel,     6,       kUapKindAnalog},
    {"11\nBSR",                              kTargetLevel,     7,       kUapKindAnalog},
    {"2\nInputFormat",                       kInputFormat,     0,       kUapKindList},
    {"3\nRoomType",                          kRoomType,        0,       kUapKindList},
    {"14\nMode",                             kSysTuneMode,     0,       kUapKindOnOff},
    {"15\nPlaybackSrc",                      kPlaybackSource,  0,       kUapKindList},
    {"16\nPlaybackCh",                       kPlaybackChannel, 0,       kUapKindList},
    {"17\nSysTuneMute",                      kSysTuneMute,     0,       kUapKindOnOff},
    {"18\nXCurve",                           kXCurve,          0,       kUapKindList},
};

//   set               writer: command code and converter
const CardWriterRow CardWriterTable[kCardWriterCount] = {
    {kInputSelection,  CreateParamWriterForIOCardCmd<80, IOCardCmdValueCnv_InputSel>},
    {kSysTuneMode,     CreateParamWriterForIOCardCmd<81, IOCardCmdValueCnv_SysTune_Mode>},
    {kPlaybackSource,  CreateParamWriterForIOCardCmd<82, IOCardCmdValueCnv_SysTune_PlaybackSrc>},
    {kPlaybackChannel, CreateParamWriterForIOCardCmd<83, IOCardCmdValueCnv_SysTune_PlaybackCh>},
    {kSysTuneMute,     CreateParamWriterForIOCardCmd<84, IOCardCmdValueCnv_SysTune_Mute>},
    {kXCurve,          CreateParamWriterForIOCardCmd<85, IOCardCmdValueCnv_SysTune_XCurve>},
};

}  // namespace Surround
