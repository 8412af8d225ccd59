// Apart from the other macro creators: the loader's tests put a double of
// this one function in place of the real macro.
#include "control/action_macro.h"

bool CreateActionMacro(const char* name, IMacroSelectionSetter* owner,
                       Ref<IActionMacroSetup>* out) {
  return CreateObject<RCObject2Ex<ActionMacro>>(NullStruct{}, out, name, owner);
}
