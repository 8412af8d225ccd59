/*
 * Matches words of the design file against keyword tables, case-sensitively: an exact form returns
 * at once, otherwise the first entry the word is a prefix of. MatchAlias and FindKeyword read
 * newline-separated alias strings, while MatchNulAliasList and FindKeywordValue read NUL-separated
 * records; ParseDigits checks and converts decimal text.
 */
#include "config/keyword_match.h"

#include <climits>
#include <cstring>

const char* const kOnOffKeywords[2] = {"O\nON\nOn\n1", "F\nOFF\nOff\n0"};
const char* const kMonoStereoKeywords[2] = {"Monaural\nMONO", "Stereo\nSTEREO"};

bool MatchAlias(const char* aliasList, const char* word, int32_t* matched) {
  const size_t n = std::strlen(word);
  int32_t prefix = 0;
  const char* form = aliasList;
  for (;;) {
    const char* end = std::strchr(form, '\n');
    size_t length = end ? static_cast<size_t>(end - form) : std::strlen(form);
    // Only forms at least as long as the word can match, and a prefix score is always the word's
    // length, so it only tells that some form was prefixed.
    if (length >= n && std::memcmp(form, word, n) == 0) {
      if (length == n) {
        *matched = static_cast<int32_t>(n);
        return true;
      }
      prefix = static_cast<int32_t>(n);
    }
    if (!end) break;
    form = end + 1;
  }
  *matched = prefix;
  return false;
}

int32_t FindKeyword(const char* const* table, int32_t count, const char* word) {
  int32_t best = -1;
  int32_t bestScore = -1;
  for (int32_t i = 0; i < count; ++i) {
    int32_t matched = 0;
    if (MatchAlias(table[i], word, &matched)) return i;
    // With strict '>' and equal scores, the first prefixed entry is kept: "A" in {"ABC", "AB"}
    // gives 0, and "OF" prefixes only "OFF" in entry 1.
    if (matched > 0 && matched > bestScore) {
      best = i;
      bestScore = matched;
    }
  }
  return best;
}

int32_t MatchNulAliasList(const char* forms, const char* word) {
  const size_t n = std::strlen(word);
  int32_t prefix = 0;
  // The list ends at the first empty form, so an empty form is never compared.
  for (const char* form = forms; *form; form += std::strlen(form) + 1) {
    size_t length = std::strlen(form);
    if (length >= n && std::memcmp(form, word, n) == 0) {
      if (length == n) return -1;
      prefix = static_cast<int32_t>(n);
    }
  }
  return prefix;
}

int32_t FindKeywordValue(const KeywordValueRecord* table, const char* word, int32_t* value) {
  int32_t best = -1;
  for (int32_t i = 0; table[i].forms; ++i) {
    int32_t m = MatchNulAliasList(table[i].forms, word);
    if (m < 0) {
      *value = table[i].value;
      return i;
    }
    // best < 0 keeps the first prefix record and its value; a later exact record still overwrites
    // both.
    if (m > 0 && best < 0) {
      best = i;
      *value = table[i].value;
    }
  }
  return best;
}

bool ParseDigits(const char* text, int32_t n, int32_t* value) {
  if (n == 0) return false;
  size_t limit = n < 0 ? std::strlen(text) : static_cast<size_t>(n);
  if (limit == 0) return false;
  for (size_t i = 0; i < limit && text[i]; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // Converts every leading digit, also beyond n, as the C library would, but
  // saturates instead of overflowing.
  int64_t v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT32_MAX) v = INT32_MAX;
  }
  *value = static_cast<int32_t>(v);
  return true;
}
