/*
 * Provides the loopback module's input and output terminals on top of the shared Terminal base,
 * which keeps name, owner and index. The input holds one uncounted pointer to its source, and the
 * output keeps a list of its connected inputs, built through a list builder and read back through
 * an enumerator. An input's address is its source's address and an output's is its paired
 * terminal's, so neither takes table words; every trait, address-writer, split and replace request
 * is refused with false. Connect and enumeration fail until Init has made the list, and a dying
 * output detaches itself from every input it listed.
 */
#include "dspbuild/loopback_terminals.h"

#include "dspbuild/module_interfaces.h"
#include "dspbuild/terminal.h"

namespace Loopback {

class InputTerminalForLB : public IInputTerminal, public Terminal {
 public:
  explicit InputTerminalForLB(const char* name) : Terminal(name, -1) {}

  int32_t IsOutput() override { return 0; }
  int32_t GetIndex() override { return Index(); }
  const char* GetName() override { return Name(); }
  void SetModule(IModuleBase* module) override { SetOwner(module); }
  bool GetModule(Ref<IModuleBase>* out) override { return GetOwner(out); }
  // With no source this answers false and leaves *out as it was; with one, the source's own
  // GetAddress decides.
  bool GetAddress(int32_t* out) override { return source_ && source_->GetAddress(out); }

  // Only the first source sticks: a second attach is refused while one is held, which is what
  // makes an output's Connect fail for an input that is already fed.
  bool AttachSource(IOutputTerminal* source) override {
    if (source_) return false;
    source_ = source;
    return true;
  }
  // Returns the source held before the call even when it is not the one named; the link is cleared
  // only on a match, so a mismatched request leaves the input joined.
  IOutputTerminal* DetachSource(IOutputTerminal* source) override {
    IOutputTerminal* held = source_;
    if (source == source_) source_ = nullptr;
    return held;
  }
  bool GetSource(Ref<IOutputTerminal>* out) override {
    if (!source_) return false;
    if (out) *out = source_;
    return true;
  }
  bool SetAddressWriter(IProcTableWriter*) override { return false; }
  bool SolveAddress() override { return false; }
  bool AddTrait(IInputTerminalTrait*) override { return false; }

  virtual ~InputTerminalForLB() = default;

 private:
  IOutputTerminal* source_ = nullptr;  // not counted
};

class OutputTerminalForLB : public IOutputTerminal, public Terminal {
 public:
  OutputTerminalForLB(const char* name, ITerminal* paired) : Terminal(name, -1), paired_(paired) {}

  bool Init(const NullStruct&) {
    // Both steps must succeed: the builder collects inputs as Connect adds them, and connected_ is
    // the enumerator that EnumConnectedInputs hands out and the destructor walks.
    return CreateInputTerminalList(&connectedBuilder_) && connectedBuilder_->GetEnum(&connected_);
  }

  int32_t IsOutput() override { return 1; }
  int32_t GetIndex() override { return Index(); }
  const char* GetName() override { return Name(); }
  void SetModule(IModuleBase* module) override { SetOwner(module); }
  bool GetModule(Ref<IModuleBase>* out) override { return GetOwner(out); }
  bool GetAddress(int32_t* out) override { return paired_ && paired_->GetAddress(out); }

  // Listed first, attached second: an input that already has a source stays
  // in the list although the join is refused.
  bool Connect(IInputTerminal* input) override {
    if (!input || !connectedBuilder_ || !connectedBuilder_->Add(input)) return false;
    return input->AttachSource(this);
  }
  bool ReplaceInput(IInputTerminal*, IEnumInputTerminal*) override { return false; }
  bool EnumConnectedInputs(Ref<IEnumInputTerminal>* out) override {
    if (!connected_) return false;
    if (out) *out = connected_;
    return true;
  }
  bool SetAddress(IProcTableAddress*) override { return false; }
  bool SetTrait(IOutputTerminalTrait*) override { return false; }
  bool SplitForInterconnect(IEnumInputTerminal*, const char*, const char*,
                            Ref<IReplaceTerminal>*) override {
    return false;
  }

  virtual ~OutputTerminalForLB() {
    if (!connected_) return;
    // Taken as IOutputTerminal so the pointer given to DetachSource is the same base address that
    // Connect passed to AttachSource, which the loopback input compares against.
    IOutputTerminal* self = this;
    // Rewinds the enumerator so the walk covers the list from its first input.
    connected_->Reset();
    Ref<IInputTerminal> input;
    // Stops at the first step that does not return S_OK or that yields a null input.
    while (connected_->Next(1, &input, nullptr) == S_OK && input) {
      input->DetachSource(self);
      // Drops the reference before the next step, so the loop holds no input beyond its own turn.
      input = nullptr;
    }
  }

 private:
  Ref<IEnumInputTerminal> connected_;
  Ref<IInputTerminalListBuilder> connectedBuilder_;
  Ref<ITerminal> paired_;
};

// A null name is refused before any object is made.
bool CreateInputTerminalForLB(const char* name, Ref<IInputTerminal>* out) {
  if (!name) return false;
  return CreateObject<RCObject2<InputTerminalForLB, NullStruct>>(NullStruct{}, out, name);
}

bool CreateOutputTerminalForLB(const char* name, ITerminal* paired, Ref<IOutputTerminal>* out) {
  if (!name) return false;
  return CreateObject<RCObject2<OutputTerminalForLB, NullStruct>>(NullStruct{}, out, name, paired);
}

}  // namespace Loopback
