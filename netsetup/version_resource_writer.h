#pragma once
// Builds a version resource: the block tree that CFileVersionInfo reads,
// written the way resource compilers lay it out (UTF-16 keys and values,
// every block on a 4-byte boundary). The build makes the program's own
// resource with it; tests make resources of their own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wistra {

struct VersionStringTable {
  std::string key;  // language and code page, "000004e4"
  std::vector<std::pair<std::string, std::string>> strings;  // name, value
};

struct VersionResourceContent {
  uint16_t fileVersion[4] = {};
  uint16_t productVersion[4] = {};
  std::vector<VersionStringTable> tables;
  // The translation list of "VarFileInfo": language, code page pairs.
  std::vector<std::pair<uint16_t, uint16_t>> translations;
};

std::vector<uint8_t> BuildVersionResource(const VersionResourceContent& content);

}  // namespace wistra
