#pragma once
// Keyword tables whose rows carry data beside their alias string (the card
// table, the event-generator tables): the nesting-aware walk of
// LookupKeyword over rows whose member `aliases` is the alias string.

#include <cstdint>

#include "config/keyword_match.h"

// The position of the matching row, or -1. An empty key names no card and no
// generator: it matches nothing, whatever forms the table holds.
template <class Entry>
int32_t FindKeywordEntry(const Entry* table, int32_t count, const char* key, bool plainEntries) {
  if (!key || !*key) return -1;
  return LookupKeyword(table, count, key, plainEntries, [](const Entry& e) { return e.aliases; });
}
