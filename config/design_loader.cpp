#include "config/build_entry.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"

// Loading is not built yet: every design is reported as failed.
bool BuildDesign(int32_t, int32_t, const char*, LoadErrorRecord*, IProgressNotify2*,
                 Ref<IQexConfigSetup>*) {
  WriteLog("Design loading is not available in this build.\n");
  return false;
}

bool BuildDesignFull(int32_t, int32_t, const char*, const SerialPortSettings*,
                     LoadErrorRecord*, IProgressNotify2*, Ref<IQexConfigSetup>*) {
  WriteLog("Design loading is not available in this build.\n");
  return false;
}
