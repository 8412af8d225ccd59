#pragma once
// A setup-text writer that records every call as one line ("char {",
// "text 8 1.5", "tag $ Hall", "int 65 7", "format :{3,1}") and can be told
// to refuse the n-th call, for the write-back tests of the module families.

#include <string>
#include <vector>

#include "dspbuild/setup_text_writer.h"

class RecordingSetupTextWriter : public RCObjectRootEx<RCObjectSingleThreadModel>,
                                 public ISetupTextWriter {
 public:
  virtual ~RecordingSetupTextWriter() = default;
  bool Reserved() override { return Take("reserved"); }
  bool PutChar(char c) override { return Take(std::string("char ") + c); }
  bool PutText(int32_t flags, const char* text) override {
    return Take("text " + std::to_string(flags) + " " + text);
  }
  bool PutTaggedText(char tag, const char* text) override {
    return Take(std::string("tag ") + tag + " " + text);
  }
  bool PutInt(int32_t flags, int32_t value) override {
    return Take("int " + std::to_string(flags) + " " + std::to_string(value));
  }
  bool PutFormattedText(const char* text) override { return Take(std::string("format ") + text); }

  std::vector<std::string> calls;
  // The 0-based index of the call that answers false; -1 for none.
  int32_t failAt = -1;

 private:
  bool Take(std::string call) {
    bool ok = static_cast<int32_t>(calls.size()) != failAt;
    calls.push_back(std::move(call));
    return ok;
  }
};

using SetupTextRecorder = RCObject2WithoutDeleting<RecordingSetupTextWriter>;
