#pragma once
// Readers that take a word from a design text and look it up: in a keyword
// table (its position is the code) or through a typed value parser.

#include <cstdint>

#include "config/config_text_cursor.h"

// Reads a word and looks it up with FindKeyword; *code receives the result,
// -1 included. True when the word matched an entry. No word: false, *code
// untouched.
bool ReadKeyword(ConfigTextCursor* cursor, int32_t* code, const char* const* table, int32_t count);

// ON / OFF in any listed form; *on is written only on a match.
bool ReadOnOff(ConfigTextCursor* cursor, bool* on);

// MONO / STEREO in any listed form; *stereo is written only on a match.
bool ReadStereoMono(ConfigTextCursor* cursor, bool* stereo);

// Reads a word and hands it, NUL-terminated with length -1, to the Parse
// operation of a typed value parser (analog, on/off or list: all three share
// Parse(const char* text, int len, T* value)). Returns the parser's answer.
template <class Parser, class T>
bool ReadWordLookup(ConfigTextCursor* cursor, T* value, Parser* parser) {
  WordBuffer word;
  if (!ReadWordBuffer(cursor, &word)) return false;
  return parser->Parse(word.data(), -1, value);
}
