#pragma once
// Talvor's run: command line, design text, report and log files, the build
// entry and the exit code.

#include <cstdint>
#include <string>

#include "config/build_entry.h"
#include "config/qex_config_interfaces.h"

// Positional arguments: DESIGN [REPORT [LOG [UNIT]]].
class CCommandLineInfoEx {
 public:
  // Called once per argument after the program name, in order. The flag and
  // last-argument indications are ignored: a switch counts by position.
  void ParseParam(const char* param, bool flag, bool last);

  std::string m_strFileName;                       // design file
  std::string m_reportFileName = "QexResources.txt";
  std::string m_logFileName;
  int32_t m_argumentCount = 0;
  int32_t m_unitNumber = 160;
};

// Splits argv into ParseParam calls. One leading '-' marks a flag and is
// removed; '/' is left alone because on this platform it begins a path.
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfoEx& info);

using BuildDesignEntry = bool (*)(int32_t presetDspCount, int32_t unitId, const char* text,
                                  LoadErrorRecord* record, IProgressNotify2* sink,
                                  Ref<IQexConfigSetup>* out);

// The progress sink handed to the build: not counted, ignores everything.
class X_IProgressNotify2 final : public IProgressNotify2 {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOTIMPL; }
  uint32_t AddRef() override { return 0; }
  uint32_t Release() override { return 0; }
  bool SetRange(int32_t) override { return true; }
  bool SetPosition(int32_t) override { return true; }
  bool Step() override { return true; }
  bool Finish() override { return true; }
};

class CTalvorApp {
 public:
  static constexpr int32_t kExitInputFile = -1;
  static constexpr int32_t kExitReportFile = -2;  // cannot be created or written
  static constexpr int32_t kExitLogFile = -3;
  static constexpr int32_t kExitBuildFailed = 1;

  explicit CTalvorApp(BuildDesignEntry entry = &BuildDesign) : m_buildEntry(entry) {}

  // Runs the whole calculation; always false (no message loop follows).
  bool InitInstance(int argc, const char* const* argv);
  // The process exit code.
  int ExitInstance() const { return m_exitCode; }

 private:
  BuildDesignEntry m_buildEntry;
  int32_t m_exitCode = 0;
};
