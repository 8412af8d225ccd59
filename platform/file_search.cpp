/*
 * Provides case-insensitive wildcard matching and a one-folder search built on it.
 * FindFilesByWildcard walks the folder with std::filesystem and keeps the regular files whose
 * names MatchesWildcard accepts. It then sorts them with LessIgnoringCase, so the result does not
 * depend on directory order. Folding covers ASCII A-Z only; all other bytes compare exactly.
 */
#include "platform/file_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares folded bytes as unsigned, so a shorter name that is a folded prefix sorts first. Names
// that are equal when folded fall back to their raw bytes, so "QEX_A.FRM" precedes "qex_a.frm"
// because 'Q' < 'q'.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(FoldCase(a[i]));
    const unsigned char cb = static_cast<unsigned char>(FoldCase(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Greedy matching with one back-track point: the latest '*' absorbs one
  // more character whenever the text after it fails to match.
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // For "a*b*c" against "aXXbYYbZc", the second star is reached after the name's first 'b'. It
      // then absorbs "YYbZ" one character at a time until 'c' matches.
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> FindFilesByWildcard(const std::string& folder, std::string_view pattern) {
  std::vector<std::string> names;
  if (pattern.find('/') != std::string_view::npos) return names;

  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error_code overloads, a missing or unreadable folder sets ec and the loop never runs.
  // An error mid-listing stops the loop and keeps the names found so far.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    // is_regular_file follows symbolic links, and a failed type lookup counts as not regular.
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (MatchesWildcard(pattern, name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}
