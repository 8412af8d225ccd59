/*
 * Keyword readers built on ReadWordBuffer and FindKeyword. ReadKeyword turns a word into its table
 * position. ReadOnOff and ReadStereoMono turn the position found in a two-entry table into a bool.
 */
#include "config/keyword_readers.h"

#include "config/keyword_match.h"

bool ReadKeyword(ConfigTextCursor* cursor, int32_t* code, const char* const* table, int32_t count) {
  WordBuffer word;
  if (!ReadWordBuffer(cursor, &word)) return false;
  *code = FindKeyword(table, count, word.data());
  return *code >= 0;
}

bool ReadOnOff(ConfigTextCursor* cursor, bool* on) {
  int32_t code;
  if (!ReadKeyword(cursor, &code, kOnOffKeywords, 2)) return false;
  *on = code == 0;
  return true;
}

bool ReadStereoMono(ConfigTextCursor* cursor, bool* stereo) {
  int32_t code;
  if (!ReadKeyword(cursor, &code, kMonoStereoKeywords, 2)) return false;
  *stereo = code == 1;
  return true;
}
