/*
 * Gathers meter DSP modules into one procedure object and fills in its shared block. The builder
 * accepts only kQModuleType modules and sums their input counts into N. Build hands N to a new
 * ProcedureObject and adds the same members to it in order. Allocate then sizes the block from N,
 * gives each member its run of source and meter words by its position, fills the spare source
 * words and allocates the work area. Both objects report FiguresFor(N) with zero delay.
 */
#include "modules/dynamics/meterhs/meter_procedure.h"

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "modules/dynamics/meterhs/meterhs.h"
#include "modules/dynamics/meterhs/qmodule.h"

namespace MeterHS {

namespace {

// Byte offsets into the block. Word 0, the routine word, is reached through the writer covering
// bytes 0..4.
constexpr int32_t kChannelCountOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;
constexpr int32_t kFirstSourceOffset = 12;
// The routine reads past the last channel's source word into these.
constexpr int32_t kSpareSourceWords = 6;
constexpr int32_t kMeterHSMeterType = 1;

// For N = 3 this gives time 36·3 + 250 = 358 and work 20·3 + 88 = 148. Delay is always zero.
void ReportFigures(uint32_t channels, uint32_t* time, uint32_t* delay, uint32_t* work) {
  const MeterFigures figures = FiguresFor(channels);
  *time = figures.time;
  *delay = 0;
  *work = figures.work;
}

}  // namespace

// Inputs are counted before the base class takes the module, and N grows only after it accepts, so
// a refused module leaves the figures unchanged.
bool ProcObjBuilder_Meter::AddModule(IQuantizedModule* module) {
  if (!module || module->GetType() != kQModuleType) return false;
  const int32_t inputs = CountInputTerminals(module);
  if (!ProcObjBuilder_Normal::AddModule(module)) return false;
  channels_ += inputs;
  return true;
}

bool ProcObjBuilder_Meter::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  ReportFigures(static_cast<uint32_t>(channels_), time, delay, work);
  return true;
}

bool ProcObjBuilder_Meter::Build(Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObject>>(NullStruct{}, &made, channels_)) return false;
  auto* object = static_cast<ProcedureObject*>(made.get());
  for (const Ref<IQuantizedModule>& module : m_modules) {
    if (!object->AddModule(module.get())) return false;
  }
  *out = std::move(made);
  return true;
}

bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Meter>>(NullStruct{}, out);
}

bool ProcedureObject::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  ReportFigures(static_cast<uint32_t>(channels_), time, delay, work);
  return true;
}

// Example with members of 1, 2 and 4 channels, so N = 7: the block is 92 bytes and meter words
// start at 12 + 28 + 24 = 64. The members get meters at 64 (4 bytes), 68 (8) and 76 (16), and
// source words at 12, 16 and 24.
bool ProcedureObject::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator*) {
  const int32_t n = channels_;
  Ref<IProcTableBuilder> block;
  if (!table->Allocate(BlockSizeFor(n), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  Ref<IProcTableWriter> routine;
  if (!block->GetWriter(0, 4, &routine) || !routine ||
      !WriteTableWord(block.get(), kChannelCountOffset, static_cast<uint32_t>(n))) {
    return false;
  }
  const int32_t meters = kFirstSourceOffset + 4 * n + 4 * kSpareSourceWords;
  int32_t k = 0;
  for (const Ref<IQuantizedModule>& member : m_members) {
    const int32_t inputs = CountInputTerminals(member.get());
    // The block was sized when the members were gathered.
    if (inputs > n - k) return false;
    Ref<IProcTableBuilder> sources, words;
    if (!block->GetSubBuilder(kFirstSourceOffset + 4 * k, 4 * inputs, &sources) ||
        !block->GetSubBuilder(meters + 4 * k, 4 * inputs, &words) ||
        !member->BindTerminalMemory(work, sources.get(), words.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    // Every member gets the same writer over word 0, so the last type write to arrive decides the
    // routine for the whole run.
    member->SetParamWriter(routine.get(), nullptr);
    Ref<IMeterInfo> meter;
    if (!block->CreateMeterInfo(kMeterHSMeterType, meters + 4 * k, 4 * inputs, &meter) || !meter) return false;
    member->SetLevelMeterInfo(meter.get());
    k += inputs;
  }
  for (int32_t w = 0; w < kSpareSourceWords; ++w) {
    if (!WriteTableWord(block.get(), kFirstSourceOffset + 4 * n + 4 * w, NullSignalAddress)) return false;
  }
  uint32_t address = 0;
  // This is 4N + 16 bytes, or 44 for N = 7. Its address goes into word 8 only after every member
  // has been bound.
  if (!work->Allocate(static_cast<uint32_t>(4 * n + 16), false, &address)) {
    WriteLog("Can't allocate work memory for METER.\n");
    return false;
  }
  return WriteTableWord(block.get(), kWorkAddressOffset, address);
}

}  // namespace MeterHS
