#pragma once
// The terminal classes. Modules reach terminals only through their
// interfaces; the classes are here for the terminals that build on them (the
// proxy outputs of the inter-DSP links derive from OutputTerminal).

#include <cstdint>
#include <string>
#include <vector>

#include "dspbuild/terminal_interfaces.h"

// What every terminal has: its name, index and (uncounted) owning module.
class Terminal : public RCObjectRootEx<RCObjectSingleThreadModel> {
 protected:
  Terminal(const char* name, int32_t index) : name_(name), index_(index) {}

  int32_t Index() const { return index_; }
  const char* Name() const { return name_.c_str(); }
  void SetOwner(IModuleBase* module) { module_ = module; }
  bool GetOwner(Ref<IModuleBase>* out) const;
  // The owner's name, or an empty text for a terminal no module owns yet.
  const char* OwnerName() const;

 private:
  std::string name_;
  IModuleBase* module_ = nullptr;
  int32_t index_;
};

class InputTerminal : public Terminal,
                      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IInputTerminal>,
                      public InterfaceImpl<IAssocOutputHolder> {
 public:
  class TraitBase;
  class NormalTrait;

  InputTerminal(const char* name, int32_t index) : Terminal(name, index) {}
  ~InputTerminal() override;

  // Gives the terminal its normal trait.
  bool Init(const NullStruct&);

  // Answers IInputTerminal, ITerminal and IUnknown with the IInputTerminal face.
  HRESULT QueryInterface(const IID& iid, void** out) override;

  int32_t IsOutput() override { return 0; }
  int32_t GetIndex() override { return Index(); }
  const char* GetName() override { return Name(); }
  void SetModule(IModuleBase* module) override { SetOwner(module); }
  bool GetModule(Ref<IModuleBase>* out) override { return GetOwner(out); }
  bool GetAddress(int32_t* out) override;

  bool AttachSource(IOutputTerminal* source) override;
  IOutputTerminal* DetachSource(IOutputTerminal* source) override;
  // Also the IAssocOutputHolder face's GetSource.
  bool GetSource(Ref<IOutputTerminal>* out) override;
  bool SetAddressWriter(IProcTableWriter* writer) override;
  bool SolveAddress() override;
  bool AddTrait(IInputTerminalTrait* trait) override;

  // Drops the traits, which hold this terminal's holder face.
  void FinalRelease(IInputTerminal* face) override;

 private:
  friend bool SolveTerminalAddresses();

  void DropTraits();
  void Unqueue();

  IOutputTerminal* source_ = nullptr;  // not counted: the source's list holds this input
  std::vector<Ref<IInputTerminalTrait>> traits_;
  bool defaultTrait_ = false;
  InputTerminal* nextInQueue_ = nullptr;
  bool queued_ = false;
};

class OutputTerminal : public Terminal,
                       public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IOutputTerminal>,
                       public InterfaceImpl<IAssocInputHolder> {
 public:
  class TraitBase;
  class NormalTrait;

  OutputTerminal(const char* name, int32_t index) : Terminal(name, index) {}
  ~OutputTerminal() override;

  // Makes the connected-input list and the normal trait.
  bool Init(const NullStruct&);

  // Answers IOutputTerminal, ITerminal and IUnknown with the IOutputTerminal face.
  HRESULT QueryInterface(const IID& iid, void** out) override;

  int32_t IsOutput() override { return 1; }
  int32_t GetIndex() override { return Index(); }
  const char* GetName() override { return Name(); }
  void SetModule(IModuleBase* module) override { SetOwner(module); }
  bool GetModule(Ref<IModuleBase>* out) override { return GetOwner(out); }
  bool GetAddress(int32_t* out) override;

  bool Connect(IInputTerminal* input) override;
  bool ReplaceInput(IInputTerminal* old, IEnumInputTerminal* replacements) override;
  bool EnumConnectedInputs(Ref<IEnumInputTerminal>* out) override;
  bool SetAddress(IProcTableAddress* address) override;
  bool SetTrait(IOutputTerminalTrait* trait) override;
  bool SplitForInterconnect(IEnumInputTerminal* inputsToMove, const char* newInputName,
                            const char* proxyOutputName, Ref<IReplaceTerminal>* out) override;

  bool SolveConnectedInputs() override;

  // Lets the trait go and detaches every connected input.
  void FinalRelease(IOutputTerminal* face) override;

 private:
  // Attaches the input and lists it; an input the list refuses is detached
  // again, so nothing is left behind.
  bool Join(IInputTerminal* input);

  Ref<IEnumInputTerminal> connected_;
  Ref<IInputTerminalListBuilder> connectedBuilder_;
  Ref<IOutputTerminalTrait> trait_;
};

// The inter-DSP link code prepares the reroute behind
// IOutputTerminal::SplitForInterconnect for every kind of output that can be
// bridged.
bool SplitOutputForInterconnect(IOutputTerminal* output, IEnumInputTerminal* inputsToMove,
                                const char* newInputName, const char* proxyOutputName,
                                Ref<IReplaceTerminal>* out);
