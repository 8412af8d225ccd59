/*
 * Reads Pennock's switches into CCommandLineInfoEx: ParseCommandLine strips a leading '-' or '/'
 * and hands each argument to ParseParam, which upper-cases it and sets flags by its first letter,
 * or by the whole word NOREGISTRY.
 */
#include "programmer/command_line.h"

#include <string>

void CCommandLineInfoEx::ParseParam(std::string_view text, bool isSwitch, bool /*isLast*/) {
  if (!isSwitch || text.empty()) return;
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Only the first letter counts, so "-Mode" acts as M; B, G, M and E return here, so a word
  // beginning with one of them never reaches the word compare.
  switch (upper.front()) {
    case 'B':
      m_bFormatterBinary = true;
      m_bShowFormatter = true;
      m_bFormatterLayout = true;
      return;
    case 'G':
      m_bShowFormatter = true;
      m_bFormatterLayout = true;
      return;
    case 'M':
      m_bShowFormatter = true;
      return;
    case 'E':
      m_bManualEntry = true;
      return;
    default:
      break;
  }
  // The whole word must match: "NOREG" sets nothing.
  if (upper == "NOREGISTRY") m_bNoRegistry = true;
}

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfoEx* info) {
  for (int i = 1; i < argc; ++i) {
    // A null entry is treated as an empty argument.
    std::string_view arg = argv[i] ? argv[i] : "";
    bool isSwitch = !arg.empty() && (arg.front() == '-' || arg.front() == '/');
    if (isSwitch) arg.remove_prefix(1);
    info->ParseParam(arg, isSwitch, i + 1 == argc);
  }
}
