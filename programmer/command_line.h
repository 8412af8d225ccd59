#pragma once
// Pennock's command line: switches by their first letter, and "NOREGISTRY".

#include <string_view>

class CCommandLineInfoEx {
 public:
  bool m_bFormatterLayout = false;  // B, G: the Formatter's SH-2A layout
  bool m_bShowFormatter = false;    // B, G, M: the main dialog shows "&Formatter"
  bool m_bManualEntry = false;      // E: devices may be added by hand
  bool m_bFormatterBinary = false;  // B: the Formatter's boot-image layout
  bool m_bNoRegistry = false;       // NOREGISTRY: settings and firmware in the current directory

  // One parameter, its switch character already removed. Pennock takes no
  // files, so what is not one of its switches is left alone.
  void ParseParam(std::string_view text, bool isSwitch, bool isLast);
};

// Hands every argument after the program name to ParseParam. An argument
// that begins with '-' or '/' is a switch (Pennock takes no paths, so '/'
// cannot begin one).
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfoEx* info);
