/*
 * Sizes and lays out the gain procedure. ProcObjBuilder_Gain admits only gain-type modules into
 * its chain and reports figures for the modules it holds, while BuildFromMembers puts the members
 * it is given, fillers included, into one ProcedureObject in that order. ProcedureObject::Allocate
 * then fills the block: the routine word at 0, the gain-chunk address at 4, the work address at 8,
 * the member count at 12, then a null run from 16 that holds the input words, with the output
 * words at the end. Builder and object both take their figures from GainFigures, so they differ
 * only by the fillers counted.
 */
#include "modules/processing/gain/gain_procedure.h"

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/processing/gain/gain.h"
#include "modules/processing/gain/qmodule.h"

namespace Gain {

namespace {

// Sizes in bytes for n members.
constexpr uint32_t BlockSize(uint32_t n) { return 8 * n + 48; }
constexpr uint32_t GainChunkSize(uint32_t n) { return 4 * n + 16; }
constexpr uint32_t WorkAreaSize(uint32_t n) { return 4 * n + 16; }

constexpr int32_t kGainChunkAddressOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;
constexpr int32_t kCountOffset = 12;
constexpr int32_t kNullRunOffset = 16;

// Input words follow the word at 16: member i reads its input at 20+4i, so for n=3 they are 20, 24
// and 28.
int32_t InputOffset(uint32_t i) { return static_cast<int32_t>(20 + 4 * i); }
// Output words fill the last n words of the block: for n=3 they are 60, 64 and 68, and the last
// one ends at 72 = BlockSize(3).
int32_t OutputOffset(uint32_t n, uint32_t i) { return static_cast<int32_t>(4 * n + 48 + 4 * i); }

// A module is never placed right after one that feeds it.
constexpr int32_t kChainBound = 1;

void WriteFigures(uint32_t n, uint32_t* time, uint32_t* delay, uint32_t* work) {
  const ResourceFigures figures = GainFigures(n);
  *time = figures.time;
  *delay = figures.delay;
  *work = figures.work;
}

}  // namespace

ResourceFigures GainFigures(uint32_t n) {
  // The block and the gain chunk in both banks, and the work area once.
  ResourceFigures figures;
  figures.time = 60 * n + 700;
  figures.delay = 0;
  // This comes to 28n + 144 bytes in all; for n=2, 2*64 + 2*24 + 24 = 200.
  figures.work = 2 * BlockSize(n) + 2 * GainChunkSize(n) + WorkAreaSize(n);
  return figures;
}

// --- builder -------------------------------------------------------------------

ProcObjBuilder_Gain::ProcObjBuilder_Gain() : ProcObjBuilder_Composite(kChainBound, CreateDummyQModule) {}

bool ProcObjBuilder_Gain::AddModule(IQuantizedModule* module) {
  if (module->GetType() != kGainModuleType) return false;
  return AddToChain(module);
}

bool ProcObjBuilder_Gain::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  // Only the chained modules are counted, not fillers, e.g. two stages give 820 time and 200 work.
  WriteFigures(static_cast<uint32_t>(m_chain.Size()), time, delay, work);
  return true;
}

bool ProcObjBuilder_Gain::BuildFromMembers(std::span<const Ref<IQuantizedModule>> members, Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObject>>(NullStruct{}, &made)) return false;
  auto* object = static_cast<ProcedureObject*>(made.get());
  for (const Ref<IQuantizedModule>& member : members) {
    // A member that won't join makes the build fail with *out left unset.
    if (!object->AddModule(member.get())) return false;
  }
  *out = std::move(made);
  return true;
}

bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Gain>>(NullStruct{}, out);
}

// --- procedure object ------------------------------------------------------------

bool ProcedureObject::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  WriteFigures(static_cast<uint32_t>(m_members.size()), time, delay, work);
  return true;
}

bool ProcedureObject::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator*) {
  const uint32_t n = static_cast<uint32_t>(m_members.size());
  Ref<IProcTableBuilder> block;
  // An allocator that reports success but hands back no block is treated as a failure too.
  if (!table->Allocate(static_cast<int32_t>(BlockSize(n)), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  if (!WriteTableWord(block.get(), 0, kGainRoutine)) return false;
  if (!WriteTableWord(block.get(), kCountOffset, n)) return false;
  Ref<IProcTableBuilder> gains;
  // The child chunk holds one 4-byte gain word per member, and its address lands at offset 4 of
  // the block.
  if (!AllocateChildBlock(block.get(), kGainChunkAddressOffset, GainChunkSize(n), &gains)) return false;

  for (uint32_t i = 0; i < n; ++i) {
    IQuantizedModule* member = m_members[i].get();
    Ref<IProcTableBuilder> input, output;
    if (!block->GetSubBuilder(InputOffset(i), 4, &input) || !block->GetSubBuilder(OutputOffset(n, i), 4, &output) ||
        !member->BindTerminalMemory(work, input.get(), output.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> gain;
    // Member i writes its gain through the word at 4i of the chunk.
    if (!gains->GetWriter(static_cast<int32_t>(4 * i), 4, &gain) || !gain) return false;
    member->SetParamWriter(gain.get(), nullptr);
  }

  // The input words in this run are overwritten once the connections are
  // solved.
  Ref<IProcTableWriter> nullRun;
  // The run has n+4 words starting at offset 16: the word at 16, every input word and the three
  // words after them, e.g. offsets 16..32 for n=1.
  if (!block->GetWriter(kNullRunOffset, static_cast<int32_t>(4 * n + 16), &nullRun) || !nullRun) return false;
  for (uint32_t k = 0; k < n + 4; ++k) nullRun->Write(static_cast<int32_t>(4 * k), &NullSignalAddress, 4);

  uint32_t address = 0;
  if (!work->Allocate(WorkAreaSize(n), true, &address)) {
    WriteLog("Can't allocate work memory for GAIN.\n");
    return false;
  }
  return WriteTableWord(block.get(), kWorkAddressOffset, address);
}

}  // namespace Gain
