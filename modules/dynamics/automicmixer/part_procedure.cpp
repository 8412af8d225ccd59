/*
 * Holds the steps both mixer parts use to fill their blocks. AllocatePartBlock reserves the block,
 * writes the routine word and channel count, and attaches the parameter table as a child chunk.
 * HandOverAreas then passes each channel's area, followed by the table's first word, to the
 * module. TakeWorkArea reserves work memory and records its address. Each step returns false at
 * its first failure and leaves whatever was already written in place.
 */
#include "modules/dynamics/automicmixer/part_procedure.h"

#include "config/string_format.h"
#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"

namespace AutoMicMixerS {

namespace {

constexpr int32_t kTableAddressOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;
constexpr int32_t kChannelCountOffset = 12;
constexpr int32_t kFirstAreaOffset = 4;
constexpr int32_t kFirstWordSize = 4;

}  // namespace

std::string ChannelInputName(int32_t channel) { return StringPrintf("A%d", static_cast<int>(channel)); }

bool AllocatePartBlock(IProcTableAllocator* table, int32_t blockSize, uint32_t routine, int32_t channels,
                       int32_t tableSize, Ref<IProcTableBuilder>* block, Ref<IProcTableBuilder>* params) {
  // A null block also counts as failure.
  if (!table->Allocate(blockSize, block) || !*block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  // These run in order and stop at the first failure. A null parameter table also fails.
  return WriteTableWord(block->get(), 0, routine) &&
         WriteTableWord(block->get(), kChannelCountOffset, static_cast<uint32_t>(channels)) &&
         AllocateChildBlock(block->get(), kTableAddressOffset, static_cast<uint32_t>(tableSize), params) && *params;
}

bool HandOverAreas(IQuantizedModule* member, IProcTableBuilder* params, int32_t channels, int32_t areaSize) {
  // For example, with areaSize 20, channel 2's area covers bytes 44..63 of the table.
  for (int32_t c = 0; c < channels; ++c) {
    Ref<IProcTableWriter> area;
    if (!params->GetWriter(kFirstAreaOffset + areaSize * c, areaSize, &area) || !area) return false;
    // The module's answers are not checked.
    member->SetParamWriter(area.get(), nullptr);
  }
  Ref<IProcTableWriter> first;
  if (!params->GetWriter(0, kFirstWordSize, &first) || !first) return false;
  // A null area tells the part's SetParamWriter that this writer is the table's first word.
  member->SetParamWriter(nullptr, first.get());
  return true;
}

bool TakeWorkArea(IProcTableBuilder* block, IWorkMemoryAllocator* work, int32_t size, const char* traceName,
                  const char* failureName) {
  uint32_t address = 0;
  if (!work->Allocate(static_cast<uint32_t>(size), false, &address)) {
    WriteLog("Can't allocate work memory for %s.\n", failureName);
    return false;
  }
  // The trace is written only after the address is stored in the block.
  if (!WriteTableWord(block, kWorkAddressOffset, address)) return false;
  WriteLog("%s work memory %08lX\n", traceName, static_cast<unsigned long>(address));
  return true;
}

}  // namespace AutoMicMixerS
