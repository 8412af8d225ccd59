/*
 * Builds the objects behind a cut between DSPs. ReplaceTerminal holds one prepared reroute. The
 * two link objects are built over a list of reroutes: the sending one collects each reroute's
 * proxy input as its inputs, and the receiving one collects each proxy output as its outputs. Only
 * the sending object carries the reroutes out, through ApplyReroutes, which calls each reroute's
 * Apply in list order and keeps the ones not yet done. Each link class takes its memory from its
 * own pool, and InterconnectDummyModule hands out one shared module that lists no terminals.
 */
#include "build/interdsp_link.h"

#include <new>

#include "build/module_interfaces.h"
#include "build/terminal_walk.h"
#include "config/block_pool.h"

namespace {

// Keeps strong references to the four terminals it was made with. Any of them may be null: the
// getters report that, and Apply refuses unless output, proxy input and proxy output are all
// present.
class ReplaceTerminal : public RCObjectRootEx<RCObjectSingleThreadModel>, public IReplaceTerminal {
 public:
  ReplaceTerminal(IOutputTerminal* output, IInputTerminal* proxyInput, IOutputTerminal* proxyOutput,
                  IEnumInputTerminal* inputsToMove)
      : output_(output), proxyInput_(proxyInput), proxyOutput_(proxyOutput), inputsToMove_(inputsToMove) {}
  virtual ~ReplaceTerminal() = default;

  // Hands out the stored pointer even when it is null, so callers must look at the result, not
  // only at *out.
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
    // Nothing is changed unless all three terminals are present. A missing inputsToMove only means
    // that no input is moved.
    if (!output_ || !proxyInput_ || !proxyOutput_) return false;
    if (inputsToMove_) {
      bool moved = ForEachTerminal(inputsToMove_.get(), [&](IInputTerminal* input) {
        // Each input is first taken off the rerouted output, with no replacement list, and then
        // joined to the proxy output. The && skips the join when the removal is refused, and a
        // false from either call ends the walk.
        return output_->ReplaceInput(input, nullptr) && proxyOutput_->Connect(input);
      });
      if (!moved) return false;
    }
    // The output is joined to the proxy input only after every move succeeded, so after a failed
    // move the output does not yet feed the link.
    return output_->Connect(proxyInput_.get());
  }

 private:
  Ref<IOutputTerminal> output_;
  Ref<IInputTerminal> proxyInput_;
  Ref<IOutputTerminal> proxyOutput_;
  Ref<IEnumInputTerminal> inputsToMove_;
};

