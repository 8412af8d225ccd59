/*
 * Implements the matrix procedure: its resource figures and block size, the builder, the procedure
 * object's table allocation and the coefficient arranger. The builder keeps the outputs count it
 * was given and rounds it only when reporting figures. Build hands the counts to ProcedureObject,
 * whose constructor rounds the outputs, so the builder and the object report the same figures.
 * Allocate lays out the header's block, binds each member's terminals, hands each member a writer
 * over the coefficient chunk and then writes the count words. The arranger puts gains given output
 * by output into the chunk's order.
 */
#include "modules/processing/matrix/matrix_procedure.h"

#include "config/trace_log.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"

namespace MatrixHS {

namespace {

// Byte offsets of the block's words, following the block layout in the header.
constexpr int32_t kCoefficientAddressOffset = 4;
constexpr int32_t kInputCountOffset = 8;
constexpr int32_t kGroupCountOffset = 12;
constexpr int32_t kOutputDistanceOffset = 16;
constexpr int32_t kFirstInputOffset = 20;

void WriteFigures(const ResourceFigures& figures, uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = figures.time;
  *delay = figures.delay;
  *work = figures.work;
}

}  // namespace

ResourceFigures MatrixFigures(uint32_t inputs, uint32_t outputs) {
  // The work figure counts the block and the coefficient chunk in both
  // banks.
  ResourceFigures figures;
  // With B already a multiple of 4, 17 x A x B is even, so the halving drops nothing. For 4 x 4,
  // time = 136 + 30 = 166 and work = 128 + 32 + 32 + 48 = 240.
  figures.time = 17 * inputs * outputs / 2 + 30;
  figures.delay = 0;
  figures.work = 8 * inputs * outputs + 8 * inputs + 8 * outputs + 48;
  return figures;
}

// Four header bytes per word: the routine word, 4 fixed words, A input words, the null signal word
// and B output words give 4 x (6 + A + B). For A = 3 and B = 8 that is 68 bytes.
uint32_t MatrixBlockSize(uint32_t inputs, uint32_t outputs) { return 4 * outputs + 4 * inputs + 24; }

// --- builder -------------------------------------------------------------------

bool ProcObjBuilder_Matrix::Build(Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObject>>(NullStruct{}, &made, inputs_, outputs_)) return false;
  // Only a module accepted by AddModule is passed on; with none the object is built without
  // members.
  if (m_module) static_cast<ProcedureObject*>(made.get())->AddModule(m_module.get());
  *out = std::move(made);
  return true;
}

bool ProcObjBuilder_Matrix::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  // Rounds the outputs here so the figures match those of the object Build makes.
  WriteFigures(MatrixFigures(static_cast<uint32_t>(inputs_), static_cast<uint32_t>(MatrixTableOutputs(outputs_))),
               time, delay, work);
  return true;
}

bool CreateProcObjBuilder(int32_t inputs, int32_t outputs, Ref<IProcObjBuilder>* out) {
  // Zero or negative counts make no builder.
  if (inputs < 1 || outputs < 1) return false;
  return CreateObject<RCObject2<ProcObjBuilder_Matrix>>(NullStruct{}, out, inputs, outputs);
}

// --- procedure object ------------------------------------------------------------

bool ProcedureObject::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  WriteFigures(MatrixFigures(static_cast<uint32_t>(inputs_), static_cast<uint32_t>(outputs_)), time, delay, work);
  return true;
}

bool ProcedureObject::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator*) {
  const int32_t a = inputs_;
  const int32_t b = outputs_;
  Ref<IProcTableBuilder> block;
  // A refused allocation and a missing builder are both logged and fail the whole allocation.
  if (!table->Allocate(static_cast<int32_t>(MatrixBlockSize(a, b)), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  if (!WriteTableWord(block.get(), 0, kMatrixRoutineWord)) return false;

  // B is already rounded, so the chunk holds full groups of four: 3 x 8 gains take 96 bytes.
  const int32_t coefficientBytes = 4 * a * b;
  // Skips the A input words and the null signal word. For A = 3 the outputs start at 36.
  const int32_t outputOffset = kFirstInputOffset + 4 * a + 4;
  for (const Ref<IQuantizedModule>& member : m_members) {
    Ref<IProcTableAllocator> chunk;
    Ref<IProcTableBuilder> coefficients;
    // The chunk is a child at +4, so its address fills the block's coefficient address word.
    if (!block->CreateChild(kCoefficientAddressOffset, &chunk) || !chunk) return false;
    if (!chunk->Allocate(coefficientBytes, &coefficients) || !coefficients) return false;
    Ref<IProcTableBuilder> inputs, outputs;
    // The output words span all B rounded outputs, not just the module's own terminals. A failure
    // in any of these steps is logged once.
    if (!block->GetSubBuilder(kFirstInputOffset, 4 * a, &inputs) || !inputs ||
        !block->GetSubBuilder(outputOffset, 4 * b, &outputs) || !outputs ||
        !member->BindTerminalMemory(work, inputs.get(), outputs.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> gains;
    if (!coefficients->GetWriter(0, coefficientBytes, &gains) || !gains) return false;
    // One writer covers the whole table; the second writer is not used.
    member->SetParamWriter(gains.get(), nullptr);
  }

  // Written after the members and short-circuited, so the first failed write fails Allocate. For A
  // = 3 and B = 8 the words are 3, 3 x 8 / 4 - 1 = 5, 4 x 3 + 4 x 8 + 4 = 48, and the null signal
  // address at +32.
  return WriteTableWord(block.get(), kInputCountOffset, static_cast<uint32_t>(a)) &&
         WriteTableWord(block.get(), kGroupCountOffset, static_cast<uint32_t>(a * b / 4 - 1)) &&
         WriteTableWord(block.get(), kOutputDistanceOffset, static_cast<uint32_t>(4 * a + 4 * b + 4)) &&
         WriteTableWord(block.get(), kFirstInputOffset + 4 * a, NullSignalAddress);
}

// --- coefficient arranger ----------------------------------------------------------

const float* MatrixHS_CoeffArranger::Arrange(int32_t inputs, int32_t outputs, const float* gains) {
  // A negative count is treated as 0 and yields an empty table.
  if (inputs < 0) inputs = 0;
  if (outputs < 0) outputs = 0;
  // A count that is not a multiple of 4 gets its last group filled with
  // silence rather than gains read from beyond the caller's array.
  const int32_t rounded = MatrixTableOutputs(outputs);
  // Filling with 0.0 is what silences the padding outputs past the given ones.
  table_.assign(static_cast<size_t>(inputs) * static_cast<size_t>(rounded), 0.0f);
  for (int32_t o = 0; o < outputs; ++o) {
    for (int32_t i = 0; i < inputs; ++i) {
      // For 2 inputs, input 1 into output 4 reads gains[1 + 2 x 4] = gains[9]. It goes to 4 x 2 x
      // 1 + 4 x 1 + 0 = 12, the first slot of the second group's row for input 1.
      table_[static_cast<size_t>(MatrixCoeffIndex(inputs, i, o))] = gains[i + inputs * o];
    }
  }
  // Points into table_, so the next Arrange overwrites what this one returned.
  return table_.data();
}

bool CreateCoeffArranger(Ref<IMatrixCoeffArranger>* out) {
  return CreateObject<RCObject2<MatrixHS_CoeffArranger>>(NullStruct{}, out);
}

}  // namespace MatrixHS
