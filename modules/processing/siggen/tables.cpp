/*
 * Holds the constant tables the generic parameter code reads for the three signal generator
 * classes, and the DSP routine figures used when building procedure objects. For each class a
 * descriptor table ties keywords and group labels to ParamSet fields, and a set table gives each
 * set's kind and arguments; a descriptor's set number is the number that ends the matching set
 * row. GeneratorClass bundles both tables with their counts and the type range the class accepts,
 * and the level/mute tables name parameters by group and entry path. Arrays indexed by type follow
 * the GeneratorType order.
 */
#include "modules/processing/siggen/tables.h"

#include <cstddef>
#include <iterator>

#include "params/custom_param_parsers.h"

namespace SignalGenerator {

namespace {

// In every group each value entry but the closing '-' one carries this flag, as commas separate
// the values in {1000[Hz],-6[dB],OFF}.
constexpr uint32_t kSeparator = kParamSeparatorFollows;

// Turns a ParamSet field offset into a set argument; the mask column marks such arguments, 0x1 the
// first and 0x3 the first two.
constexpr PPSArg At(size_t offset) { return static_cast<PPSArg>(offset); }

// A '+' entry opens a group of the text; the empty entry after its '-'
// entry closes it.
//
//   keyword                         set             uap  value type    field                          parser                                  default  flags
const SetupParamDescriptor SineParams[] = {
    {"1\nTYPE\nType",                0,              0,   kValueList,   offsetof(ParamSet, type),      CustomParamParserTable[kCppSigGenType], nullptr, 0},
    {"+1\nSinWave\nSINWAVE",         kSetGroupLabel, 0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
    {"1\nFREQUENCY\nFrequency",      1,              0,   kValueAnalog, offsetof(ParamSet, frequency), nullptr,                                nullptr, kSeparator},
    {"2\nGAIN\nGain\nLEVEL\nLevel",  2,              0,   kValueAnalog, offsetof(ParamSet, sineGain),  nullptr,                                nullptr, kSeparator},
    {"-3\nMUTE\nMute",               2,              1,   kValueOnOff,  offsetof(ParamSet, sineMute),  nullptr,                                nullptr, 0},
    {nullptr,                        0,              0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
};

// Both groups name the same two parameters: the gain and mute of whichever
// noise the type selects.
//
//   keyword                         set             uap  value type    field                          parser                                  default  flags
const SetupParamDescriptor NoiseParams[] = {
    {"1\nTYPE\nType",                0,              0,   kValueList,   offsetof(ParamSet, type),      CustomParamParserTable[kCppSigGenType], nullptr, 0},
    {"+2\nWhiteNoise\nWHITENOISE",   kSetGroupLabel, 0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
    {"1\nGAIN\nGain\nLEVEL\nLevel",  1,              0,   kValueAnalog, offsetof(ParamSet, noiseGain), nullptr,                                nullptr, kSeparator},
    {"-2\nMUTE\nMute",               1,              1,   kValueOnOff,  offsetof(ParamSet, noiseMute), nullptr,                                nullptr, 0},
    {nullptr,                        0,              0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
    {"+3\nPinkNoise\nPINKNOISE",     kSetGroupLabel, 0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
    {"1\nGAIN\nGain\nLEVEL\nLevel",  1,              0,   kValueAnalog, offsetof(ParamSet, noiseGain), nullptr,                                nullptr, kSeparator},
    {"-2\nMUTE\nMute",               1,              1,   kValueOnOff,  offsetof(ParamSet, noiseMute), nullptr,                                nullptr, 0},
    {nullptr,                        0,              0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
};

// The sweep's mute has no entry: no text sets or shows it.
//
//   keyword                         set             uap  value type    field                          parser                                  default  flags
const SetupParamDescriptor SweepParams[] = {
    {"1\nTYPE\nType",                0,              0,   kValueList,   offsetof(ParamSet, type),      CustomParamParserTable[kCppSigGenType], nullptr, 0},
    {"+4\nSweep\nSWEEP",             kSetGroupLabel, 0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
    {"1\nGAIN\nGain\nLEVEL\nLevel",  1,              0,   kValueAnalog, offsetof(ParamSet, sweepGain), nullptr,                                nullptr, kSeparator},
    {"2\nFAST\nFast",                2,              0,   kValueOnOff,  offsetof(ParamSet, fast),      CustomParamParserTable[kCppFastSlow],   nullptr, kSeparator},
    {"3\nREPEAT\nRepeat",            3,              0,   kValueOnOff,  offsetof(ParamSet, repeat),    nullptr,                                nullptr, kSeparator},
    {"-4\nTRIGGER\nTrigger",         4,              0,   kValueOnOff,  offsetof(ParamSet, trigger),   nullptr,                                nullptr, 0},
    {nullptr,                        0,              0,   kValueNone,   0,                             nullptr,                                nullptr, 0},
};

//   kind          arguments at offsets  arguments                                                                   set
constexpr PPSDescriptor SineSets[] = {
    {kPPSSelector, 0x1,                  {At(offsetof(ParamSet, type)), PPSInt(0), PPSInt(0), 0},                    0},
    {kPPSFreq,     0x1,                  {At(offsetof(ParamSet, frequency)), PPSFloat(20.0f), PPSFloat(20000.0f),
                                          PPSFloat(1.0f)},                                                           1},
    {kPPSdBu,      0x3,                  {At(offsetof(ParamSet, sineGain)), At(offsetof(ParamSet, sineMute)), 0, 0}, 2},
};

// The noise selector accepts types 1 to 2, the same range NoiseClass declares; the sine's accepts
// 0 to 0 and the sweep's 3 to 3. The dBu row reads gain and mute together, which is why each MUTE
// descriptor shares its gain's set with uap 1.
constexpr PPSDescriptor NoiseSets[] = {
    {kPPSSelector, 0x1,                  {At(offsetof(ParamSet, type)), PPSInt(1), PPSInt(2), 0},                      0},
    {kPPSdBu,      0x3,                  {At(offsetof(ParamSet, noiseGain)), At(offsetof(ParamSet, noiseMute)), 0, 0}, 1},
};

// Fast, Repeat and Trigger each get a one-argument on/off set, numbered 2 to 4 like their
// descriptor entries.
constexpr PPSDescriptor SweepSets[] = {
    {kPPSSelector, 0x1,                  {At(offsetof(ParamSet, type)), PPSInt(3), PPSInt(3), 0},                      0},
    {kPPSdBu,      0x3,                  {At(offsetof(ParamSet, sweepGain)), At(offsetof(ParamSet, sweepMute)), 0, 0}, 1},
    {kPPSOnOff,    0x1,                  {At(offsetof(ParamSet, fast)), 0, 0, 0},                                      2},
    {kPPSOnOff,    0x1,                  {At(offsetof(ParamSet, repeat)), 0, 0, 0},                                    3},
    {kPPSOnOff,    0x1,                  {At(offsetof(ParamSet, trigger)), 0, 0, 0},                                   4},
};

// The gain rows' mute messages stand as the panels have always shown them:
// "Mute Off" while the mute is on.
//
//   level   mute    level message  mute on     mute off
constexpr LevelMuteRow SineRows[] = {
    {nullptr, nullptr, nullptr,     nullptr,    nullptr},
    {"1>2",   "1>3",   "Level",     "Mute Off", "Mute On"},
    {"1>1",   nullptr, "FREQ",      nullptr,    nullptr},
};

// Paths name a group and an entry, and group numbers are the type plus one, so white noise's gain
// is "2>1" and its mute "2>2"; a bare "1" is the TYPE entry. The sine's table starts with an empty
// row.
constexpr LevelMuteRow WhiteNoiseRows[] = {
    {"1",     nullptr, "Type",      nullptr,    nullptr},
    {"2>1",   "2>2",   "Level",     "Mute Off", "Mute On"},
};

constexpr LevelMuteRow PinkNoiseRows[] = {
    {"1",     nullptr, "Type",      nullptr,    nullptr},
    {"3>1",   "3>2",   "Level",     "Mute Off", "Mute On"},
};

// The sweep pairs the TYPE entry with Fast (4>2) under Speed, and its gain with Trigger (4>4),
// shown as Start and Stop.
constexpr LevelMuteRow SweepRows[] = {
    {"1",     "4>2",   "Speed",     "Fast",     "Slow"},
    {"4>1",   "4>4",   "Level",     "Start",    "Stop"},
};

// Counts include the empty closing entries: SineParams gives 6, NoiseParams 9, SweepParams 7; the
// set tables give 3, 2 and 5.
template <class T, size_t N>
constexpr int32_t CountOf(const T (&table)[N]) {
  return static_cast<int32_t>(std::size(table));
}

}  // namespace

//   parameters   count                   sets       count                accepted types              grouping
const GeneratorClass SineClass = {SineParams, CountOf(SineParams), SineSets, CountOf(SineSets), kTypeSine, kTypeSine, 8};
// White and pink noise share one class and one descriptor table, told apart by the TYPE list.
const GeneratorClass NoiseClass = {NoiseParams, CountOf(NoiseParams), NoiseSets, CountOf(NoiseSets), kTypeWhiteNoise,
                                   kTypePinkNoise, 9};
const GeneratorClass SweepClass = {SweepParams, CountOf(SweepParams), SweepSets, CountOf(SweepSets), kTypeSweep,
                                   kTypeSweep, 10};

// The sine table has 3 rows, the other kinds 2.
const LevelMuteTable SineLevelMute = {SineRows, CountOf(SineRows)};
const LevelMuteTable WhiteNoiseLevelMute = {WhiteNoiseRows, CountOf(WhiteNoiseRows)};
const LevelMuteTable PinkNoiseLevelMute = {PinkNoiseRows, CountOf(PinkNoiseRows)};
const LevelMuteTable SweepLevelMute = {SweepRows, CountOf(SweepRows)};

// Both arrays hold kTypeCount entries in GeneratorType order, so a new type needs an entry in
// each.
const char* const KindGroupWords[kTypeCount] = {"SIN", "WHITE", "PINK", "SWEEP"};

const char* const TypeNames[kTypeCount] = {"Sine", "White noise", "Pink noise", "Sweep"};

//   name               module type        routine  parameter data  work  aligned to 8  time (ns)
const ProcedureKind SineProcedure = {"Sig-Gen(SIN)", kSineModuleType, 0x14C00, 12, 8, true, 125};
// Routine 0 leaves the routine word to the noise module; 4 bytes of parameter data make an 8-byte
// chunk and, with the 16-byte work area, 64 bytes of work.
const ProcedureKind NoiseProcedure = {"Sig-Gen(NOISE)", kNoiseModuleType, 0, 4, 16, false, 245};
// Sweep: a 24-byte chunk and 92 bytes of work at 1000 ns; only the sine's work area is aligned to
// 8.
const ProcedureKind SweepProcedure = {"Sig-Gen(SWEEP)", kSweepModuleType, 0x126A4, 20, 12, false, 1000};

}  // namespace SignalGenerator
