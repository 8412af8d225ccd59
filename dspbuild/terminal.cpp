#include "dspbuild/terminal.h"

#include <cinttypes>
#include <cstdint>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "config/trace_log.h"

namespace {

// The inputs given a word and not yet solved, through their own next field;
// the one queued last is at the head.
InputTerminal* g_solvingQueue = nullptr;

// The identity printed in the queue traces.
uint32_t TraceId(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace

// --- Terminal -----------------------------------------------------------------

bool Terminal::GetOwner(Ref<IModuleBase>* out) const {
  if (!module_) return false;
  if (out) *out = module_;
  return true;
}

const char* Terminal::OwnerName() const {
  if (!module_) return "";
  const char* name = module_->GetName();
  return name ? name : "";
}

// --- traits -------------------------------------------------------------------

class InputTerminal::TraitBase : public RCObjectRootEx<RCObjectSingleThreadModel>,
                                 public IInputTerminalTrait {
 public:
  bool SetTerminal(IAssocOutputHolder* terminal) override {
    terminal_ = terminal;
    return true;
  }
  virtual ~TraitBase() = default;

 protected:
  Ref<IAssocOutputHolder> terminal_;
};

class InputTerminal::NormalTrait : public InputTerminal::TraitBase {
 public:
  bool GetSourceAddress(IOutputTerminal* source, int32_t* out) override {
    if (!source) return false;
    return source->GetAddress(out);
  }

  bool SetWriter(IProcTableWriter* writer) override {
    writer_ = writer;
    return true;
  }

  // The source's address is table-relative and the writer adds each bank's
  // base; the null address is a fixed DSP address and goes in unchanged.
  bool WriteSourceAddress(IOutputTerminal* source) override {
    // An input re-solved through its source without ever having been given
    // a word has nothing to write into.
    if (!writer_) return false;
    int32_t address = 0;
    if (source && source->GetAddress(&address)) return writer_->WriteAddress(0, address) == 4;
    const uint32_t null = NullSignalAddress;
    return writer_->Write(0, &null, sizeof null) == 4;
  }

 private:
  Ref<IProcTableWriter> writer_;
};

class OutputTerminal::TraitBase : public RCObjectRootEx<RCObjectSingleThreadModel>,
                                  public IOutputTerminalTrait {
 public:
  bool SetTerminal(IAssocInputHolder* terminal) override {
    terminal_ = terminal;
    return true;
  }
  virtual ~TraitBase() = default;

 protected:
  Ref<IAssocInputHolder> terminal_;
};

class OutputTerminal::NormalTrait : public OutputTerminal::TraitBase {
 public:
  bool SetAddress(IProcTableAddress* address) override {
    address_ = address;
    return true;
  }

  bool GetAddress(int32_t* out) override {
    if (!address_) return false;
    return address_->GetAddress(out);
  }

 private:
  Ref<IProcTableAddress> address_;
};

// --- InputTerminal ------------------------------------------------------------

InputTerminal::~InputTerminal() {
  // A terminal released before the solve must not leave the queue pointing
  // at freed memory.
  Unqueue();
}

bool InputTerminal::Init(const NullStruct&) {
  Ref<IInputTerminalTrait> trait;
  if (!CreateObject<RCObject2<NormalTrait, NullStruct>>(NullStruct{}, &trait)) return false;
  try {
    traits_.push_back(std::move(trait));
  } catch (const std::bad_alloc&) {
    return false;
  }
  defaultTrait_ = true;
  return true;
}

HRESULT InputTerminal::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IInputTerminal || iid == IID_ITerminal || iid == IID_IUnknown) {
    Ref<IInputTerminal> face(static_cast<IInputTerminal*>(this));
    *out = face.Detach();
    return S_OK;
  }
  return E_NOINTERFACE;
}

bool InputTerminal::GetAddress(int32_t* out) {
  if (traits_.empty()) return false;
  Ref<IInputTerminalTrait> first = traits_.front();
  return first->GetSourceAddress(source_, out);
}

