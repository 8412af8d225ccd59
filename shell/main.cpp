/*
 * Runs the calculation once and hands its exit code to the shell.
 */
#include "shell/talvor_app.h"

int main(int argc, char** argv) {
  CTalvorApp app;
  app.InitInstance(argc, argv);
  return app.ExitInstance();
}
