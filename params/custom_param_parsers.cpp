/*
 * Converts parameter values to text and back wherever a parameter's written form differs from the
 * default of its kind, with analog (float), on/off and list parsers. Keyword tables hold
 * newline-separated aliases per entry: the first alias is the written form, and FindKeyword or
 * LookupKeyword match the parsed word against the table. Shared helpers limit text to len
 * characters, write without a NUL, and return 0 with the buffer untouched when text does not fit.
 * Each parser is a constinit static wrapped in RCObject2WithoutDeleting, and
 * CustomParamParserTable lists them in CustomParamParserIndex order.
 */
#include "params/custom_param_parsers.h"

#include "config/string_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/keyword_match.h"
#include "config/trace_log.h"

namespace {

// The text a parser is given: the first len characters, or up to the NUL
// when len is negative.
std::string TextOf(const char* text, int32_t len) {
  // A null text reads as empty, which every keyword lookup rejects.
  if (!text) return {};
  if (len < 0) return text;
  // strnlen stops at an earlier NUL, so len is an upper bound; "OFFICE" with len 3 gives "OFF".
  return std::string(text, strnlen(text, static_cast<size_t>(len)));
}

// Copies n characters when they fit in len; 0 otherwise.
int32_t PutText(const char* text, size_t n, char* buf, int32_t len) {
  // Nothing is written when the text is empty, len is negative or the text is longer than len; no
  // NUL is added, so "Lin48" needs len 5, not 6.
  if (n == 0 || len < 0 || n > static_cast<size_t>(len)) return 0;
  std::memcpy(buf, text, n);
  return static_cast<int32_t>(n);
}


int32_t PutString(const std::string& text, char* buf, int32_t len) {
  return PutText(text.data(), text.size(), buf, len);
}

// The written form of a keyword: its alias string up to the first line
// feed, without a leading nesting mark.
int32_t PutFirstAlternative(const char* alias, char* buf, int32_t len) {
  // Only one leading mark is skipped, so "HS\nHighShelf" is written as "HS" and "+X\nY" as "X".
  if (*alias == '+' || *alias == '-') ++alias;
  return PutText(alias, std::strcspn(alias, "\n"), buf, len);
}

int32_t FindAlias(const char* const* table, int32_t count, const std::string& word) {
  // An empty word fails here, before the lookup, so "" never matches any entry.
  if (word.empty()) return -1;
  return FindKeyword(table, count, word.c_str());
}

int32_t FindPair(const KeywordValuePair* table, int32_t count, const std::string& word) {
  if (word.empty()) return -1;
  // The lambda tells LookupKeyword where each row's alias string is.
  return LookupKeyword(table, count, word.c_str(), true,
                       [](const KeywordValuePair& row) { return row.alias; });
}

// atof as the design texts were always read: what strtod accepts, 0 for
// anything else; kept in single precision.
float ReadFloat(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

// ---- analog ---------------------------------------------------------------

// Seconds, written in milliseconds.
class CPPTime : public CPPAnalog_Base {
 public:
  int32_t Format(float value, char* buf, int32_t len) override {
    // Example: 0.0125 s is written "12.5" with one decimal; 0.2 s is written "200.0".
    return PutString(StringPrintf("%.1f", static_cast<double>(value) * 1000.0), buf, len);
  }
  bool Parse(const char* text, int32_t len, float* out) override {
    *out = ReadFloat(TextOf(text, len)) / 1000.0f;
    return true;
  }
};

// Seconds, written in samples at 48 kHz.
class CPPDelaySample : public CPPAnalog_Base {
 public:
  int32_t Format(float value, char* buf, int32_t len) override {
    // trunc rounds toward zero: 0.001 s gives 48 samples and -0.001 s gives -48.
    double samples = std::trunc(static_cast<double>(value) * 48000.0);
    // A count outside 32 bits has no text rather than a wrapped one.
    if (!(samples >= INT32_MIN && samples <= INT32_MAX)) return 0;
    return PutString(StringPrintf("%d", static_cast<int32_t>(samples)), buf, len);
  }
  bool Parse(const char* text, int32_t len, float* out) override {
    *out = ReadFloat(TextOf(text, len)) / 48000.0f;
    return true;
  }
};

// A fraction, written in percent.
class CPPPercent : public CPPAnalog_Base {
 public:
  int32_t Format(float value, char* buf, int32_t len) override {
    // Example: 0.255 is written "25.5".
    return PutString(StringPrintf("%.1f", static_cast<double>(value) * 100.0), buf, len);
  }
  bool Parse(const char* text, int32_t len, float* out) override {
    *out = ReadFloat(TextOf(text, len)) / 100.0f;
    return true;
  }
};

// The fader level in dB; a word beginning with F reads as 0.
class CPPSurroundMasterFader : public CPPAnalog_Base {
 public:
  int32_t Format(float value, char* buf, int32_t len) override {
    return PutString(StringPrintf("%.1f", static_cast<double>(value)), buf, len);
  }
  bool Parse(const char* text, int32_t len, float* out) override {
    std::string t = TextOf(text, len);
    // Leading spaces are skipped only to find the F; "  F" gives 0 and " 3" gives 3.
    size_t i = t.find_first_not_of(' ');
    if (i == std::string::npos) i = t.size();
    *out = i < t.size() && t[i] == 'F' ? 0.0f : ReadFloat(t.substr(i));
    return true;
  }
};

// Packed switches have no text of their own.
class CPPBitmappedOnOff : public CPPAnalog_Base {
 public:
  // Format returns 0 and Parse fails, leaving the output unchanged, for every value and text.
  int32_t Format(float, char*, int32_t) override { return 0; }
  bool Parse(const char*, int32_t, float*) override { return false; }
};

// ---- on/off ---------------------------------------------------------------

const char* const kOnOffToggleKeywords[3] = {"O\nON\nOn\n1", "F\nOFF\nOff\n0",
                                             "T\nTOGGLE\nToggle\n2"};
// Position 0 is the on state and position 1 the off state, as FormatOnOff and ParseOnOff require.
const char* const kMicLineKeywords[2] = {"M\nMic", "L\nLine"};
const char* const kFastSlowKeywords[2] = {"F\nFast\n1", "S\nSlow\n0"};

// An on/off parser over a table whose entry 0 is on and entry 1 off; entry
// 2, where there is one, is toggle.
int32_t FormatOnOff(const char* const* table, bool on, char* buf, int32_t len) {
  // on picks entry 0 and off entry 1, written by their first alias: "O" and "F" for the
  // on/off/toggle table.
  return PutFirstAlternative(table[on ? 0 : 1], buf, len);
}
bool ParseOnOff(const char* const* table, int32_t count, const char* text, int32_t len,
                int32_t* code) {
  // The code is the position of the matching entry, so it is 0 on, 1 off and 2 toggle only because
  // the tables are laid out in that order.
  int32_t found = FindAlias(table, count, TextOf(text, len));
  if (found < 0) return false;
  *code = found;
  return true;
}

class CPPInputTypeSel : public CPPOnOff_Base {
 public:
  int32_t Format(bool on, char* buf, int32_t len) override {
    return FormatOnOff(kMicLineKeywords, on, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* code) override {
    // This table has two entries, so "ON" or a toggle word cannot match and the parse fails.
    return ParseOnOff(kMicLineKeywords, 2, text, len, code);
  }
};

class CPPFastSlow : public CPPOnOff_Base {
 public:
  int32_t Format(bool on, char* buf, int32_t len) override {
    return FormatOnOff(kFastSlowKeywords, on, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* code) override {
    return ParseOnOff(kFastSlowKeywords, 2, text, len, code);
  }
};

class CPPSelectOnOff : public CPPOnOff_Base {
 public:
  int32_t Format(bool on, char* buf, int32_t len) override {
    return FormatOnOff(kOnOffToggleKeywords, on, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* code) override {
    return ParseOnOff(kOnOffToggleKeywords, 3, text, len, code);
  }
};

// A switch whose sense is inverted: ON in the text means off.
class CPPOppositeOnOff : public CPPOnOff_Base {
 public:
  int32_t Format(bool on, char* buf, int32_t len) override {
    // The state is inverted before lookup, so on is written "F" and off "O".
    return FormatOnOff(kOnOffToggleKeywords, !on, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* code) override {
    int32_t found = 0;
    if (!ParseOnOff(kOnOffToggleKeywords, 3, text, len, &found)) return false;
    *code = found == 2 ? 2 : 1 - found;
    return true;
  }
};

// ---- lists ----------------------------------------------------------------

// A list whose value is the position of a plain alias string.
int32_t FormatPosition(const char* const* table, int32_t count, int32_t value, char* buf,
                       int32_t len) {
  // A negative value or one past the end writes nothing rather than reading outside the table.
  if (value < 0 || value >= count) return 0;
  // Example: for the signal generator, position 0 is written "1" and position 3 "4".
  return PutFirstAlternative(table[value], buf, len);
}
bool ParsePosition(const char* const* table, int32_t count, const char* text, int32_t len,
                   int32_t* value) {
  int32_t found = FindAlias(table, count, TextOf(text, len));
  if (found < 0) return false;
  *value = found;
  return true;
}

// A list whose entries are keyword/value pairs in value order.
int32_t FormatPairAt(const KeywordValuePair* table, int32_t count, int32_t value, char* buf,
                     int32_t len) {
  if (value < 0 || value >= count) return 0;
  // Indexing by value relies on each entry's value equalling its position, which holds for
  // kFilterTypes and kCrossoverTypes.
  return PutFirstAlternative(table[value].alias, buf, len);
}
bool ParsePairValue(const KeywordValuePair* table, int32_t count, const char* text, int32_t len,
                    int32_t* value) {
  int32_t found = FindPair(table, count, TextOf(text, len));
  if (found < 0) return false;
  *value = table[found].value;
  return true;
}

const char* const kSigGenTypes[4] = {"1\nSinWave\nSINWAVE", "2\nWhiteNoise\nWHITENOISE",
                                     "3\nPinkNoise\nPINKNOISE", "4\nSweep\nSWEEP"};
const char* const kMeterTypes[2] = {"P\nPEAK\nPeak", "R\nRMS\nRms"};

// alias                          value
constexpr KeywordValuePair kFilterTypes[] = {
    {"B\nBand\nPEQ", 0},
    {"HS\nHighShelf", 1},
    {"LS\nLowShelf", 2},
    {"HC\nLowPass", 3},
    {"LC\nHighPass", 4},
    {"N\nNotch", 5},
    {"AS\nSA", 6},
};

// The values 0-14 are the type numbers CrossoverSections takes, Butterworth, Bessel and
// Linkwitz-Riley in that order.
constexpr KeywordValuePair kCrossoverTypes[] = {
    {"But6\nBUT6", 0},   {"But12\nBUT12", 1}, {"But18\nBUT18", 2},  {"But24\nBUT24", 3},
    {"But36\nBUT36", 4}, {"But48\nBUT48", 5}, {"Bes12\nBES12", 6},  {"Bes18\nBES18", 7},
    {"Bes24\nBES24", 8}, {"Bes36\nBES36", 9}, {"Bes48\nBES48", 10}, {"Lin12\nLIN12", 11},
    {"Lin24\nLIN24", 12}, {"Lin36\nLIN36", 13}, {"Lin48\nLIN48", 14},
};

class CPPSigGenType : public CPPList_Base {
 public:
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    return FormatPosition(kSigGenTypes, 4, value, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    return ParsePosition(kSigGenTypes, 4, text, len, value);
  }
};

class CPPMeterType : public CPPList_Base {
 public:
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    return FormatPosition(kMeterTypes, 2, value, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    return ParsePosition(kMeterTypes, 2, text, len, value);
  }
};

class CPPFilterType : public CPPList_Base {
 public:
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    return FormatPairAt(kFilterTypes, 7, value, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    return ParsePairValue(kFilterTypes, 7, text, len, value);
  }
};

class CPPCrsovrType : public CPPList_Base {
 public:
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    return FormatPairAt(kCrossoverTypes, 15, value, buf, len);
  }
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    return ParsePairValue(kCrossoverTypes, 15, text, len, value);
  }
};

// A 1-based number in the text for a 0-based value.
class CPPSelector : public CPPList_Base {
 public:
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    // Ten characters are required even when the text is shorter, so "1" needs len 10.
    if (len < 10) return 0;
    // The value is printed unsigned, so -2 + 1 prints as 4294967295, ten digits.
    std::string text = StringPrintf("%u", static_cast<uint32_t>(value) + 1u);
    // The text goes out with its NUL; without room for both, nothing.
    if (text.size() + 1 > static_cast<size_t>(len)) return 0;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
  }
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    // atoi, saturating as the C library does on overflow.
    long n = std::strtol(TextOf(text, len).c_str(), nullptr, 10);
    if (n < 1) return false;
    *value = n > INT32_MAX ? INT32_MAX - 1 : static_cast<int32_t>(n - 1);
    return true;
  }
};

// ---- keyword/value lists of the surround card and the auto switch ---------

constexpr KeywordValuePair kListLRM[] = {
    {"L\nINPUT\nInput\nLEFT\nLeft", 0},
    {"R\nRIGHT\nRight", 1},
    {"M\nMIX\nMix", 2},
};
constexpr KeywordValuePair kListLRMS[] = {
    {"L\nINPUT\nInput\nLEFT\nLeft", 0},
    {"R\nRIGHT\nRight", 1},
    {"M\nMIX\nMix", 2},
    {"S\nSIDECHAIN\nSidechain", 3},
};
constexpr KeywordValuePair kSurroundInputSrcs[] = {
    {"O\nOPTICAL\nOptical\noptical", 0},
    {"C\nCOAXITIAL\nCoaxitial\ncoaxitial", 1},
    {"A\nAUTO\nAuto\nauto", 2},
};
constexpr KeywordValuePair kSurroundInputTypes[] = {
    {"DD10", 0},   {"DD20", 1},   {"DD51\nAC3", 2}, {"DDEX", 3},   {"DTS10", 4},
    {"DTS20", 5},  {"DTS21", 6},  {"DTS22", 7},     {"DTS30", 8},  {"DTS40", 9},
    {"DTS50", 10}, {"DTS51", 11}, {"ES61D", 12},    {"ES61M", 13}, {"PCM16", 14},
    {"PCM24", 15}, {"DVDA", 16},  {"CDDA", 17},     {"N", 18},
};
constexpr KeywordValuePair kSurroundRoomTypes[] = {
    {"S\nSmall\nSMALL", 0},
    {"L\nLarge\nLARGE", 1},
    {"N\nNA", 2},
};
constexpr KeywordValuePair kSurroundUnknown1[] = {{"F", 0}};
constexpr KeywordValuePair kSurroundUnknown2[] = {{"B", 0}};
constexpr KeywordValuePair kSurroundPlaybackSource[] = {
    {"P\nPinkNose", 0},
    {"L\nLeft", 1},
    {"LR", 2},
    {"C\nCenter", 3},
};
constexpr KeywordValuePair kSurroundPlaybackChannel[] = {
    {"L\nLEFT", 0}, {"R\nRIGHT", 1},  {"LS", 2},  {"RS", 3},
    {"C\nCENTER", 4}, {"LFE", 5}, {"BSL", 6}, {"BSR", 7},
};
// The values are not in position order (on is 1, off is 0), so this table is only used through
// CPPList_Simple, which searches by value.
constexpr KeywordValuePair kOnOffAuto[] = {
    {"O\nON\nOn\n1", 1},
    {"F\nOFF\nOff\n0", 0},
    {"A\nAUTO\nAuto\n2", 2},
};

// Binding the table and count as template arguments gives each list a distinct
// default-constructible type, and the constexpr constructor lets the singletons below be
// constinit.
template <const KeywordValuePair* Table, int32_t Count>
class CPPListOf : public CPPList_Simple {
 public:
  constexpr CPPListOf() : CPPList_Simple(Table, Count) {}
};

using CPPSurroundInputSrcs = CPPListOf<kSurroundInputSrcs, 3>;
using CPPSurroundInputTypes = CPPListOf<kSurroundInputTypes, 19>;
using CPPSurroundRoomTypes = CPPListOf<kSurroundRoomTypes, 3>;
using CPPSurroundUnknown1 = CPPListOf<kSurroundUnknown1, 1>;
using CPPSurroundUnknown2 = CPPListOf<kSurroundUnknown2, 1>;
using CPPSurroundPlaybackSource = CPPListOf<kSurroundPlaybackSource, 4>;
using CPPSurroundPlaybackChannel = CPPListOf<kSurroundPlaybackChannel, 8>;
using CPPOnOffAuto = CPPListOf<kOnOffAuto, 3>;

// The singletons, in table order; built at compile time so that descriptor
// tables and other static initialisers may use them in any order.
constinit RCObject2WithoutDeleting<CPPList1stChar> g_inputLRM(kListLRM, 3);
// The two input lists write only the first character of an entry; parsing returns the entry's
// position.
constinit RCObject2WithoutDeleting<CPPList1stChar> g_inputLRMS(kListLRMS, 4);
constinit RCObject2WithoutDeleting<CPPTime> g_time;
constinit RCObject2WithoutDeleting<CPPDelaySample> g_delaySample;
constinit RCObject2WithoutDeleting<CPPSigGenType> g_sigGenType;
constinit RCObject2WithoutDeleting<CPPFilterType> g_filterType;
constinit RCObject2WithoutDeleting<CPPMeterType> g_meterType;
constinit RCObject2WithoutDeleting<CPPInputTypeSel> g_inputTypeSel;
constinit RCObject2WithoutDeleting<CPPFastSlow> g_fastSlow;
constinit RCObject2WithoutDeleting<CPPCrsovrType> g_crsovrType;
constinit RCObject2WithoutDeleting<CPPSelectOnOff> g_selectOnOff;
constinit RCObject2WithoutDeleting<CPPOppositeOnOff> g_oppositeOnOff;
constinit RCObject2WithoutDeleting<CPPBitmappedOnOff> g_bitmappedOnOff;
constinit RCObject2WithoutDeleting<CPPSelector> g_selector;
constinit RCObject2WithoutDeleting<CPPPercent> g_percent;
constinit RCObject2WithoutDeleting<CPPSurroundInputSrcs> g_surroundInputSrcs;
constinit RCObject2WithoutDeleting<CPPSurroundInputTypes> g_surroundInputTypes;
constinit RCObject2WithoutDeleting<CPPSurroundRoomTypes> g_surroundRoomTypes;
constinit RCObject2WithoutDeleting<CPPSurroundMasterFader> g_surroundMasterFader;
constinit RCObject2WithoutDeleting<CPPSurroundUnknown1> g_surroundUnknown1;
constinit RCObject2WithoutDeleting<CPPSurroundUnknown2> g_surroundUnknown2;
constinit RCObject2WithoutDeleting<CPPSurroundPlaybackSource> g_surroundPlaybackSource;
constinit RCObject2WithoutDeleting<CPPSurroundPlaybackChannel> g_surroundPlaybackChannel;
// Each object's position in CustomParamParserTable must match its CustomParamParserIndex.
constinit RCObject2WithoutDeleting<CPPOnOffAuto> g_onOffAuto;

}  // namespace

int32_t CPPList_Simple::Format(int32_t value, char* buf, int32_t len) {
  // This is a linear search by value, not by position, so the first entry with a repeated value is
  // the one written; kOnOffAuto value 0 finds its second row and is written "F".
  for (int32_t i = 0; i < count_; ++i) {
    if (table_[i].value == value) return PutFirstAlternative(table_[i].alias, buf, len);
  }
  // A value that no entry carries writes nothing.
  return 0;
}

bool CPPList_Simple::Parse(const char* text, int32_t len, int32_t* value) {
  return ParsePairValue(table_, count_, text, len, value);
}

int32_t CPPList1stChar::Format(int32_t value, char* buf, int32_t len) {
  if (value < 0 || value >= count_) return 0;
  // Only one character is written and no +/- mark is skipped; an empty alias gives n = 0, which
  // PutText refuses.
  return PutText(table_[value].alias, table_[value].alias[0] ? 1 : 0, buf, len);
}

bool CPPList1stChar::Parse(const char* text, int32_t len, int32_t* value) {
  int32_t found = FindPair(table_, count_, TextOf(text, len));
  if (found < 0) return false;
  *value = found;
  return true;
}

// The order here is the CustomParamParserIndex order that the descriptor tables rely on; swapping
// two entries silently hands them the wrong parser.
constinit ICustomParamParser* const CustomParamParserTable[kCustomParamParserCount] = {
    &g_inputLRM,           &g_inputLRMS,          &g_time,
    &g_delaySample,        &g_sigGenType,         &g_filterType,
    &g_meterType,          &g_inputTypeSel,       &g_fastSlow,
    &g_crsovrType,         &g_selectOnOff,        &g_oppositeOnOff,
    &g_bitmappedOnOff,     &g_selector,           &g_percent,
    &g_surroundInputSrcs,  &g_surroundInputTypes, &g_surroundRoomTypes,
    &g_surroundMasterFader, &g_surroundUnknown1,  &g_surroundUnknown2,
    &g_surroundPlaybackSource, &g_surroundPlaybackChannel, &g_onOffAuto,
};
