#pragma once
// The calculator's trace: every diagnostic line of the model goes through
// WriteLog, which writes only while a log file is open.

#include <cstdio>

#if defined(__GNUC__)
#define VELMIRA_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define VELMIRA_PRINTF_FORMAT(f, a)
#endif

// Formats into a 64 KiB buffer and writes the formatted bytes (no NUL) to the
// log file; a longer message is cut at the buffer's end. Design text must
// never be passed as the format: write it with "%s". The log is diagnostics
// only: after the first write that fails, nothing more is tried until the
// sink is set again.
void WriteLog(const char* format, ...) VELMIRA_PRINTF_FORMAT(1, 2);

// Sets or, with null, clears the open log file, and forgets an earlier failed
// write. The caller keeps ownership.
void SetLogSink(std::FILE* file);
