// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "build/meter_info.h"

bool CreateMeterInfoBuilder(IQexConfiguration*, IUnknown*, int32_t, const int32_t*,
                            Ref<IMeterInfoBuilder>*) {
  return false;
}
