#pragma once
// Keywords of the design file are stored as alias strings: every accepted
// form on a line of its own ("O\nON\nOn\n1"). A table of alias strings gives
// each keyword its code, its position. Matching is case-sensitive: an exact
// form wins, else the first entry with a form the word begins.

#include <cstdint>

// True when one form of aliasList equals word; matched is then the word's
// length. Otherwise false, with matched the word's length when the word begins
// some form, 0 when not.
bool MatchAlias(const char* aliasList, const char* word, int32_t* matched);

// The code of the entry that matches word, or -1.
int32_t FindKeyword(const char* const* table, int32_t count, const char* word);

// Records of the second table layout: forms separated by NULs, ended by an
// empty form; the table ends with a record whose forms pointer is null.
struct KeywordValueRecord {
  const char* forms;
  int32_t value;
};

// -1 when a form equals word; else the word's length when the word begins a
// form, 0 when not.
int32_t MatchNulAliasList(const char* forms, const char* word);

// The position of the matching record or -1; *value receives its value (a
// prefix match's value may be overwritten by a later exact match).
int32_t FindKeywordValue(const KeywordValueRecord* table, const char* word, int32_t* value);

// n = -1: the whole string; n = 0: false; else the first n characters (fewer
// when the string ends first) must all be decimal digits. The value is then
// the decimal conversion of the leading digits, saturated at INT32_MAX.
bool ParseDigits(const char* text, int32_t n, int32_t* value);

// Scored candidate of a best-match search: Take copies the other candidate
// when its score is at least as good.
struct KeywordCandidate {
  int32_t first = 0;
  int32_t second = 0;
  int32_t score = 0;
  void Take(const KeywordCandidate& other) {
    if (other.score >= score) *this = other;
  }
};

// The walk shared by the module-type tables, the card table and the
// descriptor tables: rows whose alias string may start with a nesting mark,
// '+' opening a group and '-' closing it (the mark is not part of the forms).
// Only rows at depth 0 are tried: with plainRows the unmarked and '-' rows,
// otherwise the '+' rows; a negative depth ends the walk and a null alias is
// skipped. An exact form wins at once, else the first row the word prefixes;
// -1 when none. aliasOf(row) gives a row's alias string.
template <class Row, class AliasOf>
int32_t LookupKeyword(const Row* rows, int32_t count, const char* word, bool plainRows,
                      AliasOf aliasOf) {
  int32_t depth = 0;
  int32_t best = -1;
  int32_t bestScore = -1;
  for (int32_t i = 0; i < count; ++i) {
    const char* alias = aliasOf(rows[i]);
    if (!alias) continue;
    int32_t mark = *alias == '+' ? 1 : *alias == '-' ? -1 : 0;
    if (mark != 0) ++alias;
    bool candidate = depth == 0 && (plainRows ? mark <= 0 : mark > 0);
    if (candidate) {
      int32_t matched = 0;
      if (MatchAlias(alias, word, &matched)) return i;
      if (matched > 0 && matched > bestScore) {
        best = i;
        bestScore = matched;
      }
    }
    depth += mark;
    if (depth < 0) break;
  }
  return best;
}

// The two tables the on/off and mono/stereo readers use.
extern const char* const kOnOffKeywords[2];
extern const char* const kMonoStereoKeywords[2];
