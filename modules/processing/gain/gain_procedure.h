#pragma once
// The gain procedure: every gain DSP module a builder gathers, chained so
// that no module runs right after one that feeds it, in one procedure
// object "Gain". Its block lists the members' input and output words; the
// members' gain words are in a child chunk.

#include <cstdint>
#include <span>

#include "dspbuild/optimizer.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"

namespace Gain {

// The routine word of the block.
inline constexpr uint32_t kGainRoutine = 0x12EDC;

// The figures of n members.
ResourceFigures GainFigures(uint32_t n);

class ProcObjBuilder_Gain : public ProcObjBuilder_Composite {
 public:
  ProcObjBuilder_Gain();

  // Gain modules (type 2) only.
  bool AddModule(IQuantizedModule* module) override;
  // The figures of the modules added, without fillers.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool BuildFromMembers(std::span<const Ref<IQuantizedModule>> members, Ref<IProcedureObj>* out) override;

  virtual ~ProcObjBuilder_Gain() = default;
};

class ProcedureObject : public ProcedureObjectRoot {
 public:
  const char* GetName() override { return "Gain"; }
  // Counts every member, fillers included.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override;

  virtual ~ProcedureObject() = default;
};

}  // namespace Gain
