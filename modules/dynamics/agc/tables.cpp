/*
 * Holds the AGC family's constant tables: the setup-text rows that tie each keyword to a ParamSet
 * field and its parser, the parameter-set descriptors with their ranges, ten procedure variants
 * (mono and stereo at capacities 1 to 16), the level/mute paths, and the pre-filter channels and
 * bands. Both descriptor tables list the nine sets in the same order as the k...Set indices, so a
 * row added to one needs its partner in the other. A compile-time check ties each variant's block
 * size and first output offset to kMonoBlock or kStereoBlock, so the build stops when the two
 * disagree.
 */
#include "modules/dynamics/agc/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace Agc {

namespace {

// Flag of the two level-detector rows, whose times the header fixes as constants instead of
// reading them from the text.
constexpr uint32_t kHidden = kParamNotInText;
// Type of both PreFilterBands rows.
constexpr int32_t kHighPassType = 4;  // "LC\nHighPass"

}  // namespace

//   keyword             set                uap  value type    field                               parser                                default  flags
const SetupParamDescriptor SetupParamTable[9] = {
    {"1\nTrigger",       kTriggerSet,       0,   kValueList,   offsetof(ParamSet, trigger),        CustomParamParserTable[kCppInputLRM], nullptr, kParamSeparatorFollows},
    {"\nLvlDetAttack",   kLvlDetAttackSet,  0,   kValueAnalog, offsetof(ParamSet, lvlDetAttack),   CustomParamParserTable[kCppTime],     nullptr, kHidden},
    {"\nLvlDetRelease",  kLvlDetReleaseSet, 0,   kValueAnalog, offsetof(ParamSet, lvlDetRelease),  CustomParamParserTable[kCppTime],     nullptr, kHidden},
    {"2\nCompThreshold", kCompThresholdSet, 0,   kValueAnalog, offsetof(ParamSet, compThreshold),  nullptr,                              nullptr, kParamSeparatorFollows},
    {"3\nGateThreshold", kGateThresholdSet, 0,   kValueAnalog, offsetof(ParamSet, gateThreshold),  nullptr,                              nullptr, kParamSeparatorFollows},
    {"4\nGateAttack",    kGateAttackSet,    0,   kValueAnalog, offsetof(ParamSet, gateAttack),     CustomParamParserTable[kCppTime],     nullptr, kParamSeparatorFollows},
    {"5\nGateDecay",     kGateDecaySet,     0,   kValueAnalog, offsetof(ParamSet, gateDecay),      CustomParamParserTable[kCppTime],     nullptr, kParamSeparatorFollows},
    {"6\nCompBypass",    kCompBypassSet,    0,   kValueOnOff,  offsetof(ParamSet, compBypass),     nullptr,                              nullptr, kParamSeparatorFollows},
    {"7\nGateBypass",    kGateBypassSet,    0,   kValueOnOff,  offsetof(ParamSet, gateBypass),     nullptr,                              nullptr, 0},
};

//   kind           mask  initial value                      minimum              maximum           step                  set
const PPSDescriptor PPSTable[9] = {
    {kPPSSelector,  1, {offsetof(ParamSet, trigger),       PPSInt(0),           PPSInt(2),        PPSInt(0)},           kTriggerSet},
    {kPPSAttack,    1, {offsetof(ParamSet, lvlDetAttack),  PPSFloat(0.00005f),  PPSFloat(0.1f),   PPSFloat(0.00005f)},  kLvlDetAttackSet},
    {kPPSRelease,   1, {offsetof(ParamSet, lvlDetRelease), PPSFloat(0.001f),    PPSFloat(1.0f),   PPSFloat(0.08f)},     kLvlDetReleaseSet},
    {kPPSThreshold, 1, {offsetof(ParamSet, compThreshold), PPSFloat(-40.0f),    PPSFloat(0.0f),   PPSFloat(0.5f)},      kCompThresholdSet},
    {kPPSThreshold, 1, {offsetof(ParamSet, gateThreshold), PPSFloat(-70.0f),    PPSFloat(0.0f),   PPSFloat(0.5f)},      kGateThresholdSet},
    {kPPSAttack,    1, {offsetof(ParamSet, gateAttack),    PPSFloat(0.0005f),   PPSFloat(0.1f),   PPSFloat(0.0005f)},   kGateAttackSet},
    {kPPSDecay,     1, {offsetof(ParamSet, gateDecay),     PPSFloat(0.005f),    PPSFloat(0.1f),   PPSFloat(0.0005f)},   kGateDecaySet},
    {kPPSOnOff,     1, {offsetof(ParamSet, compBypass),    PPSInt(0),           PPSInt(0),        PPSInt(0)},           kCompBypassSet},
    {kPPSOnOff,     1, {offsetof(ParamSet, gateBypass),    PPSInt(0),           PPSInt(0),        PPSInt(0)},           kGateBypassSet},
};

