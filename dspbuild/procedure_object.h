#pragma once
// Procedure objects: one invocation of one DSP routine in the processing
// table, serving one or more DSP-side modules of the same type. Families
// derive theirs from ProcedureObjectRoot and supply the name, the figures and
// the table block.

#include <cstdint>
#include <vector>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/terminal_interfaces.h"
#include "framework/rc_object.h"

struct IProcTableAllocator;
struct IProcTableBuilder;
struct IWorkMemoryAllocator;
struct IDelayMemoryAllocator;

struct IProcedureObj : IUnknown {
  virtual const char* GetName() = 0;
  // Processing time (ns), delay memory (bytes), work memory (bytes).
  virtual bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) = 0;
  // Writes the object's block into the processing table and takes its share
  // of work and delay memory.
  virtual bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work,
                        IDelayMemoryAllocator* delay) = 0;
  virtual bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) = 0;
  virtual bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) = 0;
  virtual int32_t GetModuleCount() = 0;
};

// The common shape of a procedure block: one main block with the routine
// word, a child area for per-module parameters, per-module input and output
// words in module slots up to a capacity, an optional meter per module and
// one work-memory area. Offsets in bytes.
struct ProcedureBlockLayout {
  int32_t mainBlockSize;
  int32_t routineOffset;
  uint32_t routine;  // DSP routine address
  int32_t childAddressOffset;
  int32_t childSize;
  int32_t capacity;  // module slots
  int32_t inputOffset;  // slot 0's input words
  int32_t inputSize;
  int32_t inputStride;
  int32_t outputOffset;  // slot 0's output words
  int32_t outputSize;
  int32_t outputStride;
  int32_t paramOffset;  // slot 0's parameter area in the child
  int32_t paramSize;
  int32_t paramStride;
  int32_t blockParamOffset;  // a slot's parameter words in the block, from its input words
  int32_t blockParamSize;
  int32_t meterType;    // kNoMeter: none
  int32_t meterOffset;  // from the slot's output words
  int32_t meterSize;
  int32_t workAddressOffset;
  int32_t workSize;

  static constexpr int32_t kNoMeter = 255;
};

// The root of every family's procedure object: the member modules, in the
// order the family's builder added them, and the terminal views over them.
class ProcedureObjectRoot : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcedureObj {
 public:
  bool AddModule(IQuantizedModule* module);

  // A ready-made Allocate body for a block of the common shape.
  bool AllocateByLayout(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay,
                        const ProcedureBlockLayout& layout);

  // Every input (output) terminal of every member, in member order.
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override;
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) override;
  int32_t GetModuleCount() override;

  virtual ~ProcedureObjectRoot() = default;

 protected:
  std::vector<Ref<IQuantizedModule>> m_members;
};

// A member without DSP code: it only keeps its module in the schedule.
class ProcedureObjectDummy : public ProcedureObjectRoot {
 public:
  const char* GetName() override { return "Dummy"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator*, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override {
    return true;
  }
};

// No members, no figures, and nothing it could write into a table.
class ProcedureObjectNull : public ProcedureObjectRoot {
 public:
  const char* GetName() override { return "NULL"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator*, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override {
    return false;
  }
};

// One 32-bit word at offset of a block.
bool WriteTableWord(IProcTableBuilder* block, int32_t offset, uint32_t value);
// A child chunk whose address goes to offset of block, with one block of size
// in it.
bool AllocateChildBlock(IProcTableBuilder* block, int32_t offset, uint32_t size, Ref<IProcTableBuilder>* out);

bool CreateProcedureObjectDummy(IQuantizedModule* module, Ref<IProcedureObj>* out);
bool CreateProcedureObjectNull(Ref<IProcedureObj>* out);

// The procedure objects of one DSP in execution order, with the sums of
// their figures.
class ProcedureObjCollection : public RCObjectRootEx<RCObjectSingleThreadModel>,
                               public IProcedureObjCollection {
 public:
  explicit ProcedureObjCollection(IUnknown* owner) : m_owner(owner) {}

  bool Add(IProcedureObj* object);
  const ResourceFigures& Figures() const { return m_figures; }
  uint32_t Count() const { return static_cast<uint32_t>(m_objects.size()); }

  bool GetAt(uint32_t index, Ref<IProcedureObj>* out) override;
  bool GetOwner(Ref<IUnknown>* out) override;

  virtual ~ProcedureObjCollection() = default;

 private:
  std::vector<Ref<IProcedureObj>> m_objects;
  Ref<IUnknown> m_owner;
  ResourceFigures m_figures;
};

bool CreateProcedureObjCollection(IUnknown* owner, Ref<ProcedureObjCollection>* out);
