#pragma once
// Wistra's command line: one switch, whose first three letters, in any case,
// are "ADV", opens the advanced address dialog.

#include <string_view>

namespace wistra {

class CCommandLineInfoEx {
 public:
  bool m_bAdvanced = false;

  // One parameter, its switch character ('/' or '-') already removed.
  // Wistra opens no files, so nothing else on the command line has a use.
  void ParseParam(std::string_view text, bool isSwitch, bool isLast);
};

// Hands every argument after the program name to ParseParam.
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfoEx* info);

}  // namespace wistra
