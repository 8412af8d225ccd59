#pragma once
// How a module family describes the parameters of its MODULE statement: one
// record per parameter in a static table, and the reader that fills the
// family's plain parameter structure from the statement's parameter text.

#include <cstdint>
#include <string>

#include "config/config_text_cursor.h"

struct ICustomParamParser;

enum ParamValueType : int32_t {
  kValueNone = 0,    // the field is skipped over
  kValueAnalog = 1,  // 32-bit float
  kValueList = 2,    // 32-bit integer, applied as a 16-bit index
  kValueOnOff = 3,   // one byte, 1 on, 0 off
};

// Bits of SetupParamDescriptor::flags.
constexpr uint32_t kParamSeparatorFollows = 0x0001;  // a separator follows when written back
constexpr uint32_t kParamFieldWithoutValue = 0x4000; // takes a field of the text, reads no value
constexpr uint32_t kParamNotInText = 0x8000;         // neither read from nor written to the text

// setIndex -1 marks a group label, -2 an entry without a parameter.
constexpr int32_t kSetGroupLabel = -1;
constexpr int32_t kSetNoParameter = -2;

struct SetupParamDescriptor {
  const char* keyword;  // alias string with an optional '+'/'-' mark; null closes a name group
  int32_t setIndex;
  int32_t uapIndex;
  int32_t valueType;
  int32_t offset;  // of the value in the family's parameter structure
  ICustomParamParser* parser;  // null: the built-in reading of the value type
  const char* defaultText;     // null: a value is required
  uint32_t flags;
};

// Per-descriptor strides of families with repeated channels or bands; only
// setIndex, uapIndex and offset are used.
using SetupParamStride = SetupParamDescriptor;

// Reads the comma-separated parameter text into the structure at values.
// False at the first problem, with the structure partly filled.
bool ParseSetupParameters(ConfigTextCursor text, const SetupParamDescriptor* table, int32_t count,
                          void* values);

// The row walk of the keyword tables over descriptor rows; the found row's
// fields after the keyword are copied to *found when it is not null.
int32_t LookupSetupParam(const SetupParamDescriptor* table, int32_t count, const char* word,
                         bool plainRows, SetupParamDescriptor* found);

const SetupParamDescriptor* FindSetupParamIn(const char* word, const SetupParamDescriptor* first,
                                             const SetupParamDescriptor* end, bool plainRows);

// A block opener ('+' entry) by word; *end is one past the first entry at or
// after it whose keyword begins with '-' (the table end when none).
bool FindKeywordGroup(const SetupParamDescriptor* table, int32_t count, const char* word,
                      const SetupParamDescriptor** first, const SetupParamDescriptor** end);

// The n-th form (0-based) of the entry's keyword, after a leading mark;
// empty when there are fewer forms.
void CopyKeywordAlternative(std::string* out, const SetupParamDescriptor& entry, int32_t n);
