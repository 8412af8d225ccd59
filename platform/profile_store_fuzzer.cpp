// Settings profiles edited by hand: every read of an INI file, and a write
// into it, which must read back as what was written.
//
// Input: the value and the entry name, each a piece led by its 16-bit
// little-endian length, then one byte choosing the section, then the file.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile_store.h"
#include "tools/fuzzing/fuzz_support.h"

namespace {

constexpr const char* kSections[] = {"Settings", "FN_Base_QEX", "fn_base_mirel", "", " spaced ",
                                     "[x"};

std::string_view Text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzzing::InputFolder folder;
  fuzzing::InputReader input(data, size);
  const std::string_view value = Text(input.Piece());
  const std::string_view entry = Text(input.Piece());
  const char* section = kSections[input.Byte() % std::size(kSections)];
  ProfileStore store(folder.Put("profile.INI", input.Rest()));

  for (const char* s : kSections) {
    for (std::string_view e : {std::string_view("1"), std::string_view("Count"), entry}) {
      (void)store.GetString(s, e, "fallback");
      (void)store.GetInt(s, e, -7);
      (void)store.GetBinary(s, e);
    }
  }
  if (store.WriteString(section, entry, value) &&
      store.GetString(section, entry, "\n") != Trim(value)) {
    std::abort();
  }
  return 0;
}
