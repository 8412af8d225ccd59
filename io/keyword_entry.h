#pragma once
// Keyword tables whose rows carry data beside their alias string (the card
// table, the event-generator tables): the nesting-aware walk of
// LookupKeyword over rows whose member `aliases` is the alias string.

#include <array>
#include <cstddef>
#include <cstdint>

#include "config/keyword_match.h"

// The position of the matching row, or -1. An empty key names no card and no
// generator: it matches nothing, whatever forms the table holds.
template <class Entry>
int32_t FindKeywordEntry(const Entry* table, int32_t count, const char* key, bool plainEntries) {
  if (!key || !*key) return -1;
  return LookupKeyword(table, count, key, plainEntries, [](const Entry& e) { return e.aliases; });
}

// FindKeyword over a table of alias strings, with the same rule for empty
// words.
template <size_t N>
int32_t FindKeywordIn(const std::array<const char*, N>& table, const char* word) {
  if (!word || !*word) return -1;
  return FindKeyword(table.data(), static_cast<int32_t>(N), word);
}
