/*
 * Supplies the shared parts of procedure objects and two helpers that write into table blocks.
 * ProcedureObjectRoot keeps its member modules in the order they were added and merges their
 * terminals into new lists. AllocateByLayout builds a block of the common shape: the routine word,
 * then a child chunk for parameters, then per-slot sub-builders and writers handed to each member,
 * filler for the slots no member uses, and finally work memory whose address goes into the block.
 * The dummy and null objects report zero figures, and the collection keeps objects in order while
 * summing their figures as they are added.
 */
#include "dspbuild/procedure_object.h"

#include <algorithm>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "config/trace_log.h"

namespace {

// One new list with the terminals of every member, member by member.
template <class I, class GetTerminals>
bool CollectTerminals(const std::vector<Ref<IQuantizedModule>>& members, GetTerminals get,
                      Ref<ITerminalListBuilder<I>> list, Ref<IEnumXXX<I>>* out) {
  if (!list) return false;
  for (const Ref<IQuantizedModule>& member : members) {
    Ref<IEnumXXX<I>> terminals;
    // A failing member, or one that answers a null enumerator, stops the collection and leaves out
    // unset.
    if (!get(member.get(), &terminals) || !terminals) return false;
    if (!list->AddAll(terminals.get())) return false;
  }
  return list->GetEnum(out);
}

// Every 4-byte word of [offset, offset + size) of the block.
bool FillWords(IProcTableBuilder* block, int32_t offset, int32_t size, uint32_t value) {
  Ref<IProcTableWriter> writer;
  if (!block->GetWriter(offset, size, &writer) || !writer) return false;
  // Only whole words are filled: a size of 10 writes at 0 and 4 and leaves the last two bytes
  // alone, and a size below 4 writes nothing.
  for (int32_t at = 0; at + 4 <= size; at += 4) {
    if (writer->Write(at, &value, 4) != 4) return false;
  }
  return true;
}

}  // namespace

bool WriteTableWord(IProcTableBuilder* block, int32_t offset, uint32_t value) {
  Ref<IProcTableWriter> writer;
  // The writer covers exactly the one word, so an offset that leaves no room for 4 bytes fails
  // here or in Write.
  if (!block->GetWriter(offset, 4, &writer) || !writer) return false;
  return writer->Write(0, &value, 4) == 4;
}

bool AllocateChildBlock(IProcTableBuilder* block, int32_t offset, uint32_t size, Ref<IProcTableBuilder>* out) {
  Ref<IProcTableAllocator> chunk;
  if (!block->CreateChild(offset, &chunk) || !chunk) return false;
  return chunk->Allocate(static_cast<int32_t>(size), out) && *out;
}

bool ProcedureObjectRoot::AddModule(IQuantizedModule* module) {
  // Nothing is deduplicated: a module added twice shows up twice in the terminal lists.
  m_members.emplace_back(module);
  return true;
}

bool ProcedureObjectRoot::EnumInputTerminals(Ref<IEnumInputTerminal>* out) {
  Ref<IInputTerminalListBuilder> list;
  if (!CreateInputTerminalList(&list)) return false;
  return CollectTerminals<IInputTerminal>(
      m_members, [](IQuantizedModule* m, Ref<IEnumInputTerminal>* e) { return m->EnumInputTerminals(e); },
      list, out);
}

bool ProcedureObjectRoot::EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) {
  Ref<IOutputTerminalListBuilder> list;
  if (!CreateOutputTerminalList(&list)) return false;
  return CollectTerminals<IOutputTerminal>(
      m_members, [](IQuantizedModule* m, Ref<IEnumOutputTerminal>* e) { return m->EnumOutputTerminals(e); },
      list, out);
}

