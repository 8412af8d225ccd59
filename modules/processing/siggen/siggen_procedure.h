#pragma once
// The signal generator's procedures: each DSP module runs alone in a
// procedure object of its kind ("Sig-Gen(SIN)", "Sig-Gen(NOISE)",
// "Sig-Gen(SWEEP)").
//
// Procedure block (16 bytes):
//   +0   routine word (the noise module writes its own)
//   +4   address of the parameter chunk: the parameter data, then 4 bytes
//        the routine keeps
//   +8   address of the work area
//   +12  the output word

#include <cstdint>
#include <utility>

#include "dspbuild/optimizer.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"
#include "modules/processing/siggen/tables.h"

namespace SignalGenerator {

inline constexpr uint32_t kProcedureBlockSize = 16;

// Processing time, no delay memory, and work memory counting the block and
// the parameter chunk once per table bank.
ResourceFigures KindFigures(const ProcedureKind& kind);

class ProcedureObject_Generator : public ProcedureObjectRoot {
 public:
  explicit ProcedureObject_Generator(const ProcedureKind& kind) : kind_(kind) {}

  const char* GetName() override { return kind_.name; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override;

  virtual ~ProcedureObject_Generator() = default;

 private:
  const ProcedureKind& kind_;
};

class ProcedureObject_Sin : public ProcedureObject_Generator {
 public:
  static const ProcedureKind& Kind() { return SineProcedure; }
  ProcedureObject_Sin() : ProcedureObject_Generator(Kind()) {}
};

class ProcedureObject_Noise : public ProcedureObject_Generator {
 public:
  static const ProcedureKind& Kind() { return NoiseProcedure; }
  ProcedureObject_Noise() : ProcedureObject_Generator(Kind()) {}
};

class ProcedureObject_Sweep : public ProcedureObject_Generator {
 public:
  static const ProcedureKind& Kind() { return SweepProcedure; }
  ProcedureObject_Sweep() : ProcedureObject_Generator(Kind()) {}
};

// One module of the procedure's type, alone in a procedure object of
// class Object.
template <class Object>
class ProcObjBuilder_Generator : public ProcObjBuilder_Single {
 public:
  ProcObjBuilder_Generator() : ProcObjBuilder_Single(Object::Kind().moduleType) {}

  bool Build(Ref<IProcedureObj>* out) override {
    Ref<IProcedureObj> made;
    if (!CreateObject<RCObject2<Object>>(NullStruct{}, &made)) return false;
    if (m_module) static_cast<Object*>(made.get())->AddModule(m_module.get());
    *out = std::move(made);
    return true;
  }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    const ResourceFigures figures = KindFigures(Object::Kind());
    *time = figures.time;
    *delay = figures.delay;
    *work = figures.work;
    return true;
  }

  virtual ~ProcObjBuilder_Generator() = default;
};

class ProcObjBuilder_Sin : public ProcObjBuilder_Generator<ProcedureObject_Sin> {};
class ProcObjBuilder_Noise : public ProcObjBuilder_Generator<ProcedureObject_Noise> {};
class ProcObjBuilder_Sweep : public ProcObjBuilder_Generator<ProcedureObject_Sweep> {};

bool CreateProcObjBuilder_Sin(Ref<IProcObjBuilder>* out);
bool CreateProcObjBuilder_Noise(Ref<IProcObjBuilder>* out);
bool CreateProcObjBuilder_Sweep(Ref<IProcObjBuilder>* out);

}  // namespace SignalGenerator
