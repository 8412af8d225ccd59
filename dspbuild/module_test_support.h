#pragma once
// Test support for the module families: a quantize helper that keeps what it
// is given, and outputs with table addresses that feed a module's inputs, so
// a test can see which source an output of the module stands for.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/qex_config_interfaces.h"
#include "dspbuild/module_root.h"
#include "dspbuild/terminal_test_doubles.h"

namespace module_test {

class RecordingQuantizeHelper : public RCObjectRootEx<RCObjectSingleThreadModel>, public IQuantizeHelper {
 public:
  virtual ~RecordingQuantizeHelper() = default;
  bool AddQuantizedModule(IQuantizedModule* module) override {
    modules.emplace_back(module);
    return true;
  }
  std::vector<Ref<IQuantizedModule>> modules;
};
using QuantizeRecorder = RCObject2WithoutDeleting<RecordingQuantizeHelper>;

// The family class behind a design module's face.
template <class Family>
Family* As(IGUIModule* module) {
  return static_cast<Family*>(static_cast<Module<IGUIModule>*>(module));
}

// Source k sits at table address SourceAddress(k) and feeds input "A<k+1>".
inline constexpr int32_t SourceAddress(int32_t k) { return 0x100 + 4 * k; }

struct Sources {
  std::vector<Ref<IOutputTerminal>> outputs;
  std::vector<Ref<IProcTableAddress>> addresses;
};

inline Sources FeedInputs(IModuleBase* module, int32_t count) {
  Sources made;
  for (int32_t k = 0; k < count; ++k) {
    char input[16];
    std::snprintf(input, sizeof input, "A%d", static_cast<int>(k + 1));
    Ref<IOutputTerminal> source;
    Ref<IProcTableAddress> address = terminal_doubles::Make<terminal_doubles::Address>(SourceAddress(k)).get();
    if (!CreateOutputTerminal("S", k, &source) || !source->SetAddress(address.get()) ||
        !ConnectToInput(source.get(), module, input)) {
      ADD_FAILURE() << "cannot feed " << input;
    }
    made.outputs.push_back(source);
    made.addresses.push_back(address);
  }
  return made;
}

// The address an output stands for; -1 when it has none.
inline int32_t AddressOf(IOutputTerminal* output) {
  int32_t address = -1;
  return output && output->GetAddress(&address) ? address : -1;
}

// The module's outputs in order.
inline std::vector<Ref<IOutputTerminal>> OutputsOf(IModuleBase* module) {
  std::vector<Ref<IOutputTerminal>> outputs;
  Ref<IEnumOutputTerminal> all;
  if (!module->EnumOutputTerminals(&all) || !all || all->Reset() != S_OK) return outputs;
  Ref<IOutputTerminal> t;
  while (all->Next(1, &t, nullptr) == S_OK && t) outputs.push_back(t);
  return outputs;
}

// The addresses every output of the module stands for, in order.
inline std::vector<int32_t> OutputAddresses(IModuleBase* module) {
  std::vector<int32_t> addresses;
  for (const Ref<IOutputTerminal>& output : OutputsOf(module)) addresses.push_back(AddressOf(output.get()));
  return addresses;
}

// The names of the module's inputs, then its outputs.
inline std::vector<std::string> TerminalNames(IModuleBase* module) {
  std::vector<std::string> names;
  Ref<IEnumInputTerminal> inputs;
  if (module->EnumInputTerminals(&inputs) && inputs && inputs->Reset() == S_OK) {
    Ref<IInputTerminal> t;
    while (inputs->Next(1, &t, nullptr) == S_OK && t) names.emplace_back(t->GetName());
  }
  for (const Ref<IOutputTerminal>& output : OutputsOf(module)) names.emplace_back(output->GetName());
  return names;
}

}  // namespace module_test
