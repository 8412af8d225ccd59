#include <QApplication>

#include "platform/program_icon.h"
#include "programmer/pennock_app.h"
#include "programmer/pennock_dlg.h"

// Starts the Qt application with the program's icon, then hands the current environment and the
// main dialog to the application's start-up.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(MakeProgramIcon(ProgramIcon::kPennock));
  CPennockApp app;
  app.InitInstance(argc, argv, CurrentEnvironment(), RunPennockDlg);
  return 0;
}
