#pragma once
// The root of every module, design-side or DSP-side: a name and two ordered
// lists of terminals. Terminals added to a module become owned by it.

#include <cstdint>
#include <string>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/terminal_interfaces.h"

class ModuleRoot {
 public:
  explicit ModuleRoot(const char* name) : name_(name ? name : "") {}
  virtual ~ModuleRoot() = default;
  ModuleRoot(const ModuleRoot&) = delete;
  ModuleRoot& operator=(const ModuleRoot&) = delete;

  // The module's IModuleBase-derived face.
  virtual IModuleBase* GetInterface() = 0;

  bool CreateTerminalLists();
  bool AddInputTerminal(IInputTerminal* terminal);
  bool AddOutputTerminal(IOutputTerminal* terminal);
  bool AddNewInputTerminal(const char* name);
  bool AddNewOutputTerminal(const char* name);
  // Terminals named "A1".."An" / "B1".."Bn".
  bool CreateInputTerminals(int32_t count);
  bool CreateOutputTerminals(int32_t count);

  // Inputs first, then outputs; the first exact name wins.
  bool FindTerminalByName(const char* name, Ref<IUnknown>* out);
  bool FindInputTerminal(const char* name, Ref<IInputTerminal>* out);
  bool FindOutputTerminal(const char* name, Ref<IOutputTerminal>* out);
  bool CloneInputEnum(Ref<IEnumInputTerminal>* out);
  bool CloneOutputEnum(Ref<IEnumOutputTerminal>* out);
  bool GetInputTerminalAt(int32_t index, Ref<IInputTerminal>* out);
  bool GetOutputTerminalAt(int32_t index, Ref<IOutputTerminal>* out);

  bool ConnectOutputTo(const char* outputName, IEnumInputTerminal* inputs);
  // The named input's source, if any, feeds the replacements instead.
  bool RedirectInput(const char* inputName, IEnumInputTerminal* replacements);
  // Every input, then every output of other becomes this module's; the
  // number taken, 0 on a failure.
  int32_t AdoptTerminals(IModuleBase* other);
  void DumpTerminals(const char* title, bool inputs, bool outputs);

  const std::string& Name() const { return name_; }

 protected:
  std::string name_;
  Ref<IInputTerminalListBuilder> inputs_;
  Ref<IEnumInputTerminal> inputEnum_;
  Ref<IOutputTerminalListBuilder> outputs_;
  Ref<IEnumOutputTerminal> outputEnum_;
};

// ModuleRoot with its IModuleBase operations on the face I.
template <class I>
class Module : public ModuleRoot, public I {
 public:
  using ModuleRoot::ModuleRoot;

  IModuleBase* GetInterface() override { return static_cast<I*>(this); }
  const char* GetName() override { return name_.c_str(); }
  bool FindTerminal(const char* name, Ref<IUnknown>* out) override { return FindTerminalByName(name, out); }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override { return CloneInputEnum(out); }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) override { return CloneOutputEnum(out); }
};

// Wiring helpers over any module.
bool FindInputTerminalOf(IModuleBase* module, const char* name, Ref<IInputTerminal>* out);
bool FindOutputTerminalOf(IModuleBase* module, const char* name, Ref<IOutputTerminal>* out);
// True whenever the named input exists; *out receives its source or stays
// null.
bool GetInputSource(IModuleBase* module, const char* inputName, Ref<IOutputTerminal>* out);
bool DisconnectInput(IModuleBase* module, const char* inputName, Ref<IOutputTerminal>* formerSource);
bool ConnectToInput(IOutputTerminal* source, IModuleBase* module, const char* inputName);
bool ConnectTerminals(IModuleBase* from, const char* outputName, IModuleBase* to, const char* inputName);
// Module-internal signals and sub-modules have names beginning with '#'.
bool IsInternalName(const char* text);
