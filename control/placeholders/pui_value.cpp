// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "control/action_interfaces.h"

bool CreatePUIValue(int32_t, int32_t, IUnknown*, int32_t, Ref<IPUIValue>*) { return false; }
