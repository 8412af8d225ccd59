/*
 * Runs the program: sets up Qt, reads the options and shows the main dialog modally until it
 * closes.
 */
#include "netsetup/wistra_app.h"

#include <QApplication>

#include "netsetup/wistra_dlg.h"
#include "platform/program_icon.h"

namespace wistra {

bool CWistraApp::InitInstance(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(MakeProgramIcon(ProgramIcon::kWistra));
  // The arguments are parsed after QApplication has taken out the ones it recognises.
  ParseCommandLine(argc, argv, &commandLine_);
  WistraDlgOptions options;
  options.advanced = commandLine_.m_bAdvanced;
  CWistraDlg dialog(options);
  dialog.exec();
  return false;
}

}  // namespace wistra
