#pragma once
// The delay procedure: delay DSP modules of one tap count, gathered by one
// builder into one procedure object "Delay" that runs the routine of the
// smallest variant with room for them.

#include <cstdint>

#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"
#include "modules/processing/delay/tables.h"

namespace Delay {

class ProcObjBuilder_Delay : public ProcObjBuilder_Normal {
 public:
  explicit ProcObjBuilder_Delay(int32_t taps) : taps_(taps) {}

  // The first module's type fixes the builder's tap count and type; a
  // module of another type, or one too many for the largest variant, is
  // refused.
  bool AddModule(IQuantizedModule* module) override;
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Build(Ref<IProcedureObj>* out) override;

  virtual ~ProcObjBuilder_Delay() = default;

 private:
  int32_t taps_;
  int32_t type_ = 0;
};

class ProcedureObject : public ProcedureObjectRoot {
 public:
  ProcedureObject(int32_t type, int32_t taps) : type_(type), taps_(taps) {}

  // Fixes the variant for the members added.
  bool SetVariant();

  const char* GetName() override { return "Delay"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override;

  virtual ~ProcedureObject() = default;

 private:
  int32_t type_;
  int32_t taps_;
  const DelayProcedureVariant* variant_ = nullptr;
};

}  // namespace Delay
