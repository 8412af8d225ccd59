#pragma once
// The procedure-table block of one dynamics procedure object of capacity c:
//
//   0                  routine word of the variant
//   4                  address of the parameter table (c areas, a child chunk)
//   8                  work-area address
//   12 + I*i           input slot of place i: one source word per input
//   12 + I*c + O*i     output slot of place i: one address per output, then
//                      the meter word(s)
//
// A family describes each of its forms with one DynamicsBlock and lets
// AllocateDynamicsBlock write it.

#include <cstdint>
#include <span>

#include "framework/rc_object.h"

struct IMeterInfo;
struct IProcTableAllocator;
struct IProcTableWriter;
struct IQuantizedModule;
struct IWorkMemoryAllocator;

// Which argument of IQuantizedModule::SetParamWriter carries the member's
// parameter area.
enum class AreaArgument { kFirst, kSecond };

// Turns the meter description made over a member's meter words into the one
// the member receives (a converter over it); false fails the allocation.
using MeterWrapper = bool (*)(IMeterInfo* made, Ref<IMeterInfo>* out);
// Runs once per member after its writers were handed over; false fails the
// allocation.
using MemberAreaHook = bool (*)(IProcTableWriter* area);

inline constexpr int32_t kNoMeterWord = -1;
inline constexpr int32_t kNoInputWordWriter = -1;

struct DynamicsBlock {
  int32_t inputSlot;   // I, bytes
  int32_t outputSlot;  // O, bytes
  int32_t areaSize;    // one member's parameter area, bytes
  int32_t workPerPlace;
  AreaArgument areaArgument;
  // The other SetParamWriter argument: a writer over the 4 bytes at this
  // offset of the member's input slot, or none (kNoInputWordWriter).
  int32_t otherWriterInputOffset;
  int32_t meterType;
  int32_t meterOffset;  // in the output slot; kNoMeterWord: no meter
  int32_t meterSize;
  // Places without a member get NullSignalAddress inputs and a zero area;
  // false leaves them as the table was.
  bool fillEmptyPlaces;
  // "<traceName> work memory %08lX\n" after the work area; null: no trace.
  const char* traceName;
  // "Can't allocate work memory for <workFailureName>.\n".
  const char* workFailureName;
  MeterWrapper wrapMeter = nullptr;
  MemberAreaHook memberHook = nullptr;
  // A family's own wording of the trace line, with one %08lX for the work
  // address; when set it is written instead of the traceName line.
  const char* traceLine = nullptr;

  constexpr int32_t BlockSize(int32_t capacity) const { return 12 + (inputSlot + outputSlot) * capacity; }
};

// Writes the block of members (at most capacity of them, in order) with
// routine as word 0, binds their terminals, hands them their writers and
// meters, and takes the work area.
bool AllocateDynamicsBlock(std::span<const Ref<IQuantizedModule>> members, int32_t capacity, uint32_t routine,
                           const DynamicsBlock& layout, IProcTableAllocator* table, IWorkMemoryAllocator* work);
