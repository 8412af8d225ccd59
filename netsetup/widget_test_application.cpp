#include "netsetup/widget_test_application.h"

#include <QApplication>

// The font configuration library keeps caches for the life of the process
// that the leak checker would report at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace wistra {

QApplication& TestWidgetApplication() {
  static int argc = 1;
  static char name[] = "wistra-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace wistra
