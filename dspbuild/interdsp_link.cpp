#include "dspbuild/interdsp_link.h"

#include <new>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal.h"
#include "dspbuild/terminal_walk.h"
#include "config/block_pool.h"
#include "config/trace_log.h"

namespace {

class ReplaceTerminal : public RCObjectRootEx<RCObjectSingleThreadModel>, public IReplaceTerminal {
 public:
  ReplaceTerminal(IOutputTerminal* output, IInputTerminal* proxyInput, IOutputTerminal* proxyOutput,
                  IEnumInputTerminal* inputsToMove)
      : output_(output), proxyInput_(proxyInput), proxyOutput_(proxyOutput), inputsToMove_(inputsToMove) {}
  virtual ~ReplaceTerminal() = default;

  bool GetProxyOutput(Ref<IOutputTerminal>* out) override {
    *out = proxyOutput_;
    return proxyOutput_ != nullptr;
  }
  bool GetProxyInput(Ref<IInputTerminal>* out) override {
    *out = proxyInput_;
    return proxyInput_ != nullptr;
  }

  // Stops at the first refusal: the inputs handled so far stay on the proxy
  // output, the rest on the rerouted output.
  bool Apply() override {
    if (!output_ || !proxyInput_ || !proxyOutput_) return false;
    if (inputsToMove_) {
      bool moved = ForEachTerminal(inputsToMove_.get(), [&](IInputTerminal* input) {
        return output_->ReplaceInput(input, nullptr) && proxyOutput_->Connect(input);
      });
      if (!moved) return false;
    }
    return output_->Connect(proxyInput_.get());
  }

 private:
  Ref<IOutputTerminal> output_;
  Ref<IInputTerminal> proxyInput_;
  Ref<IOutputTerminal> proxyOutput_;
  Ref<IEnumInputTerminal> inputsToMove_;
};

// Stands in for the rerouted output on the receiving DSP: until the reroute
// joins it to the moved inputs it reports the inputs of the output it
// stands for, so that a later cut sees which of them lie beyond it.
class ProxyOutputTerminal : public OutputTerminal {
 public:
  ProxyOutputTerminal(const char* name, IOutputTerminal* standsFor) : OutputTerminal(name, -1), standsFor_(standsFor) {}

  bool EnumConnectedInputs(Ref<IEnumInputTerminal>* out) override {
    if (standsFor_) return standsFor_->EnumConnectedInputs(out);
    return OutputTerminal::EnumConnectedInputs(out);
  }
  bool Connect(IInputTerminal* input) override {
    standsFor_ = nullptr;
    return OutputTerminal::Connect(input);
  }
  // The proxy keeps its normal trait: the receiving link names its address.
  bool SetTrait(IOutputTerminalTrait*) override { return true; }

 private:
  Ref<IOutputTerminal> standsFor_;
};

// Owns the proxy terminals of every link; it has no terminals of its own
// and is never scheduled.
class MInterconnectDummyModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public IModuleBase {
 public:
  const char* GetName() override { return "Inter-connect"; }
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override {
    IInputTerminal* const* none = nullptr;
    return CreateEnumerator<IInputTerminal>(none, none, out);
  }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) override {
    IOutputTerminal* const* none = nullptr;
    return CreateEnumerator<IOutputTerminal>(none, none, out);
  }
  virtual ~MInterconnectDummyModule() = default;
};

}  // namespace

namespace MInterconnectCommon {

// The DSP routines that move the samples across the cut.
constexpr uint32_t kSendingRoutine = 0x14200;
constexpr uint32_t kReceivingRoutine = 0x15820;

// What both link objects share: the terminal lists and the figures' shape.
template <class Builder>
class ProcedureObjectBase : public RCObjectRootEx<RCObjectSingleThreadModel>,
                            public InterfaceImpl<IProcedureObj, Builder> {
 public:
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override {
    *out = inputs_;
    return inputs_ != nullptr;
  }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) override {
    *out = outputs_;
    return outputs_ != nullptr;
  }
  // A link serves no module.
  int32_t GetModuleCount() override { return 0; }

  bool GetProcedureObj(Ref<IProcedureObj>* out) override {
    *out = static_cast<IProcedureObj*>(this);
    return true;
  }

  // The slot area holds one word per link, in pairs.
  uint32_t SlotCount() const { return slots_; }

