// Stand-in until this part of the model is built: every request fails, so a
// full build fails cleanly instead of the calculator failing to link. Test
// doubles may define the same function in place of this file.
#include "dspbuild/optimizer.h"

bool CreateProcessor(IProcedureObjCollection*, Ref<IProcessor>*) { return false; }