bool ProcedureObjectRoot::AllocateByLayout(IProcTableAllocator* table, IWorkMemoryAllocator* work,
                                           IDelayMemoryAllocator*, const ProcedureBlockLayout& layout) {
  Ref<IProcTableBuilder> block;
  if (!table->Allocate(layout.mainBlockSize, &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  // The routine word is written through its own 4-byte writer, so a routineOffset outside the
  // block fails the whole allocation.
  if (!WriteTableWord(block.get(), layout.routineOffset, layout.routine)) return false;
  Ref<IProcTableAllocator> childArea;
  Ref<IProcTableBuilder> child;
  // CreateChild must come before the table is laid out; afterwards it is refused. Each bank keeps
  // the child's base at childAddressOffset.
  if (!block->CreateChild(layout.childAddressOffset, &childArea) || !childArea) return false;
  if (!childArea->Allocate(layout.childSize, &child) || !child) return false;

  // These running offsets start at slot 0 and advance by one stride per member, so member i uses
  // slot i.
  int32_t input = layout.inputOffset;
  int32_t output = layout.outputOffset;
  int32_t param = layout.paramOffset;
  for (const Ref<IQuantizedModule>& member : m_members) {
    Ref<IProcTableBuilder> inputs, outputs;
    if (!block->GetSubBuilder(input, layout.inputSize, &inputs) ||
        !block->GetSubBuilder(output, layout.outputSize, &outputs) ||
        !member->BindTerminalMemory(work, inputs.get(), outputs.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> blockParams, childParams;
    // A slot's block parameters sit at blockParamOffset from that slot's input words, not from the
    // block start.
    if (!block->GetWriter(input + layout.blockParamOffset, layout.blockParamSize, &blockParams)) return false;
    if (!child->GetWriter(param, layout.paramSize, &childParams)) return false;
    member->SetParamWriter(blockParams.get(), childParams.get());
    // kNoMeter (255) skips the meter; any other type makes one meter per member, inside its output
    // words.
    if (layout.meterType != ProcedureBlockLayout::kNoMeter) {
      Ref<IMeterInfo> meter;
      if (!block->CreateMeterInfo(layout.meterType, output + layout.meterOffset, layout.meterSize, &meter)) {
        return false;
      }
      member->SetMeterInfo(meter.get());
    }
    input += layout.inputStride;
    output += layout.outputStride;
    param += layout.paramStride;
  }
  // Slots no module uses read nothing and keep zero parameters.
  for (size_t slot = m_members.size(); slot < static_cast<size_t>(std::max(layout.capacity, 0)); ++slot) {
    // Unused input words point at NullSignalAddress, so those slots read nothing.
    if (!FillWords(block.get(), input, layout.inputSize, NullSignalAddress)) return false;
    input += layout.inputStride;
    output += layout.outputStride;
    if (!FillWords(child.get(), param, layout.paramSize, 0)) return false;
    param += layout.paramSize;
  }

  uint32_t address = 0;
  if (!work->Allocate(static_cast<uint32_t>(layout.workSize), false, &address)) {
    WriteLog("Can't allocate work memory for ????.\n");
    return false;
  }
  // Work memory is taken only after every slot is written, and its address goes into the main
  // block.
  return WriteTableWord(block.get(), layout.workAddressOffset, address);
}

int32_t ProcedureObjectRoot::GetModuleCount() { return static_cast<int32_t>(m_members.size()); }

bool ProcedureObjectDummy::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = 0;
  *delay = 0;
  *work = 0;
  return true;
}

bool ProcedureObjectNull::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = 0;
  *delay = 0;
  *work = 0;
  return true;
}

bool CreateProcedureObjectDummy(IQuantizedModule* module, Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObjectDummy>>(NullStruct{}, &made)) return false;
  // The concrete type is needed because AddModule is not part of IProcedureObj.
  static_cast<ProcedureObjectDummy*>(made.get())->AddModule(module);
  *out = std::move(made);
  return true;
}

bool CreateProcedureObjectNull(Ref<IProcedureObj>* out) {
  return CreateObject<RCObject2<ProcedureObjectNull>>(NullStruct{}, out);
}

bool ProcedureObjCollection::Add(IProcedureObj* object) {
  uint32_t time = 0, delay = 0, work = 0;
  // The answer is ignored; the figures start at 0, so an object that writes nothing adds nothing.
  // The uint32_t sums wrap on overflow.
  object->GetResources(&time, &delay, &work);
  m_objects.emplace_back(object);
  m_figures.time += time;
  m_figures.delay += delay;
  m_figures.work += work;
  return true;
}

bool ProcedureObjCollection::GetAt(uint32_t index, Ref<IProcedureObj>* out) {
  if (index >= m_objects.size()) {
    *out = nullptr;
    return false;
  }
  *out = m_objects[index];
  return true;
}

bool ProcedureObjCollection::GetOwner(Ref<IUnknown>* out) {
  *out = m_owner;
  return true;
}

bool CreateProcedureObjCollection(IUnknown* owner, Ref<ProcedureObjCollection>* out) {
  return CreateObject<RCObject2<ProcedureObjCollection>>(NullStruct{}, out, owner);
}
