#pragma once
// The builder and procedure object of the mixer's two DSP parts. Each part
// is one routine run once for all n channels of its module, so a builder
// takes exactly one DSP module and every part gets a procedure object of its
// own, whose figures follow from n.
//
// P, the part, supplies kQModuleType, kProcedureName, FiguresFor(n) and
// AllocateBlock(member, n, table, work).

#include <cstdint>
#include <cstring>
#include <string>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/procedure_object.h"
#include "io/param_writer.h"

namespace AutoMicMixerS {

// The gate-control part's outputs and the gain part's first inputs, joined
// in this order; a design file cannot name them.
inline constexpr const char* kLinkTerminalNames[] = {"#link-terminal1", "#link-terminal2", "#link-terminal3"};
inline constexpr int32_t kLinkWordsSize = 12;

// "A1" for channel 1: a part's (and the design module's) input of a channel.
std::string ChannelInputName(int32_t channel);

// Four bytes at offset of an area; true only when all four were written,
// so false while the area has not been handed over yet.
inline bool WritePartWord(IProcTableWriter* area, int32_t offset, const void* word) {
  return area && area->Write(offset, word, 4) == 4;
}

struct PartFigures {
  uint32_t time;  // ns
  uint32_t work;  // bytes; a part takes no delay memory
};

// The head of both parts' blocks: the routine word at 0, the parameter
// table (a child chunk of tableSize bytes) at 4, the channel count at 12.
// "Can't allocate ProcTable" when the block cannot be had.
bool AllocatePartBlock(IProcTableAllocator* table, int32_t blockSize, uint32_t routine, int32_t channels,
                       int32_t tableSize, Ref<IProcTableBuilder>* block, Ref<IProcTableBuilder>* params);
// Hands member its channels' areas of areaSize bytes from offset 4 of the
// parameter table, in channel order, then the table's first word.
bool HandOverAreas(IQuantizedModule* member, IProcTableBuilder* params, int32_t channels, int32_t areaSize);
// The part's work area, its address at offset 8 of the block and the trace
// "<traceName> work memory %08lX"; on failure the trace "Can't allocate
// work memory for <failureName>.".
bool TakeWorkArea(IProcTableBuilder* block, IWorkMemoryAllocator* work, int32_t size, const char* traceName,
                  const char* failureName);

template <class P>
class PartProcedureObject : public ProcedureObjectRoot {
 public:
  explicit PartProcedureObject(int32_t channels) : channels_(channels) {}

  const char* GetName() override { return P::kProcedureName; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    const PartFigures figures = P::FiguresFor(channels_);
    *time = figures.time;
    *delay = 0;
    *work = figures.work;
    return true;
  }
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator*) override {
    if (m_members.empty()) return false;
    return P::AllocateBlock(m_members.front().get(), channels_, table, work);
  }

  virtual ~PartProcedureObject() = default;

 private:
  int32_t channels_;
};

template <class P>
class PartProcObjBuilder : public ProcObjBuilder_Single {
 public:
  explicit PartProcObjBuilder(int32_t channels) : ProcObjBuilder_Single(P::kQModuleType), channels_(channels) {}

  // A second module, or one of another type, is refused.
  bool AddModule(IQuantizedModule* module) override { return module && ProcObjBuilder_Single::AddModule(module); }
  // The figures of the object Build makes; none while the builder is empty.
  // The optimizer weighs a DSP's load with them while it offers modules.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    const PartFigures figures = m_module ? P::FiguresFor(channels_) : PartFigures{0, 0};
    *time = figures.time;
    *delay = 0;
    *work = figures.work;
    return true;
  }
  bool Build(Ref<IProcedureObj>* out) override {
    if (!m_module) return false;
    Ref<IProcedureObj> made;
    if (!CreateObject<RCObject2<PartProcedureObject<P>>>(NullStruct{}, &made, channels_)) return false;
    if (!static_cast<PartProcedureObject<P>*>(made.get())->AddModule(m_module.get())) return false;
    *out = std::move(made);
    return true;
  }

  virtual ~PartProcObjBuilder() = default;

 private:
  int32_t channels_;
};

template <class P>
bool CreatePartProcObjBuilder(int32_t channels, Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<PartProcObjBuilder<P>>>(NullStruct{}, out, channels);
}

}  // namespace AutoMicMixerS
