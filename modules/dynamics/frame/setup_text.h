#pragma once
// Reading and writing the parameter block of a dynamics module:
//   {STEREO}:{S, -20, 4, 10, 200, ON}
// a bracket group with the mode word, a separator, and a bracket group with
// the family's items (a list word, numbers, trailing on/off switches).

#include <cstdint>

#include "config/config_text_cursor.h"

class ParamAndMeterBase;
struct ISetupTextWriter;
struct SetupParamDescriptor;

// What may stand between the mode group and the item group.
enum class ModeSeparator {
  kColon,     // ':' only
  kAnyPunct,  // any one punctuation character
};

// The mode group ("Monaural\nMONO" mono, "Stereo\nSTEREO" stereo, any
// bracket), the separator and the item group, whose inside goes to *items.
// *stereo is 1 or 0.
bool ReadModeAndItemGroups(ConfigTextCursor* text, ModeSeparator separator, uint32_t* stereo,
                           ConfigTextCursor* items);

// A word looked up by the list parser at parserIndex of
// CustomParamParserTable (Parse with length -1).
bool ReadListItem(ConfigTextCursor* items, int32_t parserIndex, uint32_t* value);

// One punctuation character of any kind, then a number.
bool ReadPunctFloat(ConfigTextCursor* items, float* value);
// ',' then a number.
bool ReadCommaFloat(ConfigTextCursor* items, float* value);

// An optional trailing switch: when the next character is ',' an on/off word
// must follow and sets *on (1 or 0); anything else (or nothing) leaves *on
// untouched and passes. The character read is consumed either way.
// *present (may be null) tells whether a comma was met.
bool ReadTrailingOnOff(ConfigTextCursor* items, uint8_t* on, bool* present = nullptr);

// How a family writes its block back.
enum class ModeWriteBack {
  kTaggedMode,  // "{S}" / "{M}" with flags 16, then '{'
  kPlainMode,   // "{S}:{" / "{M}:{" with flags 0
};

// The mode, the values of table through params, and '}'; false at the
// first writer call that fails.
bool WriteModeAndValues(ISetupTextWriter* writer, ModeWriteBack style, bool stereo, ParamAndMeterBase* params,
                        const SetupParamDescriptor* table, int32_t count);