//   key  capacity  routine  time  work  block  first output  allocate
constexpr ProcedureVariant ProcedureVariants[10] = {
    {0,   1,        0x6B08,  1034, 100,  28,    20,           AllocateMono},
    {0,   2,        0x644C,  1408, 176,  44,    28,           AllocateMono},
    {0,   4,        0x60AC,  2068, 328,  76,    44,           AllocateMono},
    {0,   8,        0x5D20,  3630, 632,  140,   76,           AllocateMono},
    {0,   16,       0x6744,  7040, 1240, 268,   140,          AllocateMono},
    {1,   1,        0x5A64,  1452, 136,  40,    28,           AllocateStereo},
    {1,   2,        0x4C84,  1826, 248,  68,    44,           AllocateStereo},
    {1,   4,        0x46E4,  2772, 472,  124,   76,           AllocateStereo},
    {1,   8,        0x3E20,  4818, 920,  236,   140,          AllocateStereo},
    {1,   16,       0x5184,  8316, 1816, 460,   268,          AllocateStereo},
};

// The block writer derives sizes and places from the slot sizes; the rows'
// own figures must say the same.
constexpr bool RowsAgreeWithTheLayouts() {
  // Each of the ten rows is checked; one mismatch is enough to fail.
  for (const ProcedureVariant& row : ProcedureVariants) {
    // Key 0 takes the mono layout, any other key the stereo one.
    const DynamicsBlock& layout = row.key == 0 ? kMonoBlock : kStereoBlock;
    // The output offset is 12 bytes of header plus one input slot per place. For example, mono
    // capacity 4 with kMonoBlock's 8-byte input slot gives 12 + 8 * 4 = 44, the row's figure;
    // stereo capacity 2 with a 16-byte slot gives 12 + 32 = 44.
    if (row.blockSize != layout.BlockSize(row.capacity) ||
        row.outputOffset != 12 + layout.inputSlot * row.capacity) {
      // A false result makes the static_assert below reject the build.
      return false;
    }
  }
  return true;
}
// Runs during compilation, so the check costs nothing at run time.
static_assert(RowsAgreeWithTheLayouts());

//   level path       second path
const DynamicsLevelMuteRow LevelMuteRows[2] = {
    {"CompThreshold", "CompBypass"},
    {"Trigger",       nullptr},
};

//   signal  detector  name suffix
const PreFilterChannel MonoPreFilters[1] = {
    {"A1",   "A2",     "/AGCPreFilter"},
};
// In the stereo procedure "A1" and "A2" are the signal inputs and "A3" and "A4" the detector
// inputs. The same channel index therefore names a different detector input here than in
// MonoPreFilters.
const PreFilterChannel StereoPreFilters[2] = {
    {"A1",   "A3",     "/AGCPreFilterL"},
    {"A2",   "A4",     "/AGCPreFilterR"},
};

// Q 0 and slope +12 lie outside a band's ranges; they are kept as they stand
// (nothing derives words from them).
//   gain limit  frequency  Q     gain  slope  type           bypass
const PreFilterBand PreFilterBands[2] = {
    {15.0f,      120.0f,    0.0f, 0.0f, 12.0f, kHighPassType, false},
    {15.0f,      120.0f,    0.0f, 0.0f, 12.0f, kHighPassType, true},
};

}  // namespace Agc
