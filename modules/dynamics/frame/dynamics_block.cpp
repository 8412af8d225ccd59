/*
 * Builds the processing table for a block of up to capacity dynamics modules that share one DSP
 * routine. Word 0 holds the routine, word 4 the address of a child table of per-place parameter
 * areas, and word 8 the work address; capacity input slots follow, then capacity output slots.
 * HandOver gives each member its slots, area writer, optional second writer and meter. Unused
 * places are padded if the layout asks, and work memory for every place is allocated last.
 */
#include "modules/dynamics/frame/dynamics_block.h"

#include <vector>

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/procedure_object.h"
#include "dspbuild/terminal_interfaces.h"

namespace {

constexpr int32_t kParamTableAddressOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;
constexpr int32_t kFirstSlotOffset = 12;

struct Places {
  const DynamicsBlock& layout;
  int32_t capacity;

  // With the mono ducker row (input 8, output 8, area 32) and capacity 4: Input(3) = 36, Output(0)
  // = 44, and Area(3) = 96 in the child table.
  int32_t Input(int32_t i) const { return kFirstSlotOffset + layout.inputSlot * i; }
  int32_t Output(int32_t i) const {
    return kFirstSlotOffset + layout.inputSlot * capacity + layout.outputSlot * i;
  }
  int32_t Area(int32_t i) const { return layout.areaSize * i; }
};

bool HandOver(IQuantizedModule* member, int32_t i, const Places& places, IProcTableBuilder* block,
              IProcTableBuilder* areas, IWorkMemoryAllocator* work) {
  const DynamicsBlock& layout = places.layout;
  Ref<IProcTableBuilder> inputs, outputs;
  if (!block->GetSubBuilder(places.Input(i), layout.inputSlot, &inputs) ||
      !block->GetSubBuilder(places.Output(i), layout.outputSlot, &outputs) ||
      !member->BindTerminalMemory(work, inputs.get(), outputs.get())) {
    // Only this failure writes a log line; the later steps fail with a bare false.
    WriteLog("Can't allocate Terminals' memory\n");
    return false;
  }
  Ref<IProcTableWriter> area, other;
  if (!areas->GetWriter(places.Area(i), layout.areaSize, &area) || !area) return false;
  // The second writer covers one word at otherWriterInputOffset inside this place's input slot;
  // for the mono ducker, offset 4 is its "A2" source word.
  if (layout.otherWriterInputOffset != kNoInputWordWriter &&
      (!block->GetWriter(places.Input(i) + layout.otherWriterInputOffset, 4, &other) || !other)) {
    return false;
  }
  // areaArgument picks which SetParamWriter position gets the area; with no second writer, the
  // other position gets null.
  if (layout.areaArgument == AreaArgument::kFirst) {
    member->SetParamWriter(area.get(), other.get());
  } else {
    member->SetParamWriter(other.get(), area.get());
  }
  if (layout.memberHook && !layout.memberHook(area.get())) return false;
  if (layout.meterOffset == kNoMeterWord) return true;
  Ref<IMeterInfo> meter;
  if (!block->CreateMeterInfo(layout.meterType, places.Output(i) + layout.meterOffset, layout.meterSize, &meter) ||
      !meter) {
    return false;
  }
  if (layout.wrapMeter) {
    Ref<IMeterInfo> wrapped;
    if (!layout.wrapMeter(meter.get(), &wrapped) || !wrapped) return false;
    meter = std::move(wrapped);
  }
  member->SetMeterInfo(meter.get());
  return true;
}

// Empty places get the null signal address in each whole word of their input slot and an all-zero
// area; their output slots are left untouched.
bool FillEmptyPlace(int32_t i, const Places& places, IProcTableBuilder* block, IProcTableBuilder* areas) {
  const DynamicsBlock& layout = places.layout;
  Ref<IProcTableWriter> inputs, area;
  if (!block->GetWriter(places.Input(i), layout.inputSlot, &inputs) || !inputs ||
      !areas->GetWriter(places.Area(i), layout.areaSize, &area) || !area) {
    return false;
  }
  for (int32_t offset = 0; offset + 4 <= layout.inputSlot; offset += 4) {
    inputs->Write(offset, &NullSignalAddress, 4);
  }
  const std::vector<uint8_t> zeros(static_cast<size_t>(layout.areaSize), 0);
  area->Write(0, zeros.data(), layout.areaSize);
  return true;
}

}  // namespace

bool AllocateDynamicsBlock(std::span<const Ref<IQuantizedModule>> members, int32_t capacity, uint32_t routine,
                           const DynamicsBlock& layout, IProcTableAllocator* table, IWorkMemoryAllocator* work) {
  // Rejects a capacity below 1, or more members than places, before anything is allocated.
  if (capacity < 1 || static_cast<size_t>(capacity) < members.size()) return false;
  Ref<IProcTableBuilder> block;
  if (!table->Allocate(layout.BlockSize(capacity), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  Ref<IProcTableBuilder> areas;
  if (!WriteTableWord(block.get(), 0, routine) ||
      !AllocateChildBlock(block.get(), kParamTableAddressOffset, static_cast<uint32_t>(layout.areaSize * capacity),
                          &areas)) {
    return false;
  }
  const Places places{layout, capacity};
  const int32_t filled = static_cast<int32_t>(members.size());
  for (int32_t i = 0; i < filled; ++i) {
    if (!HandOver(members[static_cast<size_t>(i)].get(), i, places, block.get(), areas.get(), work)) return false;
  }
  for (int32_t i = filled; layout.fillEmptyPlaces && i < capacity; ++i) {
    if (!FillEmptyPlace(i, places, block.get(), areas.get())) return false;
  }
  uint32_t address = 0;
  // Work is sized for every place, filled or not: 16 bytes × 4 places gives 64 for the mono
  // ducker.
  if (!work->Allocate(static_cast<uint32_t>(layout.workPerPlace * capacity), false, &address)) {
    WriteLog("Can't allocate work memory for %s.\n", layout.workFailureName);
    return false;
  }
  if (!WriteTableWord(block.get(), kWorkAddressOffset, address)) return false;
  // The address is widened to unsigned long to match %08lX. A layout's traceLine takes precedence
  // over the generic traceName line, and with neither, nothing is logged.
  const unsigned long traced = address;
  if (layout.traceLine) {
    WriteLog(layout.traceLine, traced);
  } else if (layout.traceName) {
    WriteLog("%s work memory %08lX\n", layout.traceName, traced);
  }
  return true;
}
