/*
 * Holds the crossover's fixed tables and hands them out by band kind or by crossover size. There
 * are three descriptor tables, one per band kind, and each row maps a keyword to a uap index, a
 * value type and a BandRecord field offset. kKindTables indexes those tables by BandKind value, so
 * BandTableFor can return a table and its row count in one lookup. BandWordsFor and
 * LevelMuteRowsFor choose among fixed arrays by output count and return null outside 2 to 4. The
 * uap numbers and field offsets agree across the three band tables, so a given field keeps the
 * same uap index whatever the band kind.
 */
#include "modules/processing/crossover/tables.h"

#include <cstddef>
#include <iterator>

#include "params/custom_param_parsers.h"

namespace Crossover {

namespace {

// The type rows' parser, read from the constant-initialised parser table
// before the tables below are filled.
ICustomParamParser* const kTypeParser = CustomParamParserTable[kCppCrsovrType];

//   keyword                   set  uap  value type    field                             parser       default  flags
const SetupParamDescriptor kLowBandTable[] = {
    {"1\nLPF_TYPE",            0,   6,   kValueList,   offsetof(BandRecord, lpfType),    kTypeParser, nullptr, kParamSeparatorFollows},
    {"2\nLPF_FREQ",            0,   5,   kValueAnalog, offsetof(BandRecord, lpfFreq),    nullptr,     nullptr, kParamSeparatorFollows},
    {"3\nGAIN\nGain",          0,   2,   kValueAnalog, offsetof(BandRecord, gain),       nullptr,     nullptr, kParamSeparatorFollows},
    {"4\nPOLARITY\nPolarity",  0,   4,   kValueOnOff,  offsetof(BandRecord, polarity),   nullptr,     nullptr, kParamSeparatorFollows},
    {"5\nMUTE\nMute",          0,   3,   kValueOnOff,  offsetof(BandRecord, mute),       nullptr,     nullptr, 0},
};

// The mid band has both edges: its high-pass rows come first, then the low-pass rows, then gain,
// polarity and mute. That gives seven rows, the most of any band table, which kMaxBandParams must
// match. The leading digit of each keyword is the row number that parameter paths use, so mute
// here is row 7 and polarity is row 6.
const SetupParamDescriptor kMidBandTable[] = {
    {"1\nHPF_TYPE",            0,   1,   kValueList,   offsetof(BandRecord, hpfType),    kTypeParser, nullptr, kParamSeparatorFollows},
    {"2\nHPF_FREQ",            0,   0,   kValueAnalog, offsetof(BandRecord, hpfFreq),    nullptr,     nullptr, kParamSeparatorFollows},
    {"3\nLPF_TYPE",            0,   6,   kValueList,   offsetof(BandRecord, lpfType),    kTypeParser, nullptr, kParamSeparatorFollows},
    {"4\nLPF_FREQ",            0,   5,   kValueAnalog, offsetof(BandRecord, lpfFreq),    nullptr,     nullptr, kParamSeparatorFollows},
    {"5\nGAIN\nGain",          0,   2,   kValueAnalog, offsetof(BandRecord, gain),       nullptr,     nullptr, kParamSeparatorFollows},
    {"6\nPOLARITY\nPolarity",  0,   4,   kValueOnOff,  offsetof(BandRecord, polarity),   nullptr,     nullptr, kParamSeparatorFollows},
    {"7\nMUTE\nMute",          0,   3,   kValueOnOff,  offsetof(BandRecord, mute),       nullptr,     nullptr, 0},
};

// The high band has no low-pass rows, so lpfType and lpfFreq are never addressed and keep the
// BandRecord defaults (type 0, 20 Hz). As in every table, only the last row leaves out
// kParamSeparatorFollows.
const SetupParamDescriptor kHighBandTable[] = {
    {"1\nHPF_TYPE",            0,   1,   kValueList,   offsetof(BandRecord, hpfType),    kTypeParser, nullptr, kParamSeparatorFollows},
    {"2\nHPF_FREQ",            0,   0,   kValueAnalog, offsetof(BandRecord, hpfFreq),    nullptr,     nullptr, kParamSeparatorFollows},
    {"3\nGAIN\nGain",          0,   2,   kValueAnalog, offsetof(BandRecord, gain),       nullptr,     nullptr, kParamSeparatorFollows},
    {"4\nPOLARITY\nPolarity",  0,   4,   kValueOnOff,  offsetof(BandRecord, polarity),   nullptr,     nullptr, kParamSeparatorFollows},
    {"5\nMUTE\nMute",          0,   3,   kValueOnOff,  offsetof(BandRecord, mute),       nullptr,     nullptr, 0},
};

//   by kind         table           rows
struct KindTable {
  // First row of the band table for this kind.
  const SetupParamDescriptor* table;
  // Row count, taken from std::size so it cannot drift from the table.
  int32_t count;
};
// The entries must stay in BandKind order (high 0, mid 1, low 2) because BandTableFor uses the
// kind itself as the index. Reordering either this array or the enum would hand out the wrong
// band's rows.
constexpr KindTable kKindTables[] = {
    /* kHighBand */ {kHighBandTable, static_cast<int32_t>(std::size(kHighBandTable))},
    /* kMidBand  */ {kMidBandTable,  static_cast<int32_t>(std::size(kMidBandTable))},
    /* kLowBand  */ {kLowBandTable,  static_cast<int32_t>(std::size(kLowBandTable))},
};

// In set order: the high band first.
//
//   set 0             set 1                         set 2                         set 3
constexpr const char* kBandWords2[] = {"2\nHIGH\nHigh", "1\nLOW\nLow"};
// Each word begins with its band number, counted from the low band, followed by the accepted
// names. With 3 outputs, set 1 is band 3 - 1 = 2, the mid band.
constexpr const char* kBandWords3[] = {"3\nHIGH\nHigh", "2\nMID\nMid\nMID1\nMid1", "1\nLOW\nLow"};
// With 4 outputs there are two mid bands. Set 1 is band 3 (MID2) and set 2 is band 2, which also
// accepts MID1. Band k sits at set 4 - k.
constexpr const char* kBandWords4[] = {"4\nHIGH\nHigh", "3\nMID2\nMid2", "2\nMID\nMid\nMID1\nMid1", "1\nLOW\nLow"};

// The level/mute channels: four per output, low band first. Rows without
// names are channels the band does not fill.
//
//   level   mute    level message  mute on       mute off
constexpr LevelMuteRow kLevelMute2[] = {
    {"1>1",  "1>5",  "L Type",      "L MuteON",   "L MuteOFF"},
    {"1>2",  "1>4",  "L Freq",      "L Pol -",    "L Pol +"},
    {},
    {},
    {"2>1",  "2>5",  "H Type",      "H MuteON",   "H MuteOFF"},
    {"2>2",  "2>4",  "H Freq",      "H Pol -",    "H Pol +"},
    {},
    {},
};

// Rows 0 to 3 belong to the low band, 4 to 7 to the mid band and 8 to 11 to the high band. In a
// path "k>n", k is the band number and n is the keyword digit of the row in that band's table. So
// "2>7" is the mid band's MUTE and "2>6" its POLARITY, while the low band's "1>5" and "1>4" name
// the same fields in its five-row table. The mid band fills all four rows because it has both
// edges' type and frequency; only its first two rows carry a mute column, the second holding
// polarity.
constexpr LevelMuteRow kLevelMute3[] = {
    {"1>1",  "1>5",  "L Type",      "L MuteON",   "L MuteOFF"},
    {"1>2",  "1>4",  "L Freq",      "L Pol -",    "L Pol +"},
    {},
    {},
    {"2>1",  "2>7",  "MlwType",     "M MuteON",   "M MuteOFF"},
    {"2>2",  "2>6",  "MlwFreq",     "M Pol -",    "M Pol +"},
    {"2>3",  nullptr, "MupType",    nullptr,      nullptr},
    {"2>4",  nullptr, "MupFreq",    nullptr,      nullptr},
    {"3>1",  "3>5",  "H Type",      "H MuteON",   "H MuteOFF"},
    {"3>2",  "3>4",  "H Freq",      "H Pol -",    "H Pol +"},
    {},
    {},
};

// Both mid bands use the seven-row mid table, so their mute sits at ">7" and their polarity at
// ">6". The message prefixes LM and HM keep the lower and upper mid bands apart.
constexpr LevelMuteRow kLevelMute4[] = {
    {"1>1",  "1>5",  "L Type",      "L MuteON",   "L MuteOFF"},
    {"1>2",  "1>4",  "L Freq",      "L Pol -",    "L Pol +"},
    {},
    {},
    {"2>1",  "2>7",  "LMlwType",    "LMMuteON",   "LMMuteOFF"},
    {"2>2",  "2>6",  "LMlwFreq",    "LMPol -",    "LMPol +"},
    {"2>3",  nullptr, "LMupType",   nullptr,      nullptr},
    {"2>4",  nullptr, "LMupFreq",   nullptr,      nullptr},
    {"3>1",  "3>7",  "HMlwType",    "HMMuteON",   "HMMuteOFF"},
    {"3>2",  "3>6",  "HMlwFreq",    "HMPol -",    "HMPol +"},
    {"3>3",  nullptr, "HMupType",   nullptr,      nullptr},
    {"3>4",  nullptr, "HMupFreq",   nullptr,      nullptr},
    {"4>1",  "4>5",  "H Type",      "H MuteON",   "H MuteOFF"},
    {"4>2",  "4>4",  "H Freq",      "H Pol -",    "H Pol +"},
    {},
    {},
};

// Pins four rows per output, so a caller of LevelMuteRowsFor(n) can read 4 * n rows.
static_assert(std::size(kLevelMute2) == 4 * 2 && std::size(kLevelMute3) == 4 * 3 && std::size(kLevelMute4) == 4 * 4);

}  // namespace

//   keyword  set  uap  value type  offset  parser   default  flags
const SetupParamStride BandStride[kMaxBandParams] = {
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
};

// Rejects a kind outside kHighBand..kLowBand before indexing, and in that case leaves table and
// count unwritten. For example, kind 1 yields kMidBandTable with count 7.
bool BandTableFor(int32_t kind, const SetupParamDescriptor** table, int32_t* count) {
  if (kind < kHighBand || kind > kLowBand) return false;
  *table = kKindTables[kind].table;
  *count = kKindTables[kind].count;
  return true;
}

// Returns an array of `outputs` words in set order, so index 0 is always the high band. For 4
// outputs, index 0 is "4\nHIGH\nHigh" and index 3 is the low band.
const char* const* BandWordsFor(int32_t outputs) {
  switch (outputs) {
    case 2:
      return kBandWords2;
    case 3:
      return kBandWords3;
    case 4:
      return kBandWords4;
    default:
      return nullptr;
  }
}

// Returns 4 * outputs rows, low band first. That is the opposite of the set order used by
// BandWordsFor, so for 3 outputs the high band's rows are 8 to 11.
const LevelMuteRow* LevelMuteRowsFor(int32_t outputs) {
  switch (outputs) {
    case 2:
      return kLevelMute2;
    case 3:
      return kLevelMute3;
    case 4:
      return kLevelMute4;
    default:
      return nullptr;
  }
}

}  // namespace Crossover
