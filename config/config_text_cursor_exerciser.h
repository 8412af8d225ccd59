#pragma once
// Test support shared by the random-text test and the libFuzzer driver: runs
// a random sequence of every cursor operation over a cursor and checks that
// no result points outside the cursor's range. The range's block is meant to
// end exactly where the sanitizers should report an overrun.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "config/brace_group_splitter.h"
#include "config/config_text_cursor.h"
#include "config/keyword_match.h"
#include "config/keyword_readers.h"

namespace cursor_exerciser {

// Stands in for a typed value parser.
struct LengthParser {
  bool Parse(const char* text, int length, int* value) {
    *value = length;
    return text[0] != '\0';
  }
};

inline bool Within(const ConfigTextCursor& c, const char* lo, const char* hi) {
  return lo <= c.cur && c.cur <= c.end && c.end <= hi;
}

// False when an operation broke the range invariant or handed out something
// outside the range.
inline bool Exercise(ConfigTextCursor* c, std::mt19937& rng, int depth) {
  constexpr int kSteps = 40;
  const char* lo = c->cur;
  const char* hi = c->end;
  for (int step = 0; step < kSteps; ++step) {
    if (!Within(*c, lo, hi) || c->end != hi) return false;
    switch (rng() % 24) {
      case 0: c->SkipBlanks(); break;
      case 1: c->AtEnd(); break;
      case 2: (void)c->PeekChar(); break;
      case 3: {
        const char* word = nullptr;
        int32_t length = 0;
        if (c->ReadWord(&word, &length) && (word < lo || word + length > hi || length <= 0)) {
          return false;
        }
        break;
      }
      case 4: { int32_t v; c->ReadInt(&v); break; }
      case 5: { float v; c->ReadFloat(&v); break; }
      case 6: { uint32_t v; c->ReadHex(&v); break; }
      case 7: { char p; c->ReadPunct(&p); break; }
      case 8: {
        const char* text = nullptr;
        int32_t length = -1;
        if (c->ReadQuoted(&text, &length) && (length < 0 || text[length] != '\0')) return false;
        break;
      }
      case 9: {
        ConfigTextCursor inner(nullptr, nullptr, rng() % 2 == 0);
        char opening;
        if (c->ReadGroup(&opening, &inner)) {
          if (!Within(inner, lo, hi)) return false;
          if (depth < 2 && !Exercise(&inner, rng, depth + 1)) return false;
        }
        break;
      }
      case 10: c->SkipGroup(); break;
      case 11: {
        static const char kDelimiters[] = ";,=&";
        ConfigTextCursor piece;
        const char* before = c->SkipBlanks();
        if (c->ReadUntil(kDelimiters[rng() % 4], rng() % 2 == 0, &piece)) {
          if (!Within(piece, lo, hi)) return false;
          if (depth < 2 && !Exercise(&piece, rng, depth + 1)) return false;
        } else if (c->cur != before) {
          return false;
        }
        break;
      }
      case 12: c->SkipToken(); break;
      case 13: {
        std::string s;
        c->GetTrimmedText(&s);
        if (s.size() > static_cast<size_t>(hi - lo)) return false;
        break;
      }
      case 14: c->TrimLeadingBlanks(); break;
      case 15: {
        ConfigTextCursor copy(*c);
        ConfigTextCursor assigned;
        assigned = *c;
        copy.SkipToken();
        assigned.ReadQuoted(nullptr, nullptr);
        break;
      }
      case 16: ExpectPunct(c, ';'); break;
      case 17: { int32_t v; ReadIntInRange(c, &v, -5, 5); break; }
      case 18: { float v; ReadFloatInRange(c, &v, -1.0f, 1.0f); break; }
      case 19: { std::string s; ReadWordString(c, &s); break; }
      case 20: {
        WordBuffer w;
        if (ReadWordBuffer(c, &w) && std::strlen(w.data()) > static_cast<size_t>(hi - lo)) {
          return false;
        }
        break;
      }
      case 21: { int32_t code; ReadKeyword(c, &code, kOnOffKeywords, 2); break; }
      case 22: {
        bool b;
        if (rng() % 2) ReadOnOff(c, &b);
        else ReadStereoMono(c, &b);
        break;
      }
      case 23: { int v; LengthParser parser; ReadWordLookup(c, &v, &parser); break; }
    }
    if (rng() % 8 == 0 && c->AtEnd()) break;
  }
  return Within(*c, lo, hi);
}

// The C-string readers over a text followed by two NULs.
inline void ExerciseDesignText(const char* design, std::mt19937& rng) {
  int32_t i;
  float f;
  ParseIntText(design, &i);
  ParseFloatText(design, &f);
  BraceGroupSplitter splitter(design, rng() % 2 ? "()" : nullptr);
  std::string group;
  for (int k = 0; k < 4; ++k) splitter.GetGroup(static_cast<int32_t>(rng() % 5) - 1, &group);
}

}  // namespace cursor_exerciser