 protected:
  // The sending link lists the proxy inputs of its reroutes and keeps that
  // list's builder; the receiving link likewise with the proxy outputs.
  bool Fill(const std::vector<Ref<IReplaceTerminal>>& reroutes, bool sending) {
    Ref<IInputTerminalListBuilder> inputs;
    Ref<IOutputTerminalListBuilder> outputs;
    if (!CreateOutputTerminalList(&outputs) || !outputs->GetEnum(&outputs_)) return false;
    if (!CreateInputTerminalList(&inputs) || !inputs->GetEnum(&inputs_)) return false;
    for (const Ref<IReplaceTerminal>& reroute : reroutes) {
      if (sending) {
        Ref<IInputTerminal> proxy;
        if (!reroute->GetProxyInput(&proxy) || !inputs->Add(proxy.get())) return false;
      } else {
        Ref<IOutputTerminal> proxy;
        if (!reroute->GetProxyOutput(&proxy) || !outputs->Add(proxy.get())) return false;
      }
    }
    if (sending)
      inputBuilder_ = std::move(inputs);
    else
      outputBuilder_ = std::move(outputs);
    links_ = static_cast<uint32_t>(reroutes.size());
    slots_ = InterconnectSlotCount(links_);
    return true;
  }

  // The block: routine word, two words the routine keeps to itself, the
  // number of slot pairs, then one word per slot. Hands out the slot area.
  bool AllocateBlock(IProcTableAllocator* table, uint32_t routine, Ref<IProcTableBuilder>* slotArea) {
    Ref<IProcTableBuilder> block;
    if (!table->Allocate(static_cast<int32_t>(4 * slots_ + 16), &block) || !block) {
      WriteLog("Can't allocate ProcTable\n");
      return false;
    }
    Ref<IProcTableWriter> writer;
    if (!block->GetWriter(0, 4, &writer) || !writer || writer->Write(0, &routine, 4) != 4) return false;
    const uint32_t pairs = slots_ / 2;
    if (!block->GetWriter(12, 4, &writer) || !writer || writer->Write(0, &pairs, 4) != 4) return false;
    return block->GetSubBuilder(16, static_cast<int32_t>(4 * slots_), slotArea) && *slotArea;
  }

  Ref<IEnumInputTerminal> inputs_;
  Ref<IEnumOutputTerminal> outputs_;
  Ref<IInputTerminalListBuilder> inputBuilder_;
  Ref<IOutputTerminalListBuilder> outputBuilder_;
  uint32_t links_ = 0;
  uint32_t slots_ = 2;
  bool applied_ = false;
};

// "Inter-connect OUT": on the sending DSP, its inputs are the new inputs
// the rerouted outputs are to feed.
class ProcedureObjectForOutput : public ProcedureObjectBase<MInterconnectOutput::IProcedureObjBuilder> {
 public:
  bool Init(const std::vector<Ref<IReplaceTerminal>>& reroutes) {
    try {
      pending_ = reroutes;
    } catch (const std::bad_alloc&) {
      return false;
    }
    return Fill(reroutes, true);
  }

  const char* GetName() override { return "Inter-connect OUT"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = 15 * slots_ + 400;
    *delay = 0;
    *work = 4 * slots_ + 16;
    return true;
  }

  // Each proxy input's slot receives its source's address when addresses
  // are solved; the spare slots read the null signal.
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override {
    Ref<IProcTableBuilder> slots;
    if (!AllocateBlock(table, kSendingRoutine, &slots)) return false;
    uint32_t slot = 0;
    bool ok = ForEachTerminal(inputs_.get(), [&](IInputTerminal* input) {
      Ref<IProcTableWriter> writer;
      if (!slots->GetWriter(static_cast<int32_t>(4 * slot++), 4, &writer) || !writer) return false;
      input->SetAddressWriter(writer.get());
      return true;
    });
    if (!ok) return false;
    Ref<IProcTableWriter> all;
    if (!slots->GetWriter(0, static_cast<int32_t>(4 * slots_), &all) || !all) return false;
    const uint32_t null = NullSignalAddress;
    for (uint32_t spare = links_; spare < slots_; ++spare) all->Write(static_cast<int32_t>(4 * spare), &null, 4);
    return true;
  }

  // A refusal leaves that reroute and the ones after it pending.
  bool ApplyReroutes() override {
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (!pending_[i]->Apply()) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
        return false;
      }
    }
    pending_.clear();
    applied_ = true;
    return true;
  }

  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  virtual ~ProcedureObjectForOutput() = default;

 private:
  std::vector<Ref<IReplaceTerminal>> pending_;
};

// "Inter-connect IN": on the receiving DSP, its outputs are the proxy
// outputs that take over the moved inputs.
class ProcedureObjectForInput : public ProcedureObjectBase<MInterconnectInput::IProcedureObjBuilder> {
 public:
  bool Init(const std::vector<Ref<IReplaceTerminal>>& reroutes) { return Fill(reroutes, false); }

