#include "shell/talvor_app.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "config/trace_log.h"

void CCommandLineInfoEx::ParseParam(const char* param, bool /*flag*/, bool /*last*/) {
  switch (m_argumentCount++) {
    case 0:
      m_strFileName = param;
      break;
    case 1:
      m_reportFileName = param;
      break;
    case 2:
      m_logFileName = param;
      break;
    case 3:
      m_unitNumber = std::atoi(param);
      break;
    default:
      break;
  }
}

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfoEx& info) {
  for (int i = 1; i < argc; ++i) {
    const char* param = argv[i];
    bool flag = param[0] == '-';
    if (flag) ++param;
    info.ParseParam(param, flag, i + 1 == argc);
  }
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Clears the log sink on every way out of the run, so nothing written after
// the build reaches a file that is about to close.
struct LogSinkGuard {
  ~LogSinkGuard() { SetLogSink(nullptr); }
};

X_IProgressNotify2 g_progressSink;

// The whole file followed by two NUL bytes; false on any short read.
bool ReadDesign(const std::string& name, std::vector<char>& text) {
  if (name.empty()) return false;
  File f(std::fopen(name.c_str(), "rb"));
  if (!f) return false;
  // Only a regular file has a length to read; a folder or a device would
  // report a meaningless one.
  struct stat st;
  if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A length beyond 32 bits would be cut and a different, shorter text
  // calculated: refuse it instead.
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  uint32_t length = static_cast<uint32_t>(st.st_size);
  text.assign(static_cast<size_t>(length) + 2, '\0');
  return std::fread(text.data(), 1, length, f.get()) == length;
}

bool WriteAll(std::FILE* f, const char* data, int n) {
  return n > 0 && std::fwrite(data, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

// The three report lines, then the close: a full disk or a failing network
// file system often reports only when the buffered bytes are flushed.
bool WriteReport(File report, const uint32_t used[3], const uint32_t available[3]) {
  char line[64];
  bool ok = WriteAll(report.get(), line, std::snprintf(line, sizeof line, "CORE_BUILD=%d\n", 1234)) &&
            WriteAll(report.get(), line,
                     std::snprintf(line, sizeof line, "DSP=%" PRIu32 "/%" PRIu32 "\n", used[0],
                                   available[0])) &&
            WriteAll(report.get(), line,
                     std::snprintf(line, sizeof line, "DELAY=%" PRIu32 "/%" PRIu32 "\n", used[1],
                                   available[1]));
  ok = ok && !std::ferror(report.get());
  return std::fclose(report.release()) == 0 && ok;
}

// Leaves the report empty after a failed write, so that no half report is
// taken for a result; a file that cannot be opened again is left as it is.
void EmptyReport(const std::string& name) {
  if (std::FILE* f = std::fopen(name.c_str(), "wb")) std::fclose(f);
}

}  // namespace

bool CTalvorApp::InitInstance(int argc, const char* const* argv) {
  CCommandLineInfoEx info;
  ParseCommandLine(argc, argv, info);

  std::vector<char> text;
  if (!ReadDesign(info.m_strFileName, text)) {
    m_exitCode = kExitInputFile;
    return false;
  }

  std::string reportName = info.m_reportFileName.empty() ? "calc_result.txt" : info.m_reportFileName;
  File report(std::fopen(reportName.c_str(), "wb"));
  if (!report) {
    m_exitCode = kExitReportFile;
    return false;
  }

  File log;
  LogSinkGuard logGuard;
  if (!info.m_logFileName.empty()) {
    log.reset(std::fopen(info.m_logFileName.c_str(), "wb"));
    if (!log) {
      m_exitCode = kExitLogFile;
      return false;
    }
    SetLogSink(log.get());
  }

  LoadErrorRecord record;
  Ref<IQexConfigSetup> config;
  if (!m_buildEntry(0, info.m_unitNumber, text.data(), &record, &g_progressSink, &config) || !config) {
    m_exitCode = kExitBuildFailed;
    return false;
  }

  uint32_t used[3] = {0, 0, 0};
  uint32_t available[3] = {0, 0, 0};
  config->GetResourceUsage(used, available);

  if (!WriteReport(std::move(report), used, available)) {
    EmptyReport(reportName);
    m_exitCode = kExitReportFile;
  }
  config.Reset();
  return false;
}
