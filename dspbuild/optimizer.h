#pragma once
// Orders the DSP-side modules of a design and spreads them over the DSPs.

#include <cstdint>
#include <vector>

#include "framework/rc_object.h"

struct IQuantizedModule;
struct IDspMemoryAccess;
struct IProcTable;
struct IProcedureObj;

// The procedure objects placed on one DSP, in execution order.
struct IProcedureObjCollection : IUnknown {
  // Past the end: false and a null out.
  virtual bool GetAt(uint32_t index, Ref<IProcedureObj>* out) = 0;
  // The object the collection was built with: the enumerator of the output
  // terminals of the DSP's incoming link, null for the first DSP.
  virtual bool GetOwner(Ref<IUnknown>* out) = 0;
};

// Processing time (ns), delay memory (bytes), work memory (bytes).
struct ResourceFigures {
  uint32_t time = 0;
  uint32_t delay = 0;
  uint32_t work = 0;
};

struct IOptimizer : IUnknown {
  // Writes the design's totals and the processor's capacity; both only on
  // success.
  virtual bool Optimize(ResourceFigures* totals, ResourceFigures* capacity, IUnknown* progress) = 0;
  virtual bool GetCollection(uint32_t index, Ref<IProcedureObjCollection>* out) = 0;
};

namespace Optimizer {
bool Create(int32_t dspCount, std::vector<IQuantizedModule*>* modules, Ref<IOptimizer>* out);
}  // namespace Optimizer

struct IProcessor : IUnknown {
  virtual bool AttachMemory(IDspMemoryAccess* access) = 0;
  virtual bool GetProcTable(Ref<IProcTable>* out) = 0;
  virtual bool ClearMemory() = 0;
  virtual uint32_t GetProcessingTime() = 0;
};

bool CreateProcessor(IProcedureObjCollection* collection, Ref<IProcessor>* out);