// Owns the proxy terminals of every link; it has no terminals of its own
// and is never scheduled.
class MInterconnectDummyModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public IModuleBase {
 public:
  const char* GetName() override { return "Inter-connect"; }
  // Every lookup fails, since the module has no terminals.
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override {
    // Both enumerators are built over the empty range [null, null), so callers get a valid
    // enumerator with no members rather than a failure.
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

// What both link objects share: the terminal lists and the figures' shape.
template <class Builder>
class ProcedureObjectBase : public RCObjectRootEx<RCObjectSingleThreadModel>,
                            public InterfaceImpl<IProcedureObj, Builder> {
 public:
  // Fill sets both lists, one of them empty. If a list was never made, these answer false with a
  // null *out.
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

  // Answers itself through its IProcedureObj face, so the builder and the procedure object are one
  // instance.
  bool GetProcedureObj(Ref<IProcedureObj>* out) override {
    *out = static_cast<IProcedureObj*>(this);
    return true;
  }

  // The slot area holds one word per link, in pairs.
  uint32_t SlotCount() const { return slots_; }

 protected:
  // Takes each reroute's proxy input (sending) or proxy output (receiving), in reroute order. It
  // fails on the first reroute that lacks it, or when memory runs out, and the other side gets an
  // empty list. Example: three reroutes on the sending side give three inputs, no outputs and
  // slots_ = 4.
  bool Fill(const std::vector<Ref<IReplaceTerminal>>& reroutes, bool sending) {
    std::vector<Ref<IInputTerminal>> inputs;
    std::vector<Ref<IOutputTerminal>> outputs;
    try {
      for (const Ref<IReplaceTerminal>& reroute : reroutes) {
        if (sending) {
          Ref<IInputTerminal> proxy;
          if (!reroute->GetProxyInput(&proxy)) return false;
          inputs.push_back(std::move(proxy));
        } else {
          Ref<IOutputTerminal> proxy;
          if (!reroute->GetProxyOutput(&proxy)) return false;
          outputs.push_back(std::move(proxy));
        }
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!CreateEnumerator<IInputTerminal>(inputs.begin(), inputs.end(), &inputs_)) return false;
    if (!CreateEnumerator<IOutputTerminal>(outputs.begin(), outputs.end(), &outputs_)) return false;
    slots_ = InterconnectSlotCount(static_cast<uint32_t>(reroutes.size()));
    return true;
  }

  Ref<IEnumInputTerminal> inputs_;
  Ref<IEnumOutputTerminal> outputs_;
  // Matches InterconnectSlotCount(0), so figures asked for before Fill assume two slots.
  uint32_t slots_ = 2;
  bool applied_ = false;
};

// "Inter-connect OUT": on the sending DSP, its inputs are the new inputs
// the rerouted outputs are to feed.
class ProcedureObjectForOutput : public ProcedureObjectBase<MInterconnectOutput::IProcedureObjBuilder> {
 public:
  bool Init(const std::vector<Ref<IReplaceTerminal>>& reroutes) {
    try {
      // The reroutes are copied first so ApplyReroutes works on its own list. If the copy throws
      // bad_alloc, Init fails before Fill runs.
      pending_ = reroutes;
    } catch (const std::bad_alloc&) {
      return false;
    }
    return Fill(reroutes, true);
  }

  const char* GetName() override { return "Inter-connect OUT"; }
  // Time grows by 15 and work by 4 per slot over a fixed base. Example: three reroutes give 4
  // slots, time 15*4+400 = 460 and work 4*4+16 = 32, with no delay memory.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = 15 * slots_ + 400;
    *delay = 0;
    *work = 4 * slots_ + 16;
    return true;
  }
  bool Allocate(IProcTableAllocator*, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override {
    return false;
  }

  // A refusal leaves that reroute and the ones after it pending.
  bool ApplyReroutes() override {
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (!pending_[i]->Apply()) {
        // Erasing the first i entries drops exactly the reroutes already applied, so a later call
        // starts again at the one that refused. Example: with four pending and the third refusing,
        // i is 2, so two are dropped and two stay.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
        return false;
      }
    }
    // applied_ turns true only when every pending reroute succeeded.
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
  // Same shape as the sending side but 10 time units per slot: 4 slots give time 440.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = 10 * slots_ + 400;
    *delay = 0;
    *work = 4 * slots_ + 16;
    return true;
  }
  bool Allocate(IProcTableAllocator*, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override {
    return false;
  }

  // The sending side carries the reroutes out.
  bool ApplyReroutes() override {
    // Nothing is rerouted here; it only records that the reroutes are applied.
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

// The link classes pass these operators on to their RCObject2Ex wrappers, so size here is the
// wrapper's full size, which is what each pool's block size was taken from.
void* MInterconnectCommon::ProcedureObjectForOutput::operator new(std::size_t size) {
  return g_sendingLinkPool.Allocate(size);
}
void MInterconnectCommon::ProcedureObjectForOutput::operator delete(void* block, std::size_t size) {
  // The sized delete hands the pool the same size the block was allocated with.
  g_sendingLinkPool.Free(block, size);
}
void* MInterconnectCommon::ProcedureObjectForInput::operator new(std::size_t size) {
  return g_receivingLinkPool.Allocate(size);
}
void MInterconnectCommon::ProcedureObjectForInput::operator delete(void* block, std::size_t size) {
  g_receivingLinkPool.Free(block, size);
}

// Rounds up to even by adding the low bit, then lifts 0 to 2: 0 gives 2, 1 gives 2, 3 gives 4, 4
// gives 4.
uint32_t InterconnectSlotCount(uint32_t links) {
  uint32_t even = links + (links & 1u);
  return even < 2 ? 2 : even;
}

bool CreateReplaceTerminal(IOutputTerminal* output, IInputTerminal* proxyInput, IOutputTerminal* proxyOutput,
                           IEnumInputTerminal* inputsToMove, Ref<IReplaceTerminal>* out) {
  // The arguments go to ReplaceTerminal's constructor in the same order.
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

IModuleBase* InterconnectDummyModule() {
  // A function-local static is built once on the first call, so every caller gets the same
  // address.
  static RCObject2WithoutDeleting<MInterconnectDummyModule> module;
  return &module;
}
