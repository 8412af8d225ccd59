/*
 * Turns a ProcedureKind's table figures into the resource report and DSP memory of a signal
 * generator's procedure object. KindFigures derives time and work from the kind, and both the
 * object's and the builders' GetResources report exactly those figures. Allocate fills the 16-byte
 * procedure block with the routine word, a parameter chunk and output binding per member, and the
 * work area's address.
 */
#include "modules/processing/siggen/siggen_procedure.h"

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"

namespace SignalGenerator {

namespace {

constexpr int32_t kRoutineOffset = 0;
constexpr int32_t kParamChunkOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;
constexpr int32_t kOutputOffset = 12;
// The routine's own word at the end of the parameter chunk.
constexpr uint32_t kRoutineScratch = 4;

// Sine 12 + 4 = 16 bytes, noise 4 + 4 = 8, sweep 20 + 4 = 24.
uint32_t ParamChunkSize(const ProcedureKind& kind) { return kind.paramData + kRoutineScratch; }

}  // namespace

ResourceFigures KindFigures(const ProcedureKind& kind) {
  ResourceFigures figures;
  figures.time = kind.time;
  figures.delay = 0;
  // Sine 8 + 2*16 + 2*16 = 72 bytes, noise 16 + 16 + 32 = 64, sweep 12 + 48 + 32 = 92; delay is 0
  // for every kind, so Allocate ignores its delay allocator.
  figures.work = kind.workSize + 2 * ParamChunkSize(kind) + 2 * kProcedureBlockSize;
  return figures;
}

bool ProcedureObject_Generator::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  const ResourceFigures figures = KindFigures(kind_);
  *time = figures.time;
  *delay = figures.delay;
  *work = figures.work;
  return true;
}

bool ProcedureObject_Generator::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work,
                                         IDelayMemoryAllocator*) {
  Ref<IProcTableBuilder> block;
  if (!table->Allocate(static_cast<int32_t>(kProcedureBlockSize), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  Ref<IProcTableWriter> routine;
  // The routine writer is held through the loop: when the kind's routine is 0 it goes to each
  // member, whose module writes the word.
  if (!block->GetWriter(kRoutineOffset, 4, &routine) || !routine) return false;
  // The noise routine depends on the noise type: its module writes the word.
  if (kind_.routine != 0 && routine->Write(0, &kind_.routine, 4) != 4) return false;

  const uint32_t chunkSize = ParamChunkSize(kind_);
  for (const Ref<IQuantizedModule>& member : m_members) {
    Ref<IProcTableBuilder> chunk;
    // Each member's chunk hangs off the block at the parameter-chunk offset, sized to include the
    // routine's 4 bytes.
    if (!AllocateChildBlock(block.get(), kParamChunkOffset, chunkSize, &chunk)) return false;
    Ref<IProcTableBuilder> outputs;
    if (!block->GetSubBuilder(kOutputOffset, 4, &outputs) || !outputs ||
        !member->BindTerminalMemory(work, nullptr, outputs.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> params;
    if (!chunk->GetWriter(0, static_cast<int32_t>(chunkSize), &params) || !params) return false;
    member->SetParamWriter(params.get(), kind_.routine == 0 ? routine.get() : nullptr);
  }

  // The work area is allocated once, after all members; with no members the block still gets its
  // routine word and work address.
  Ref<IProcTableWriter> workWord;
  if (!block->GetWriter(kWorkAddressOffset, 4, &workWord) || !workWord) return false;
  uint32_t address = 0;
  if (!work->Allocate(kind_.workSize, kind_.workAligned8, &address)) {
    WriteLog("Can't allocate work memory for SIGNAL_GENERATOR.\n");
    return false;
  }
  return workWord->Write(0, &address, 4) == 4;
}

bool CreateProcObjBuilder_Sin(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Sin>>(NullStruct{}, out);
}

bool CreateProcObjBuilder_Noise(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Noise>>(NullStruct{}, out);
}

bool CreateProcObjBuilder_Sweep(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Sweep>>(NullStruct{}, out);
}

}  // namespace SignalGenerator
