/*
 * Finds the n-th outermost group by scanning forward from the last group found, whose bounds are
 * cached between calls.
 */
#include "config/brace_group_splitter.h"

#include <cstring>

BraceGroupSplitter::BraceGroupSplitter(const char* text, const char* delimiters)
    : text_(text ? text : "{}") {
  if (delimiters && delimiters[0] && delimiters[1]) {
    opener_ = delimiters[0];
    closer_ = delimiters[1];
  }
  textEnd_ = text_ + std::strlen(text_);
  scanFrom_ = text_;
}

int32_t BraceGroupSplitter::GetGroup(int32_t n, std::string* out) {
  if (n < 0) return -1;
  // A smaller n, or no group found yet, restarts at the start; an n equal to the last index reuses
  // the cached group without scanning.
  if (index_ < 0 || n < index_) {
    index_ = -1;
    scanFrom_ = text_;
  }
  while (index_ < n) {
    int32_t depth = 0;
    const char* start = nullptr;
    for (const char* p = scanFrom_;; ++p) {
      // A failure leaves the cached group and scan position as they were, so a later call resumes
      // after the last group found.
      if (p == textEnd_) return depth == 0 ? -1 : 0;
      if (*p == opener_) {
        if (depth == 0) start = p;
        ++depth;
      } else if (*p == closer_) {
        if (depth == 0) return 0;
        if (--depth == 0) {
          groupStart_ = start;
          groupEnd_ = p;
          scanFrom_ = p + 1;
          ++index_;
          break;
        }
      }
    }
  }
  if (out) out->assign(groupStart_ + 1, groupEnd_);
  return 1;
}
