#include "config/trace_log.h"

#include <cstdarg>
#include <cstddef>
#include <vector>

namespace {

std::FILE* g_logSink = nullptr;
// Set by the first write that fails: a full or failing log must not slow the
// build with a write attempt per message.
bool g_logFailed = false;
constexpr std::size_t kLogBufferSize = 65536;

}  // namespace

void SetLogSink(std::FILE* file) {
  g_logSink = file;
  g_logFailed = false;
}

void WriteLog(const char* format, ...) {
  if (!g_logSink || g_logFailed) return;
  // Heap rather than 64 KiB of stack: the log is written from deep call
  // chains of the module build.
  static std::vector<char> buffer(kLogBufferSize);
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  if (n <= 0) return;
  std::size_t length = static_cast<std::size_t>(n);
  if (length >= buffer.size()) length = buffer.size() - 1;
  // A stream may take the bytes into its buffer and report the failure only
  // through its error flag.
  if (std::fwrite(buffer.data(), 1, length, g_logSink) != length || std::ferror(g_logSink)) {
    g_logFailed = true;
  }
}
