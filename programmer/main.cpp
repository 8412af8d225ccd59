#include "programmer/pennock_app.h"

int main(int argc, char** argv) {
  CPennockApp app;
  app.InitInstance(argc, argv, CurrentEnvironment(), nullptr);
  return 0;
}
