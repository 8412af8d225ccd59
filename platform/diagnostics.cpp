/*
 * Formats diagnostic lines into a fixed buffer and hands each one to a replaceable sink, or writes
 * it to standard error; a single mutex guards both the sink swap and every delivery.
 */
#include "platform/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex g_sinkMutex;
DiagnosticSink g_sink;

}  // namespace

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  return std::exchange(g_sink, std::move(sink));
}

void DiagnosticLog(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the untruncated length: a 1500-character line gives n = 1500, which is cut
  // to 1023, the buffer minus its terminator.
  size_t length = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
  std::string_view line(buffer, length);

  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (g_sink) {
    g_sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Only the standard error path adds a missing newline; a sink receives the line as formatted.
  if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
}
