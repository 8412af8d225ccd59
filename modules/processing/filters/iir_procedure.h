#pragma once
// The IIR filter procedure: the one DSP routine that runs every filter-type
// DSP module (parametric filters, graphic equalisers, crossover bands,
// speaker equalisers). A run of such modules is gathered by one builder into
// one procedure object, which lays out the routine's block: a main block with
// each member's input and output word, a coefficient chunk with the members'
// coefficient blocks one after another, a member table with each member's
// band count and gain word, and one work-memory area.
//
// A member keeps the filter module contract: one input, at most one output,
// GetBandCount, and SetParamWriter taking its gain word (4 bytes) and its
// coefficient block (16 bytes per band).

#include <cstdint>
#include <span>

#include "dspbuild/optimizer.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"
#include "dspbuild/quantize_module.h"

namespace Filters {

// The module types the procedure runs: parametric filters of 2 to 31 bands
// (3 to 32), graphic equalisers (33), speaker equalisers (34); crossover
// bands use types within that range.
inline constexpr int32_t kFirstFilterType = 3;
inline constexpr int32_t kLastFilterType = 34;

// The figures of n modules with bands bands in all.
ResourceFigures IirFigures(bool highQ, uint32_t n, uint32_t bands);

// The sum of the modules' band counts (a module that answers none counts 0).
uint32_t CountBands(std::span<const Ref<IQuantizedModule>> modules);

class ProcObjBuilder_Filter : public ProcObjBuilder_Composite {
 public:
  explicit ProcObjBuilder_Filter(bool highQ);

  bool AddModule(IQuantizedModule* module) override;
  // The figures of the modules added, without the filler modules Build may
  // place between them.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool BuildFromMembers(std::span<const Ref<IQuantizedModule>> members, Ref<IProcedureObj>* out) override;

  virtual ~ProcObjBuilder_Filter() = default;

 private:
  bool highQ_;
  uint32_t bands_ = 0;
};

class ProcedureObject : public ProcedureObjectRoot {
 public:
  explicit ProcedureObject(bool highQ) : highQ_(highQ) {}

  const char* GetName() override { return "Filter"; }
  // Counts every member, fillers included, and fixes the routine word and
  // member count that Allocate lays out.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override;

  virtual ~ProcedureObject() = default;

 private:
  bool highQ_;
  int32_t memberCount_ = 0;
  uint32_t routineWord_ = 0;
};

// The filler "DummyFilter": an input, no output, and silent coefficients.
class DummyQModule : public QuantizeModule {
 public:
  explicit DummyQModule(int32_t bands) : QuantizeModule("DummyFilter"), bands_(bands) {}

  bool Init(const NullStruct&);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) override;
  bool GetBandCount(int32_t* out) override;
  // Never queued: it has nothing to update.
  bool OnUpdate() override { return false; }

  virtual ~DummyQModule() = default;

 private:
  int32_t bands_;
};

bool CreateProcObjBuilder(bool highQ, Ref<IProcObjBuilder>* out);
bool CreateDummyQModule(Ref<IQuantizedModule>* out, int32_t bands);

}  // namespace Filters
