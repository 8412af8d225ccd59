#pragma once
// Reading helpers the processing families share for their parameter texts.

#include <cstdint>

#include "config/config_text_cursor.h"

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