  const char* GetName() override { return "Inter-connect IN"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = 10 * slots_ + 400;
    *delay = 0;
    *work = 4 * slots_ + 16;
    return true;
  }

  // The routine delivers link i's samples into slot i, which is where the
  // proxy output's signal lives.
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override {
    Ref<IProcTableBuilder> slots;
    if (!AllocateBlock(table, kReceivingRoutine, &slots)) return false;
    int32_t slot = 0;
    return ForEachTerminal(outputs_.get(), [&](IOutputTerminal* output) {
      Ref<IProcTableAddress> address;
      if (!slots->CreateAddress(4 * slot++, &address) || !address) return false;
      output->SetAddress(address.get());
      return true;
    });
  }

  // The sending side carries the reroutes out.
  bool ApplyReroutes() override {
    applied_ = true;
    return true;
  }

  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  virtual ~ProcedureObjectForInput() = default;
};

}  // namespace MInterconnectCommon

namespace {

using SendingLinkObject = RCObject2Ex<MInterconnectCommon::ProcedureObjectForOutput,
                                      std::vector<Ref<IReplaceTerminal>>>;
using ReceivingLinkObject = RCObject2Ex<MInterconnectCommon::ProcedureObjectForInput,
                                        std::vector<Ref<IReplaceTerminal>>>;

// Links are made again for every cut the optimizer tries.
constinit BlockPool<sizeof(SendingLinkObject)> g_sendingLinkPool;
constinit BlockPool<sizeof(ReceivingLinkObject)> g_receivingLinkPool;

}  // namespace

void* MInterconnectCommon::ProcedureObjectForOutput::operator new(std::size_t size) {
  return g_sendingLinkPool.Allocate(size);
}
void MInterconnectCommon::ProcedureObjectForOutput::operator delete(void* block, std::size_t size) {
  g_sendingLinkPool.Free(block, size);
}
void* MInterconnectCommon::ProcedureObjectForInput::operator new(std::size_t size) {
  return g_receivingLinkPool.Allocate(size);
}
void MInterconnectCommon::ProcedureObjectForInput::operator delete(void* block, std::size_t size) {
  g_receivingLinkPool.Free(block, size);
}

uint32_t InterconnectSlotCount(uint32_t links) {
  uint32_t even = links + (links & 1u);
  return even < 2 ? 2 : even;
}

bool CreateReplaceTerminal(IOutputTerminal* output, IInputTerminal* proxyInput, IOutputTerminal* proxyOutput,
                           IEnumInputTerminal* inputsToMove, Ref<IReplaceTerminal>* out) {
  return CreateObject<RCObject2<ReplaceTerminal>>(NullStruct{}, out, output, proxyInput, proxyOutput,
                                                  inputsToMove);
}

bool CreateInterconnectOutput(const std::vector<Ref<IReplaceTerminal>>& reroutes,
                              Ref<MInterconnectOutput::IProcedureObjBuilder>* out) {
  return CreateObject<SendingLinkObject>(reroutes, out);
}

bool CreateInterconnectInput(const std::vector<Ref<IReplaceTerminal>>& reroutes,
                             Ref<MInterconnectInput::IProcedureObjBuilder>* out) {
  return CreateObject<ReceivingLinkObject>(reroutes, out);
}

bool CreateProxyOutputTerminal(const char* name, IOutputTerminal* standsFor, Ref<IOutputTerminal>* out) {
  if (!name) return false;
  return CreateObject<RCObject2Ex<ProxyOutputTerminal, NullStruct>>(NullStruct{}, out, name, standsFor);
}

bool SplitOutputForInterconnect(IOutputTerminal* output, IEnumInputTerminal* inputsToMove,
                                const char* newInputName, const char* proxyOutputName,
                                Ref<IReplaceTerminal>* out) {
  if (!output || !inputsToMove) return false;
  Ref<IInputTerminal> proxyInput;
  if (!CreateInputTerminal(newInputName, -1, &proxyInput)) return false;
  Ref<IOutputTerminal> proxyOutput;
  if (!CreateProxyOutputTerminal(proxyOutputName, output, &proxyOutput)) return false;
  proxyInput->SetModule(InterconnectDummyModule());
  proxyOutput->SetModule(InterconnectDummyModule());
  Ref<IEnumInputTerminal> moving;
  if (FAILED(inputsToMove->Clone(&moving)) || !moving) return false;
  return CreateReplaceTerminal(output, proxyInput.get(), proxyOutput.get(), moving.get(), out);
}

IModuleBase* InterconnectDummyModule() {
  static RCObject2WithoutDeleting<MInterconnectDummyModule> module;
  return &module;
}
