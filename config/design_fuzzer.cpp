// The whole design path as talvor runs it: the text, held with its two
// closing NULs, through BuildDesign with an open log, every section loader
// and module family it reaches, and the figures of a design that builds.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/build_entry.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"
#include "shell/talvor_app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The diagnostics are formatted and written as in a run with a log.
  static std::FILE* log = std::fopen("/dev/null", "w");
  SetLogSink(log);

  std::unique_ptr<char[]> text(new char[size + 2]);
  if (size) std::memcpy(text.get(), data, size);
  text[size] = text[size + 1] = '\0';

  X_IProgressNotify2 progress;
  LoadErrorRecord record;
  Ref<IQexConfigSetup> config;
  if (BuildDesign(0, 160, text.get(), &record, &progress, &config) && config) {
    uint32_t used[3] = {}, available[3] = {};
    config->GetResourceUsage(used, available);
  }
  config.Reset();
  SetLogSink(nullptr);
  return 0;
}
