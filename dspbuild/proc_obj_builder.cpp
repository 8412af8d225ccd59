/*
 * Gives each builder kind its rule for taking modules and implements the composite kind's
 * ordering. ModuleChain keeps one entry per module, linked through terminal joins to entries
 * already present; Order emits from entries without pending feeders, heaviest first, keeps emitted
 * modules' successors blocked for some rounds and emits fillers meanwhile. The composite builder
 * orders on Build and caches the result until another module arrives.
 */
#include "dspbuild/proc_obj_builder.h"

#include <algorithm>
#include <deque>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/terminal_walk.h"

bool ProcObjBuilder_Normal::AddModule(IQuantizedModule* module) {
  // Never refuses, and a module given twice is kept twice.
  m_modules.emplace_back(module);
  return true;
}

bool ProcObjBuilder_Single::AddModule(IQuantizedModule* module) {
  // Refuses a second module, and a first one whose GetType differs from the accepted type.
  if (m_module || module->GetType() != m_acceptedType) return false;
  m_module = module;
  return true;
}

bool ProcObjBuilder_Dummy::AddModule(IQuantizedModule* module) {
  if (m_module) return false;
  m_module = module;
  return true;
}

bool ProcObjBuilder_Dummy::Build(Ref<IProcedureObj>* out) {
  return CreateProcedureObjectDummy(m_module.get(), out);
}

bool ProcObjBuilder_Dummy::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = 0;
  *delay = 0;
  *work = 0;
  return true;
}

bool CreateProcObjBuilder_Dummy(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Dummy>>(NullStruct{}, out);
}

// Entries are owned through unique_ptr in m_entries, so the raw pointers here and in m_byModule
// stay valid as that vector grows.
struct ModuleChain::ModuleEntry {
  Ref<IQuantizedModule> module;
  std::vector<ModuleEntry*> predecessors;
  std::vector<ModuleEntry*> successors;
  int32_t remainingPredecessors = 0;
  int32_t weight = 0;
  bool blocked = false;
};

ModuleChain::ModuleChain() = default;
ModuleChain::~ModuleChain() = default;

ModuleChain::ModuleEntry* ModuleChain::Find(IModuleBase* module) {
  auto it = m_byModule.find(module);
  return it == m_byModule.end() ? nullptr : it->second;
}

// The weight is the size of what hangs below an entry as far as it was known
// when the join was seen; heavier entries are started first.
void ModuleChain::Link(ModuleEntry* from, ModuleEntry* to) {
  from->successors.push_back(to);
  // For example, linking A to B of weight 0 makes A weigh 1; a later link from B to C raises B to
  // 1 but leaves A at 1.
  from->weight += to->weight + 1;
  to->predecessors.push_back(from);
  to->remainingPredecessors += 1;
}

bool ModuleChain::AddModule(IQuantizedModule* module) {
  IModuleBase* key = module;
  if (Find(key)) return false;
  auto entry = std::make_unique<ModuleEntry>();
  entry->module = module;
  ModuleEntry* added = entry.get();

  Ref<IEnumInputTerminal> inputs;
  if (module->EnumInputTerminals(&inputs) && inputs) {
    ForEachTerminal(inputs.get(), [&](IInputTerminal* input) {
      Ref<IOutputTerminal> source;
      Ref<IModuleBase> owner;
      if (input->GetSource(&source) && source && source->GetModule(&owner)) {
        // Only feeders already in the chain are linked here; a feeder added later finds this
        // module through its own output walk, so a join is linked when its second end arrives.
        if (ModuleEntry* from = Find(owner.get())) Link(from, added);
      }
      return true;
    });
  }
  Ref<IEnumOutputTerminal> outputs;
  if (module->EnumOutputTerminals(&outputs) && outputs) {
    ForEachTerminal(outputs.get(), [&](IOutputTerminal* output) {
      Ref<IEnumInputTerminal> connected;
      if (!output->EnumConnectedInputs(&connected) || !connected) return true;
      ForEachTerminal(connected.get(), [&](IInputTerminal* input) {
        Ref<IModuleBase> owner;
        if (input->GetModule(&owner)) {
          if (ModuleEntry* to = Find(owner.get())) Link(added, to);
        }
        return true;
      });
      return true;
    });
  }
  // The entry enters the map only after both walks, so a module joined to itself is not linked to
  // itself.
  m_entries.push_back(std::move(entry));
  m_byModule[key] = added;
  return true;
}

