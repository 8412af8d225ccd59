/*
 * Turns the input or output modules of one direction into a DSP procedure object. ProcObjBuilder
 * files each module under the index of its signal terminal, which is the global channel. Build
 * hands places 0 up to the highest index to a new ProcedureObject, with empty places passed as
 * null. Allocate on that object then lays out the block, a gain table child and the work area. It
 * binds each module's terminal to its signal word and gives the module a writer for its gain word.
 * The time and work figures depend only on the place count rounded up to even, and the call order
 * is AddModule, Build, then Allocate.
 */
#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_walk.h"
#include "io/dsp_io/dsp_io.h"

namespace DspIo {

namespace {

// The signal words come in pairs: an odd channel count gets one more.
int32_t EvenCount(int32_t n) { return n % 2 == 0 ? n : n + 1; }

// Writes exactly four bytes at the offset; false if no writer can be made or if it takes fewer
// than four bytes.
bool WriteWord(IProcTableBuilder* block, int32_t offset, const void* word) {
  Ref<IProcTableWriter> writer;
  if (!block->GetWriter(offset, 4, &writer) || !writer) return false;
  return writer->Write(0, word, 4) == 4;
}

// Writes a plain value through the pointer overload, from this function's own copy of it.
bool WriteWord(IProcTableBuilder* block, int32_t offset, uint32_t value) { return WriteWord(block, offset, &value); }

// The index of the terminal that carries a module's signal: its first output
// terminal in the input direction, its first input terminal in the output
// direction; -1 without one.
int32_t SignalTerminalIndex(IQuantizedModule* module, bool input) {
  Ref<ITerminal> terminal;
  if (input) {
    Ref<IEnumOutputTerminal> outputs;
    Ref<IOutputTerminal> first;
    if (!module->EnumOutputTerminals(&outputs) || !outputs) return -1;
    // Reset makes Next start at the first terminal; any answer but S_OK with a terminal counts as
    // none.
    outputs->Reset();
    if (outputs->Next(1, &first, nullptr) != S_OK || !first) return -1;
    return first->GetIndex();
  }
  Ref<IEnumInputTerminal> inputs;
  Ref<IInputTerminal> first;
  if (!module->EnumInputTerminals(&inputs) || !inputs) return -1;
  inputs->Reset();
  if (inputs->Next(1, &first, nullptr) != S_OK || !first) return -1;
  return first->GetIndex();
}

// One new list with the terminals of every module in a place.
template <class I, class MakeList, class GetTerminals>
bool CollectTerminals(const std::vector<Ref<IQuantizedModule>>& places, MakeList make, GetTerminals get,
                      Ref<IEnumXXX<I>>* out) {
  Ref<ITerminalListBuilder<I>> list;
  if (!make(&list) || !list) return false;
  for (const Ref<IQuantizedModule>& module : places) {
    // Empty places are null and are skipped, so five places holding three modules list only three
    // modules' terminals.
    if (!module) continue;
    Ref<IEnumXXX<I>> terminals;
    // One failing module fails the whole collection.
    if (!get(module.get(), &terminals) || !terminals || !list->AddAll(terminals.get())) return false;
  }
  return list->GetEnum(out);
}

}  // namespace

// Example: five places give g = 6 and time 14 * 6 + 600 = 684. InputBlockSizes(6) = {40, 44, 44}
// gives work 44 + 80 + 88 = 212, and OutputBlockSizes(6) = {40, 24, 24} gives 152.
void Resources(const Direction& direction, int32_t count, uint32_t* time, uint32_t* delay, uint32_t* work) {
  const int32_t g = EvenCount(count);
  const DspIoBlockSizes sizes = direction.sizes(g);
  *time = static_cast<uint32_t>(14 * g + 600);
  *delay = 0;
  // Both banks of the block and of the gain table, and the work area.
  *work = static_cast<uint32_t>(sizes.workArea + 2 * sizes.block + 2 * sizes.gainTable);
}

template <const Direction& D>
bool ProcObjBuilder<D>::AddModule(IQuantizedModule* module) {
  // A module must be of this direction's type and have a signal terminal whose index lies in 0 to
  // kDspIoPlaces - 1. A refused module changes nothing.
  if (!module || module->GetType() != D.moduleType) return false;
  const int32_t index = SignalTerminalIndex(module, D.input);
  if (index < 0 || index >= kDspIoPlaces) return false;
  // A later module with the same index replaces the earlier one. channels_ follows the highest
  // index + 1, so the gaps below it count as places: indexes 0, 1 and 4 give five.
  places_[index] = module;
  if (index + 1 > channels_) channels_ = index + 1;
  return true;
}

template <const Direction& D>
bool ProcObjBuilder<D>::Build(Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  // Each call makes a new object. places_ is left as it is, so more modules can be added and Build
  // called again.
  if (!CreateObject<RCObject2<ProcedureObject<D>>>(NullStruct{}, &made)) return false;
  auto* object = static_cast<ProcedureObject<D>*>(made.get());
  for (int32_t u = 0; u < channels_; ++u) object->AddPlace(places_[u].get());
  *out = std::move(made);
  return true;
}

template <const Direction& D>
bool ProcObjBuilder<D>::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  Resources(D, channels_, time, delay, work);
  return true;
}

