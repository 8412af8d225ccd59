/*
 * Turns the program's arguments into CCommandLineInfoEx flags. ParseCommandLine strips one leading
 * '-' or '/' and hands each argument to ParseParam, which sets m_bAdvanced.
 */
#include "netsetup/command_line.h"

namespace wistra {

void CCommandLineInfoEx::ParseParam(std::string_view text, bool isSwitch, bool /*isLast*/) {
  if (!isSwitch || text.size() < 3) return;
  // ASCII letters only.
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  // Once set, the flag is never cleared by a later argument.
  if (upper(text[0]) == 'A' && upper(text[1]) == 'D' && upper(text[2]) == 'V') m_bAdvanced = true;
}

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfoEx* info) {
  for (int i = 1; i < argc; ++i) {
    // A null entry is read as an empty, non-switch argument.
    std::string_view arg = argv[i] ? argv[i] : "";
    bool isSwitch = !arg.empty() && (arg.front() == '-' || arg.front() == '/');
    if (isSwitch) arg.remove_prefix(1);
    info->ParseParam(arg, isSwitch, i + 1 == argc);
  }
}

}  // namespace wistra
