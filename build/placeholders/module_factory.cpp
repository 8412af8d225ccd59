// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "build/module_factory.h"
#include "config/config_text_cursor.h"
#include "config/trace_log.h"

bool CreateGUIModule(const char* name, ConfigTextCursor, int32_t, ConfigTextCursor, IModuleSetup*,
                     IIOCardModuleMapper*, Ref<IAction>*, Ref<IGUIModule>*) {
  WriteLog("Module '%s': module families are not available in this build.\n", name);
  return false;
}