template <const Direction& D>
bool ProcedureObject<D>::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  // Counts the places the object was built with, empty ones included. At Build time that equals
  // the builder's channels_.
  Resources(D, static_cast<int32_t>(m_members.size()), time, delay, work);
  return true;
}

template <const Direction& D>
bool ProcedureObject<D>::EnumInputTerminals(Ref<IEnumInputTerminal>* out) {
  return CollectTerminals<IInputTerminal>(
      m_members, [](Ref<IInputTerminalListBuilder>* l) { return CreateInputTerminalList(l); },
      [](IQuantizedModule* m, Ref<IEnumInputTerminal>* e) { return m->EnumInputTerminals(e); }, out);
}

template <const Direction& D>
bool ProcedureObject<D>::EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) {
  return CollectTerminals<IOutputTerminal>(
      m_members, [](Ref<IOutputTerminalListBuilder>* l) { return CreateOutputTerminalList(l); },
      [](IQuantizedModule* m, Ref<IEnumOutputTerminal>* e) { return m->EnumOutputTerminals(e); }, out);
}

// The block: routine word, gain table address (patched in when the table is
// concretised), work area address, g / 2, then one signal word per global
// channel. The input direction gives each module's output terminal its word
// and keeps four zero words after the gains; the output direction points an
// unused channel at the null signal.
template <const Direction& D>
bool ProcedureObject<D>::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work,
                                  IDelayMemoryAllocator*) {
  // n counts empty places too. g adds the padding place when n is odd, and that place is filled
  // like an empty one.
  const int32_t n = static_cast<int32_t>(m_members.size());
  const int32_t g = EvenCount(n);
  const DspIoBlockSizes sizes = D.sizes(g);

  Ref<IProcTableBuilder> block;
  // The block is allocated first; if it is refused, nothing else is allocated and only this
  // message is logged.
  if (!table->Allocate(sizes.block, &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  if (!WriteWord(block.get(), 0, D.routineWord)) return false;
  Ref<IProcTableAllocator> gainArea;
  Ref<IProcTableBuilder> gains;
  // The gain table is a child at block offset 4. It is 4g + 20 bytes for input and 4g bytes for
  // output.
  if (!block->CreateChild(4, &gainArea) || !gainArea) return false;
  if (!gainArea->Allocate(sizes.gainTable, &gains) || !gains) return false;
  if (D.input) {
    const float zeros[4] = {};
    Ref<IProcTableWriter> tail;
    // The zero words sit at 4g to 4g + 15, just after the g gain words. For g = 6 that is 24 to
    // 36.
    if (!gains->GetWriter(4 * g, sizeof zeros, &tail) || !tail) return false;
    tail->Write(0, zeros, sizeof zeros);
  }
  if (!WriteWord(block.get(), 12, static_cast<uint32_t>(g / 2))) return false;

  // An empty input place gets a silent gain and no signal word. An empty output place gets
  // NullSignalAddress as its signal word and no gain word.
  for (int32_t u = 0; u < g; ++u) {
    IQuantizedModule* module = u < n ? m_members[u].get() : nullptr;
    if (!module) {
      const float silent = 0.0f;
      const bool written = D.input ? WriteWord(gains.get(), 4 * u, &silent)
                                   : WriteWord(block.get(), 16 + 4 * u, NullSignalAddress);
      if (!written) return false;
      continue;
    }
    Ref<IProcTableBuilder> word;
    // Each module binds the signal word at 16 + 4u as its terminal memory: the output terminal for
    // input and the input terminal for output. Place 4 gets address 32.
    const bool bound = block->GetSubBuilder(16 + 4 * u, 4, &word) && word &&
                       (D.input ? module->BindTerminalMemory(work, nullptr, word.get())
                                : module->BindTerminalMemory(work, word.get(), nullptr));
    if (!bound) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> gainWord;
    // The module gets its gain word's writer only now. Gains written before this are held in the
    // module and reach the table only with their next write.
    if (!gains->GetWriter(4 * u, 4, &gainWord) || !gainWord) return false;
    module->SetParamWriter(gainWord.get(), nullptr);
  }

  uint32_t address = 0;
  // The work area is taken last, after every module has bound, so a binding failure returns before
  // it. Its address goes in word 8.
  if (!work->Allocate(static_cast<uint32_t>(sizes.workArea), true, &address)) {
    WriteLog("%s", D.workMessage);
    return false;
  }
  return WriteWord(block.get(), 8, address);
}

// The template members are defined only in this file, so only these two directions have code.
template class ProcObjBuilder<kInput>;
template class ProcObjBuilder<kOutput>;
template class ProcedureObject<kInput>;
template class ProcedureObject<kOutput>;

}  // namespace DspIo
