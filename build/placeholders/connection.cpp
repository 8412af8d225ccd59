// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "build/connection.h"

bool CreateConnection(const char*, std::span<ITerminal* const>, Ref<IConnection>*) { return false; }
