/*
 * Implements the shared parts of procedure objects. A root keeps its member modules and lists
 * their terminals. The dummy and null objects report zero figures, and a collection keeps
 * procedure objects in order with a running sum of their figures. Terminal lists are built fresh
 * on each request by copying each member's terminals, member by member, into a new list.
 */
#include "build/procedure_object.h"

#include "build/module_interfaces.h"

namespace {

// One new list with the terminals of every member, member by member.
template <class I, class GetTerminals>
bool CollectTerminals(const std::vector<Ref<IQuantizedModule>>& members, GetTerminals get,
                      Ref<ITerminalListBuilder<I>> list, Ref<IEnumXXX<I>>* out) {
  // Fails if the list could not be made, or if any member refuses or gives no enumerator. A
  // failure part-way leaves out untouched.
  if (!list) return false;
  for (const Ref<IQuantizedModule>& member : members) {
    Ref<IEnumXXX<I>> terminals;
    if (!get(member.get(), &terminals) || !terminals) return false;
    if (!list->AddAll(terminals.get())) return false;
  }
  return list->GetEnum(out);
}

}  // namespace

// Always succeeds and checks neither for duplicates nor for null, so members are kept exactly as
// added.
bool ProcedureObjectRoot::AddModule(IQuantizedModule* module) {
  m_members.emplace_back(module);
  return true;
}

bool ProcedureObjectRoot::EnumInputTerminals(Ref<IEnumInputTerminal>* out) {
  Ref<IInputTerminalListBuilder> list;
  if (!CreateInputTerminalList(&list)) return false;
  return CollectTerminals<IInputTerminal>(
      m_members, [](IQuantizedModule* m, Ref<IEnumInputTerminal>* e) { return m->EnumInputTerminals(e); },
      list, out);
}

bool ProcedureObjectRoot::EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) {
  Ref<IOutputTerminalListBuilder> list;
  if (!CreateOutputTerminalList(&list)) return false;
  return CollectTerminals<IOutputTerminal>(
      m_members, [](IQuantizedModule* m, Ref<IEnumOutputTerminal>* e) { return m->EnumOutputTerminals(e); },
      list, out);
}

int32_t ProcedureObjectRoot::GetModuleCount() { return static_cast<int32_t>(m_members.size()); }

bool ProcedureObjectDummy::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = 0;
  *delay = 0;
  *work = 0;
  return true;
}

bool ProcedureObjectNull::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = 0;
  *delay = 0;
  *work = 0;
  return true;
}

bool CreateProcedureObjectDummy(IQuantizedModule* module, Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObjectDummy>>(NullStruct{}, &made)) return false;
  // The module is added after creation; out is set only when the object was made.
  static_cast<ProcedureObjectDummy*>(made.get())->AddModule(module);
  *out = std::move(made);
  return true;
}

bool CreateProcedureObjectNull(Ref<IProcedureObj>* out) {
  return CreateObject<RCObject2<ProcedureObjectNull>>(NullStruct{}, out);
}

bool ProcedureObjCollection::Add(IProcedureObj* object) {
  // The figures start at zero and the call's result is not checked, so an object that writes
  // nothing adds nothing.
  uint32_t time = 0, delay = 0, work = 0;
  object->GetResources(&time, &delay, &work);
  m_objects.emplace_back(object);
  m_figures.time += time;
  m_figures.delay += delay;
  m_figures.work += work;
  return true;
}

bool ProcedureObjCollection::GetAt(uint32_t index, Ref<IProcedureObj>* out) {
  // An index past the end clears out and fails, so callers are not left holding an earlier object.
  if (index >= m_objects.size()) {
    *out = nullptr;
    return false;
  }
  *out = m_objects[index];
  return true;
}

// Succeeds even when the owner is null.
bool ProcedureObjCollection::GetOwner(Ref<IUnknown>* out) {
  *out = m_owner;
  return true;
}

bool CreateProcedureObjCollection(IUnknown* owner, Ref<ProcedureObjCollection>* out) {
  return CreateObject<RCObject2<ProcedureObjCollection>>(NullStruct{}, out, owner);
}
