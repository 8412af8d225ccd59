/*
 * Gathers delay DSP modules of one tap count into a single procedure object and lays out that
 * object's proc table. While modules are added, the builder checks each one against the variant
 * table, so the member count never exceeds the largest capacity for that tap count. Build copies
 * the members into a ProcedureObject and then calls SetVariant, which picks the smallest variant
 * with room. Allocate returns false until a variant is set. It writes the routine address, links a
 * child block of tap words, binds each member's terminals and tap writer, zeroes the tap words of
 * empty instances, and records the work and delay memory addresses.
 */
#include "modules/processing/delay/delay_procedure.h"

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/delay/qmodule.h"

namespace Delay {

namespace {

// Block layout of variant (t, c).
uint32_t BlockSize(int32_t t, int32_t c) { return static_cast<uint32_t>(16 + 4 * c + 4 * t * c); }
// The block holds: word 0, the routine; word 4, the tap block; word 8, the work area; one input
// word per instance from offset 12; the delay memory address right after the inputs; then t output
// words per instance. For t = 1, c = 4 that is 48 bytes, with inputs at 12 to 24, the delay
// address at 28 and outputs at 32 to 44.
int32_t InputOffset(int32_t i) { return 12 + 4 * i; }
int32_t DelayAddressOffset(int32_t c) { return 12 + 4 * c; }
int32_t OutputOffset(int32_t t, int32_t c, int32_t i) { return 16 + 4 * c + 4 * t * i; }

constexpr int32_t kTapChunkAddressOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;

// A null variant reports all three figures as 0.
void WriteFigures(const DelayProcedureVariant* variant, uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = variant ? variant->time : 0;
  *delay = variant ? variant->delay : 0;
  *work = variant ? variant->work : 0;
}

}  // namespace

// --- builder -------------------------------------------------------------------

bool ProcObjBuilder_Delay::AddModule(IQuantizedModule* module) {
  const int32_t type = module->GetType();
  if (m_modules.empty()) {
    // A module type that TapsForModuleType maps to 0 leaves the tap count given to the
    // constructor.
    const int32_t taps = TapsForModuleType(type);
    if (taps != 0) taps_ = taps;
    type_ = type;
  } else if (type != type_) {
    return false;
  }
  // Asks for a variant with room for one more member. For example, a sixteenth 1-tap module still
  // fits the (1, 16) row, but a seventeenth finds none and is refused.
  if (!FindDelayVariant(taps_, static_cast<int32_t>(m_modules.size()) + 1)) return false;
  return ProcObjBuilder_Normal::AddModule(module);
}

bool ProcObjBuilder_Delay::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  // Figures follow the variant for the current member count. For instance, three 1-tap members
  // fall in the capacity-4 row, which reports time 2596.
  WriteFigures(FindDelayVariant(taps_, static_cast<int32_t>(m_modules.size())), time, delay, work);
  return true;
}

bool ProcObjBuilder_Delay::Build(Ref<IProcedureObj>* out) {
  if (m_modules.empty()) return false;
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObject>>(NullStruct{}, &made, m_modules.front()->GetType(), taps_)) {
    return false;
  }
  auto* object = static_cast<ProcedureObject*>(made.get());
  for (const Ref<IQuantizedModule>& module : m_modules) {
    if (!object->AddModule(module.get())) return false;
  }
  // This has to run after every member is added, because the variant depends on the member count.
  if (!object->SetVariant()) return false;
  *out = std::move(made);
  return true;
}

bool CreateProcObjBuilder(int32_t taps, Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Delay>>(NullStruct{}, out, taps);
}

// --- procedure object ------------------------------------------------------------

bool ProcedureObject::SetVariant() {
  variant_ = FindDelayVariant(taps_, static_cast<int32_t>(m_members.size()));
  return variant_ != nullptr;
}

bool ProcedureObject::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  WriteFigures(variant_, time, delay, work);
  return variant_ != nullptr;
}

bool ProcedureObject::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work,
                               IDelayMemoryAllocator* delay) {
  if (!variant_) return false;
  const int32_t t = variant_->taps;
  const int32_t c = variant_->capacity;
  const int32_t n = static_cast<int32_t>(m_members.size());
  // Guards against a member list larger than the chosen variant's capacity.
  if (n > c) return false;

  Ref<IProcTableBuilder> block;
  if (!table->Allocate(static_cast<int32_t>(BlockSize(t, c)), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  if (!WriteTableWord(block.get(), 0, variant_->routine)) return false;
  Ref<IProcTableBuilder> tapWords;
  // The tap words, t per instance, live in a child block of 4 * t * c bytes that is linked at word
  // 4 of the main block.
  if (!AllocateChildBlock(block.get(), kTapChunkAddressOffset, static_cast<uint32_t>(4 * t * c), &tapWords)) {
    return false;
  }

  // Each member gets its input slot, its t output words and a writer over its own t tap words at
  // offset 4t * i of the tap block.
  for (int32_t i = 0; i < n; ++i) {
    IQuantizedModule* member = m_members[static_cast<size_t>(i)].get();
    Ref<IProcTableBuilder> input, output;
    if (!block->GetSubBuilder(InputOffset(i), 4 * c, &input) ||
        !block->GetSubBuilder(OutputOffset(t, c, i), 4 * t, &output) ||
        !member->BindTerminalMemory(work, input.get(), output.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> words;
    if (!tapWords->GetWriter(4 * t * i, 4 * t, &words) || !words) return false;
    member->SetParamWriter(words.get(), nullptr);
  }
  // Instances without a member run with zero tap words.
  for (int32_t i = n; i < c; ++i) {
    // For t = 1, c = 4 and three members, only the word at offset 12 of the tap block is zeroed
    // here.
    for (int32_t k = 0; k < t; ++k) {
      if (!WriteTableWord(tapWords.get(), 4 * t * i + 4 * k, 0)) return false;
    }
  }

  uint32_t address = 0;
  // The work area is one word per instance, and its address goes into word 8.
  if (!work->Allocate(static_cast<uint32_t>(4 * c), true, &address)) {
    WriteLog("Can't allocate work memory for DELAY.\n");
    return false;
  }
  if (!WriteTableWord(block.get(), kWorkAddressOffset, address)) return false;
  int32_t delayAddress = 0;
  // Delay memory is sized by the variant's delay figure, which is 576000 per instance. A missing
  // delay allocator fails here.
  if (!delay || !delay->Allocate(static_cast<int32_t>(variant_->delay), &delayAddress)) return false;
  return WriteTableWord(block.get(), DelayAddressOffset(c), static_cast<uint32_t>(delayAddress));
}

}  // namespace Delay
