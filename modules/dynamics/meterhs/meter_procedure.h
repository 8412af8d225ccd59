#pragma once
// One procedure object serves any run of meter DSP modules. Over N channels
// in all its block (MeterHSBlock, 8N + 36 bytes) is
//
//   0             routine word (the members' type writers write it)
//   4             N
//   8             work-area address (4N + 16 bytes)
//   12 + 4k       source word of channel k, members in order
//   12 + 4N       six NullSignalAddress words
//   36 + 4N + 4k  meter word of channel k

#include <cstdint>

#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"

namespace MeterHS {

struct MeterFigures {
  uint32_t time;  // ns
  uint32_t work;  // bytes
};
constexpr MeterFigures FiguresFor(uint32_t channels) { return {36 * channels + 250, 20 * channels + 88}; }
constexpr int32_t BlockSizeFor(int32_t channels) { return 8 * channels + 36; }

class ProcObjBuilder_Meter : public ProcObjBuilder_Normal {
 public:
  // Takes any meter module; N grows by its input count.
  bool AddModule(IQuantizedModule* module) override;
  bool Build(Ref<IProcedureObj>* out) override;
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;

  virtual ~ProcObjBuilder_Meter() = default;

 private:
  int32_t channels_ = 0;
};

class ProcedureObject : public ProcedureObjectRoot {
 public:
  explicit ProcedureObject(int32_t channels) : channels_(channels) {}

  const char* GetName() override { return "MeterHS"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override;

  virtual ~ProcedureObject() = default;

 private:
  int32_t channels_;
};

}  // namespace MeterHS
