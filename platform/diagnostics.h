#pragma once
// Diagnostic lines of the PC tools that have no trace file of their own:
// things worth telling whoever runs the program, never a failure the caller
// has to act on. They go to standard error unless a sink is set.

#include <functional>
#include <string_view>

#if defined(__GNUC__)
#define VELMIRA_DIAGNOSTIC_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define VELMIRA_DIAGNOSTIC_FORMAT(f, a)
#endif

// Formats one line (at most 1 KiB, longer lines are cut) and hands it to the
// sink. Outside text is always passed as an argument, never as the format.
void DiagnosticLog(const char* format, ...) VELMIRA_DIAGNOSTIC_FORMAT(1, 2);

// Replaces the sink; an empty function restores standard error. Returns the
// previous sink so that a test can put it back. The sink runs under the
// log's lock, so it must not log itself.
using DiagnosticSink = std::function<void(std::string_view line)>;
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);
