/*
 * Inserts a two-input selector in front of a module's detector input. The detector input is
 * detached from its source, the main input's source is looked up, and the selector's B1 is wired
 * to the detector input. The two sources then feed A1 and A2 where they exist, and the selector is
 * registered with helper before any output is handed out.
 */
#include "modules/dynamics/frame/side_chain_selector.h"

#include <string>

#include "config/qex_config_interfaces.h"
#include "dspbuild/module_root.h"
#include "modules/processing/selector/selector.h"

bool AddSideChainSelector(IQuantizedModule* module, IQuantizeHelper* helper, Ref<IParamWriter>* writer,
                          const char* detectorInput, Ref<IQuantizedModule>* selector) {
  // The selector's name is the module's name with /SCSel appended.
  const std::string name = std::string(module->GetName()) + "/SCSel";
  Ref<IParamWriter> made;
  Ref<IQuantizedModule> sub;
  if (!Selector::CreateSubSelector(name.c_str(), false, 2, &made, &sub)) return false;
  Ref<IOutputTerminal> sideChain, main;
  if (!DisconnectInput(module, detectorInput, &sideChain) || !GetInputSource(module, "A1", &main) ||
      !ConnectTerminals(sub.get(), "B1", module, detectorInput)) {
    return false;
  }
  // A missing source is skipped, leaving that selector input unconnected.
  if (main && !ConnectToInput(main.get(), sub.get(), "A1")) return false;
  if (sideChain && !ConnectToInput(sideChain.get(), sub.get(), "A2")) return false;
  if (!helper->AddQuantizedModule(sub.get())) return false;
  *writer = std::move(made);
  // *writer is always set on success; *selector is set only when the caller asked for it.
  if (selector) *selector = std::move(sub);
  return true;
}
