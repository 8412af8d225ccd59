#pragma once
// Builders gather DSP-side modules of one type into one procedure object.
// The optimizer asks a module for its builder, offers it the modules that
// follow for as long as it accepts them, reads the figures and builds.
// Families derive their builders from one of the kinds below.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "dspbuild/procedure_object.h"
#include "framework/rc_object.h"

struct IQuantizedModule;
struct IModuleBase;

struct IProcObjBuilder : IUnknown {
  virtual bool AddModule(IQuantizedModule* module) = 0;
  virtual bool Build(Ref<IProcedureObj>* out) = 0;
  // The figures of the object the modules given so far would build.
  virtual bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) = 0;
};

class ProcObjBuilder_Base : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcObjBuilder {
 public:
  virtual ~ProcObjBuilder_Base() = default;
};

// Any number of modules: the family checks type and capacity (and picks its
// procedure variant), then calls this AddModule to take the module.
class ProcObjBuilder_Normal : public ProcObjBuilder_Base {
 public:
  bool AddModule(IQuantizedModule* module) override;

 protected:
  std::vector<Ref<IQuantizedModule>> m_modules;
};

// Exactly one module of the accepted type.
class ProcObjBuilder_Single : public ProcObjBuilder_Base {
 public:
  explicit ProcObjBuilder_Single(int32_t acceptedType) : m_acceptedType(acceptedType) {}
  bool AddModule(IQuantizedModule* module) override;

 protected:
  int32_t m_acceptedType;
  Ref<IQuantizedModule> m_module;
};

// One module of any type, without DSP code.
class ProcObjBuilder_Dummy : public ProcObjBuilder_Base {
 public:
  bool AddModule(IQuantizedModule* module) override;
  bool Build(Ref<IProcedureObj>* out) override;
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;

 protected:
  Ref<IQuantizedModule> m_module;
};

// The builder of modules whose work is done by joining terminals (GPO,
// routers, selectors, the loopback halves): a new ProcObjBuilder_Dummy.
bool CreateProcObjBuilder_Dummy(Ref<IProcObjBuilder>* out);

// Makes the filler module a composite family puts between a module and its
// successor when nothing else is ready.
using DummyModuleCreator = std::function<bool(Ref<IQuantizedModule>* out)>;

// The modules of a composite builder with the joins between them, ordered so
// that a module never runs right after one that feeds it: the DSP routine
// works on several modules at once and needs a module's results written
// before a successor reads them.
class ModuleChain {
 public:
  ModuleChain();
  ~ModuleChain();
  ModuleChain(const ModuleChain&) = delete;
  ModuleChain& operator=(const ModuleChain&) = delete;

  // Links the module with the modules already in the chain that feed it or
  // that it feeds. False for a module that is already in the chain.
  bool AddModule(IQuantizedModule* module);
  // At least bound other modules (real ones or fillers from the creator)
  // between a module and each of its successors.
  bool Order(int32_t bound, const DummyModuleCreator& createDummy,
             std::vector<Ref<IQuantizedModule>>* out);
  size_t Size() const { return m_entries.size(); }

 private:
  struct ModuleEntry;
  static void Link(ModuleEntry* from, ModuleEntry* to);
  ModuleEntry* Find(IModuleBase* module);

  // Entries in the order they were added; ties in the ordering keep it.
  std::vector<std::unique_ptr<ModuleEntry>> m_entries;
  std::map<IModuleBase*, ModuleEntry*> m_byModule;
};

// Modules of one family joined among themselves (the filter and gain
// families): the family checks the type and calls AddToChain; Build orders
// the chain and hands the ordered members to the family's BuildFromMembers.
class ProcObjBuilder_Composite : public ProcObjBuilder_Base {
 public:
  ProcObjBuilder_Composite(int32_t bound, DummyModuleCreator createDummy)
      : m_bound(bound), m_createDummy(std::move(createDummy)) {}

  bool Build(Ref<IProcedureObj>* out) override;
  virtual bool BuildFromMembers(std::span<const Ref<IQuantizedModule>> members,
                                Ref<IProcedureObj>* out) = 0;

 protected:
  bool AddToChain(IQuantizedModule* module);

  int32_t m_bound;
  DummyModuleCreator m_createDummy;
  ModuleChain m_chain;
  Ref<IProcedureObj> m_built;
};