bool InputTerminal::AttachSource(IOutputTerminal* source) {
  if (source_) return false;
  source_ = source;
  return true;
}

IOutputTerminal* InputTerminal::DetachSource(IOutputTerminal* source) {
  IOutputTerminal* held = source_;
  if (source != source_) {
    WriteLog("Error on detaching input-terminal '%s@%s'.\n", Name(), OwnerName());
    return held;
  }
  source_ = nullptr;
  return held;
}

bool InputTerminal::GetSource(Ref<IOutputTerminal>* out) {
  if (!source_) return false;
  if (out) *out = source_;
  return true;
}

bool InputTerminal::SetAddressWriter(IProcTableWriter* writer) {
  for (std::size_t i = 0; i < traits_.size(); ++i) {
    Ref<IInputTerminalTrait> trait = traits_[i];
    if (!trait->SetWriter(writer)) return false;
  }
  // A second writer before the solve must not queue the input twice: the
  // queue would close into a ring and the solve would never end.
  if (queued_) return true;
  WriteLog("AppendLinkOfSolvingAddress %08" PRIX32, TraceId(this));
  WriteLog(" '%s'", Name());
  WriteLog(" @ '%s'\n", OwnerName());
  nextInQueue_ = g_solvingQueue;
  g_solvingQueue = this;
  queued_ = true;
  return true;
}

bool InputTerminal::SolveAddress() {
  bool any = false;
  // By index: a trait may reach back into this terminal while it writes.
  for (std::size_t i = 0; i < traits_.size(); ++i) {
    Ref<IInputTerminalTrait> trait = traits_[i];
    if (trait->WriteSourceAddress(source_)) any = true;
  }
  return any;
}

bool InputTerminal::AddTrait(IInputTerminalTrait* trait) {
  if (!trait) return false;
  if (defaultTrait_) {
    DropTraits();
    defaultTrait_ = false;
  }
  try {
    traits_.push_back(Ref<IInputTerminalTrait>(trait));
  } catch (const std::bad_alloc&) {
    return false;
  }
  trait->SetTerminal(static_cast<IAssocOutputHolder*>(this));
  return true;
}

void InputTerminal::FinalRelease(IInputTerminal*) { DropTraits(); }

void InputTerminal::DropTraits() {
  while (!traits_.empty()) {
    Ref<IInputTerminalTrait> last = std::move(traits_.back());
    traits_.pop_back();
    last->SetTerminal(nullptr);
  }
}

void InputTerminal::Unqueue() {
  if (!queued_) return;
  for (InputTerminal** link = &g_solvingQueue; *link; link = &(*link)->nextInQueue_) {
    if (*link == this) {
      *link = nextInQueue_;
      break;
    }
  }
  nextInQueue_ = nullptr;
  queued_ = false;
}

bool SolveTerminalAddresses() {
  while (InputTerminal* terminal = g_solvingQueue) {
    // Off the queue before it is solved, so that nothing the solve sets off
    // can find it half-linked.
    g_solvingQueue = terminal->nextInQueue_;
    terminal->nextInQueue_ = nullptr;
    WriteLog("SolveTerminalAddress %08" PRIX32, TraceId(terminal));
    WriteLog(" '%s'", terminal->Name());
    WriteLog(" @ '%s'\n", terminal->OwnerName());
    terminal->queued_ = false;
    terminal->SolveAddress();
  }
  return true;
}

bool CreateInputTerminal(const char* name, int32_t index, Ref<IInputTerminal>* out) {
  if (!name) return false;
  return CreateObject<RCObject2Ex<InputTerminal, NullStruct>>(NullStruct{}, out, name, index);
}

// --- OutputTerminal -----------------------------------------------------------

OutputTerminal::~OutputTerminal() = default;

bool OutputTerminal::Init(const NullStruct&) {
  if (!CreateInputTerminalList(&connectedBuilder_)) return false;
  if (!connectedBuilder_->GetEnum(&connected_)) return false;
  return CreateObject<RCObject2<NormalTrait, NullStruct>>(NullStruct{}, &trait_);
}