bool ModuleChain::Order(int32_t bound, const DummyModuleCreator& createDummy,
                        std::vector<Ref<IQuantizedModule>>* out) {
  std::vector<Ref<IQuantizedModule>> order;
  // Fewer than two entries come back in add order with no fillers.
  if (m_entries.size() < 2) {
    for (auto& entry : m_entries) order.push_back(entry->module);
    *out = std::move(order);
    return true;
  }

  // Counted afresh on every ordering: a builder may be ordered again after
  // more modules joined the chain, and counts left at zero by the previous
  // ordering would let a module follow its feeder directly.
  std::vector<ModuleEntry*> ready;
  for (auto& entry : m_entries) {
    entry->blocked = false;
    entry->remainingPredecessors = static_cast<int32_t>(entry->predecessors.size());
    if (entry->remainingPredecessors == 0) ready.push_back(entry.get());
  }

  std::deque<std::vector<ModuleEntry*>> blockedLists;
  size_t emitted = 0;
  while (!ready.empty()) {
    std::stable_sort(ready.begin(), ready.end(),
                     [](const ModuleEntry* a, const ModuleEntry* b) { return a->weight > b->weight; });
    std::vector<ModuleEntry*> newlyBlocked;
    auto pick = std::find_if(ready.begin(), ready.end(), [](const ModuleEntry* e) { return !e->blocked; });
    if (pick != ready.end()) {
      ModuleEntry* chosen = *pick;
      ready.erase(pick);
      order.push_back(chosen->module);
      ++emitted;
      for (ModuleEntry* successor : chosen->successors) {
        newlyBlocked.push_back(successor);
        successor->blocked = true;
        if (--successor->remainingPredecessors == 0) ready.push_back(successor);
      }
    } else {
      Ref<IQuantizedModule> filler;
      // Without a creator, or when it fails, the whole ordering fails and out is left untouched.
      if (!createDummy || !createDummy(&filler) || !filler) return false;
      order.push_back(filler);
    }
    // Successors blocked in a round are freed once bound later rounds have passed. With bound 1
    // and A feeding B: round one emits A and blocks B; round two finds only blocked B, emits a
    // filler and frees B; round three emits B, giving A, filler, B.
    if (!blockedLists.empty() && blockedLists.size() >= static_cast<size_t>(std::max(bound, 0))) {
      for (ModuleEntry* entry : blockedLists.front()) entry->blocked = false;
      blockedLists.pop_front();
    }
    blockedLists.push_back(std::move(newlyBlocked));
  }
  // Modules that feed each other never become ready; leaving them out would
  // drop them from the program.
  if (emitted != m_entries.size()) return false;
  *out = std::move(order);
  return true;
}

bool ProcObjBuilder_Composite::AddToChain(IQuantizedModule* module) {
  // Dropping the cached object makes the next Build order the chain again, new module included.
  m_built = nullptr;
  return m_chain.AddModule(module);
}

bool ProcObjBuilder_Composite::Build(Ref<IProcedureObj>* out) {
  if (!m_built) {
    std::vector<Ref<IQuantizedModule>> ordered;
    if (!m_chain.Order(m_bound, m_createDummy, &ordered)) return false;
    Ref<IProcedureObj> built;
    if (!BuildFromMembers(ordered, &built) || !built) return false;
    m_built = std::move(built);
  }
  *out = m_built;
  return true;
}
