#pragma once
// Test support for the module families: a short design built through the
// build entry, with what it logged and the configuration it left.

#include <gtest/gtest.h>

#include <string>

#include "config/build_entry.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/module_interfaces.h"
#include "framework/step_test_support.h"

namespace design_test {

struct LoadedDesign {
  bool ok = false;
  std::string log;
  Ref<IQexConfigSetup> config;

  // The configuration keeps the module; a module it does not keep stops the
  // case.
  IGUIModule* Module(const char* name) {
    Ref<IGUIModule> m;
    RequireStep(config && config->FindModule(name, false, &m) && m, name);
    return m.get();
  }
};

// A one-DSP design (unless misc says otherwise) of the given sections,
// calculated as talvor does.
inline LoadedDesign LoadDesign(const std::string& cards, const std::string& modules,
                               const std::string& connections = "", const std::string& misc = "DSP=1;") {
  const std::string text = "[MISC]\n" + misc + "\n[CARDS]\n" + cards + "\n[CREATOR]\n[MODULE]\n" + modules +
                           "\n[CONNECTION]\n" + connections + "\n";
  LoadedDesign r;
  LogCapture log;
  LoadErrorRecord record;
  r.ok = BuildDesign(0, 160, text.c_str(), &record, nullptr, &r.config);
  log.Stop();
  r.log = log.Text();
  return r;
}

inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace design_test