HRESULT OutputTerminal::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IOutputTerminal || iid == IID_ITerminal || iid == IID_IUnknown) {
    Ref<IOutputTerminal> face(static_cast<IOutputTerminal*>(this));
    *out = face.Detach();
    return S_OK;
  }
  return E_NOINTERFACE;
}

bool OutputTerminal::GetAddress(int32_t* out) {
  if (!trait_) return false;
  Ref<IOutputTerminalTrait> trait = trait_;
  return trait->GetAddress(out);
}

bool OutputTerminal::Connect(IInputTerminal* input) { return Join(input); }

bool OutputTerminal::Join(IInputTerminal* input) {
  if (!input || !connectedBuilder_) return false;
  IOutputTerminal* self = this;
  if (!input->AttachSource(self)) return false;
  if (!connectedBuilder_->Add(input)) {
    input->DetachSource(self);
    return false;
  }
  return true;
}

bool OutputTerminal::ReplaceInput(IInputTerminal* old, IEnumInputTerminal* replacements) {
  if (!old || !connectedBuilder_) return false;
  // The list may hold the last reference to the old input.
  Ref<IInputTerminal> keep(old);
  if (!connectedBuilder_->Remove(old)) return false;
  old->DetachSource(this);
  if (!replacements) return true;
  replacements->Reset();
  Ref<IInputTerminal> input;
  while (replacements->Next(1, &input, nullptr) == S_OK) {
    // A replacement attached but not listed would keep pointing here after
    // this output is gone, so one the list refuses is detached again.
    if (!Join(input.get())) return false;
    input = nullptr;
  }
  return true;
}

bool OutputTerminal::EnumConnectedInputs(Ref<IEnumInputTerminal>* out) {
  if (!connected_) return false;
  if (out) *out = connected_;
  return true;
}

bool OutputTerminal::SetAddress(IProcTableAddress* address) {
  if (!trait_) return false;
  Ref<IOutputTerminalTrait> trait = trait_;
  return trait->SetAddress(address);
}

bool OutputTerminal::SetTrait(IOutputTerminalTrait* trait) {
  trait_ = trait;
  if (trait) trait->SetTerminal(static_cast<IAssocInputHolder*>(this));
  return true;
}

bool OutputTerminal::SplitForInterconnect(IEnumInputTerminal* inputsToMove,
                                          const char* newInputName, const char* proxyOutputName,
                                          Ref<IReplaceTerminal>* out) {
  return SplitOutputForInterconnect(this, inputsToMove, newInputName, proxyOutputName, out);
}

bool OutputTerminal::SolveConnectedInputs() {
  if (!connected_) return true;
  // A clone, not the shared enumerator: a caller walking that enumerator may
  // be what set this solve off.
  Ref<IEnumInputTerminal> walk;
  if (FAILED(connected_->Clone(&walk)) || !walk) return false;
  Ref<IInputTerminal> input;
  while (walk->Next(1, &input, nullptr) == S_OK && input) {
    input->SolveAddress();
    input = nullptr;
  }
  return true;
}

void OutputTerminal::FinalRelease(IOutputTerminal*) {
  if (trait_) trait_->SetTerminal(nullptr);
  if (connected_) {
    IOutputTerminal* self = this;
    connected_->Reset();
    Ref<IInputTerminal> input;
    while (connected_->Next(1, &input, nullptr) == S_OK && input) {
      input->DetachSource(self);
      input = nullptr;
    }
  }
  connected_ = nullptr;
  connectedBuilder_ = nullptr;
  trait_ = nullptr;
}

bool CreateOutputTerminal(const char* name, int32_t index, Ref<IOutputTerminal>* out) {
  if (!name) return false;
  return CreateObject<RCObject2Ex<OutputTerminal, NullStruct>>(NullStruct{}, out, name, index);
}
