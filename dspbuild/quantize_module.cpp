/*
 * Gives the DSP-side module its shared behaviour. It listens to parameter sets and drops those
 * listeners again on final release. It runs as an update-list entry whose Execute calls the
 * family's OnUpdate. It counts runs of repeated keys, and binds terminal words to table blocks at
 * 4-byte steps.
 */
#include "dspbuild/quantize_module.h"

#include <new>

#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_walk.h"

// The set is advised first. If the pair can't be stored, the advice is taken back, so the set
// never keeps a listener that FinalRelease would not remove.
bool QuantizeModule::AdviseParameterSet(IProcessingParameterSet* set, IParamWriter* listener) {
  if (!set || !listener || !set->AdviseChange(listener, true)) return false;
  try {
    advised_.push_back({set, listener});
  } catch (const std::bad_alloc&) {
    set->AdviseChange(listener, false);
    return false;
  }
  return true;
}

void QuantizeModule::FinalRelease(IQuantizedModule*) {
  // Taken out first: the sets drop the module's own faces, and the list
  // must not be walked while the module's count moves.
  std::vector<AdvisedPair> pairs;
  pairs.swap(advised_);
  for (AdvisedPair& pair : pairs) pair.set->AdviseChange(pair.listener.get(), false);
}

bool QuantizeModule::Execute(bool* result) {
  if (result) *result = true;
  return OnUpdate();
}

bool QuantizeModule::GetEntry(Ref<IUpdateListEntry>* payload) {
  if (payload) *payload = static_cast<IUpdateListEntry*>(this);
  return true;
}

// repeatReset_ starts true, so the first call answers 0 whatever the key. Keys 7, 7, 7, 8 give 0,
// 1, 2, 0.
uint32_t QuantizeModule::CountRepeats(intptr_t key) {
  if (repeatReset_ || key != repeatKey_) {
    repeatKey_ = key;
    repeatReset_ = false;
    repeatCount_ = 0;
    return 0;
  }
  if (repeatCount_ != 0xFFFFFFFFu) ++repeatCount_;
  return repeatCount_;
}

bool QuantizeModule::BindTerminalWords(IWorkMemoryAllocator*, IProcTableBuilder* inputs,
                                       IProcTableBuilder* outputs) {
  if (inputs) {
    Ref<IEnumInputTerminal> terminals;
    if (!EnumInputTerminals(&terminals) || !terminals) return false;
    int32_t offset = 0;
    // A block that can't give a writer at the next offset stops the walk, and the binding fails.
    bool ok = ForEachTerminal(terminals.get(), [&](IInputTerminal* input) {
      Ref<IProcTableWriter> writer;
      if (!inputs->GetWriter(offset, 4, &writer) || !writer) return false;
      offset += 4;
      input->SetAddressWriter(writer.get());
      return true;
    });
    if (!ok) return false;
  }
  if (outputs) {
    Ref<IEnumOutputTerminal> terminals;
    if (!EnumOutputTerminals(&terminals) || !terminals) return false;
    int32_t offset = 0;
    // A failed CreateAddress only skips that output; the offset still moves on, so output i keeps
    // offset 4i. The walk's result is not checked.
    ForEachTerminal(terminals.get(), [&](IOutputTerminal* output) {
      Ref<IProcTableAddress> address;
      if (outputs->CreateAddress(offset, &address) && address) output->SetAddress(address.get());
      offset += 4;
      return true;
    });
  }
  return true;
}
