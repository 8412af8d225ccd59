#pragma once
// Test support: collects what WriteLog writes while it lives.

#include <cstdio>
#include <string>

#include "config/trace_log.h"

class LogCapture {
 public:
  LogCapture() : file_(std::tmpfile()) { SetLogSink(file_); }
  ~LogCapture() {
    SetLogSink(nullptr);
    if (file_) std::fclose(file_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Stops collecting; Text still answers what was written.
  void Stop() { SetLogSink(nullptr); }

  std::string Text() {
    if (!file_) return {};
    std::fflush(file_);
    std::rewind(file_);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
    std::fseek(file_, 0, SEEK_END);
    return s;
  }

 private:
  std::FILE* file_;
};
