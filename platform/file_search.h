#pragma once
// Wildcard file search over one folder, standing in for the search by pattern
// the programmer's firmware catalogs were written against: names compare
// without regard to ASCII case, '*' takes any run of characters and '?' any
// one. The listing order of a Linux directory is arbitrary, so the names come
// back sorted (case-insensitively, ties by their bytes) and every caller sees
// the same order on every run.

#include <string>
#include <string_view>
#include <vector>

// True when `name` matches `pattern` as above.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The names of the regular files (symbolic links to them included) directly
// in `folder` that match `pattern`. An empty folder text means the current
// directory. A folder that cannot be read gives no names. A pattern that
// holds a '/' matches nothing: a file name never holds one, and the search
// never leaves the folder it was given.
std::vector<std::string> FindFilesByWildcard(const std::string& folder, std::string_view pattern);
