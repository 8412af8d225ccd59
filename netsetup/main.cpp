/*
 * Runs the application's InitInstance with the command line, then always returns 0.
 */
#include "netsetup/wistra_app.h"

int main(int argc, char** argv) {
  wistra::CWistraApp app;
  app.InitInstance(argc, argv);
  return 0;
}
