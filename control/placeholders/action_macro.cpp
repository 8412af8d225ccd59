// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "control/action_interfaces.h"
#include "config/trace_log.h"

bool CreateActionMacro(const char*, IMacroSelectionSetter*, Ref<IActionMacroSetup>*) {
  WriteLog("Action macros are not available in this build.\n");
  return false;
}
