// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "build/optimizer.h"
#include "config/trace_log.h"

bool Optimizer::Create(int32_t, std::vector<IQuantizedModule*>*, Ref<IOptimizer>*) {
  WriteLog("The DSP optimizer is not available in this build.\n");
  return false;
}

bool CreateProcessor(IProcedureObjCollection*, Ref<IProcessor>*) { return false; }
