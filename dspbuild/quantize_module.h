#pragma once
// The base of every family's DSP-side module (its "QModule" classes). A
// quantized module has a type number that decides which builder takes it
// and where the optimizer schedules it, adopts the terminals of its design
// module, and is an entry of the quantized-module update list, through which
// its parameter writes run.
//
// A family's module is made with
//   CreateObject<RCObject2Ex<Family::QM_Mono, NullStruct>>(NullStruct{}, &out, name, ...)
// and an Init of its own starts with QuantizeModule::Init.

#include <cstdint>
#include <vector>

#include "dspbuild/module_root.h"
#include "framework/update_lists.h"
#include "params/processing_parameter_set.h"

struct IWorkMemoryAllocator;
struct IProcTableBuilder;

// Type numbers with a fixed role for the optimizer.
inline constexpr int32_t kQModuleTypeInput = 1;    // DSP input module, scheduled first
inline constexpr int32_t kQModuleTypeOutput = 65;  // DSP output module, scheduled last

using QMUpdateEntry = LinkEntry<IUpdateListEntry, QMUpdateList>;

class QuantizeModule
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public Module<InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IQuantizedModule>>,
      public InterfaceImpl<QMUpdateEntry, IUpdateListEntry> {
 public:
  // The entry joins the quantized-module update list that is current now.
  explicit QuantizeModule(const char* name = "") : Module(name) {}
  ~QuantizeModule() override = default;

  // Makes the (empty) terminal lists that AdoptTerminals fills.
  bool Init(const NullStruct&) { return CreateTerminalLists(); }

  // The family's parameter write-out, run when the update list is
  // processed after RequestUpdate.
  virtual bool OnUpdate() { return true; }

  // Defaults for a family without terminal words, parameter area or meters.
  bool BindTerminalMemory(IWorkMemoryAllocator*, IProcTableBuilder*, IProcTableBuilder*) override {
    return false;
  }
  int32_t AdoptTerminals(IModuleBase* from) override { return ModuleRoot::AdoptTerminals(from); }
  bool SetParamWriter(IProcTableWriter*, IProcTableWriter*) override { return false; }
  bool SetMeterInfo(IMeterInfo*) override { return false; }
  bool GetBandCount(int32_t*) override { return false; }
  bool SetLevelMeterInfo(IMeterInfo*) override { return false; }

  // Joins listener to set's listeners and remembers the pair, so that the
  // module's final release takes it off again; a refused listener is not
  // remembered. The listener is usually one of the module's own writer
  // faces, which count on the module: the set then keeps the module alive
  // until the last outside reference goes.
  bool AdviseParameterSet(IProcessingParameterSet* set, IParamWriter* listener);

  // The last outside reference went: every remembered listener leaves its
  // set, which lets go of the module's own writer faces. A family that
  // overrides it calls this one.
  void FinalRelease(IQuantizedModule* face) override;

  // IUpdateListEntry
  bool Execute(bool* result) override;
  bool GetEntry(Ref<IUpdateListEntry>* payload) override;

  // Queues the module for the next processing of its update list; a module
  // already queued stays queued once.
  void RequestUpdate() { Enlist(); }

  // 0 when key differs from the previous call's (or on the first call),
  // else how often in a row it came, stopping at 0xFFFFFFFF. Wide enough
  // to take an address whole.
  uint32_t CountRepeats(intptr_t key);

 protected:
  // The body of BindTerminalMemory for families whose block holds terminal
  // words: input i gets the word at 4i of the inputs block, output i the
  // address at 4i of the outputs block; either block may be null.
  bool BindTerminalWords(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs, IProcTableBuilder* outputs);

 private:
  struct AdvisedPair {
    Ref<IProcessingParameterSet> set;
    Ref<IParamWriter> listener;
  };

  std::vector<AdvisedPair> advised_;
  bool repeatReset_ = true;
  uint32_t repeatCount_ = 0;
  intptr_t repeatKey_ = 0;
};
