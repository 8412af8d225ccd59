#pragma once
// Wistra's application object: reads the command line and runs the main
// dialog.

#include "netsetup/command_line.h"

namespace wistra {

class CWistraApp {
 public:
  // The whole run; the program ends when the main dialog closes.
  bool InitInstance(int argc, char** argv);

  const CCommandLineInfoEx& commandLine() const { return commandLine_; }

 private:
  CCommandLineInfoEx commandLine_;
};

}  // namespace wistra
