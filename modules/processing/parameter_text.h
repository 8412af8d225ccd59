#pragma once
// Reading helpers the processing families share for their parameter texts.

#include <cstdint>

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "params/custom_param_parsers.h"

// count items, each read by item(k), with one punctuation character between
// two of them; text after the last is left.
template <class ReadItem>
bool ReadSeparatedItems(ConfigTextCursor* group, int32_t count, ReadItem item) {
  for (int32_t k = 0; k < count; ++k) {
    if (!item(k)) return false;
    char separator = 0;
    if (k + 1 < count && !group->ReadPunct(&separator)) return false;
  }
  return true;
}

// A switch word read as the passing state of what it switches: "O" and "T"
// pass (*mute = 0), "F" is off (*mute = 1).
inline bool ReadPassingSwitch(ConfigTextCursor* group, uint8_t* mute) {
  Ref<ICustomParamParser> typed;
  if (!CustomParamParserTable[kCppOppositeOnOff]->GetTypedParser(kCppKindOnOff, &typed) || !typed) return false;
  int32_t code = 0;
  if (!ReadWordLookup(group, &code, static_cast<ICPPOnOff*>(typed.get()))) return false;
  *mute = code == 0 ? 1 : 0;
  return true;
}
