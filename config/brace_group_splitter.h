#pragma once
// Picks the n-th top-level group out of a text such as "a{b}c{d{e}}": the
// groups are counted at the outermost level only, nested ones belong to their
// outer group's contents.

#include <cstdint>
#include <string>

class BraceGroupSplitter {
 public:
  // A null text reads as "{}"; a null delimiter pair, or one shorter than two
  // characters, as "{}" (opener, closer). Neither is owned.
  BraceGroupSplitter(const char* text, const char* delimiters);

  // 1 when group n (0-based) exists, *out (when not null) receiving what
  // stands between its opener and closer; 0 when the text is malformed before
  // group n is complete (a closer without opener, an unclosed group); -1 when
  // the text has no group n. Asking for increasing n continues from the last
  // group found.
  int32_t GetGroup(int32_t n, std::string* out);
  bool IsAbsent(int32_t n) { return GetGroup(n, nullptr) != 1; }
  bool GetGroupText(int32_t n, std::string* out) { return GetGroup(n, out) == 1; }

 private:
  const char* text_;
  char opener_ = '{';
  char closer_ = '}';
  const char* textEnd_;
  int32_t index_ = -1;
  const char* groupStart_ = nullptr;
  const char* groupEnd_ = nullptr;
  const char* scanFrom_;  // just after the closer of the group found last
};
