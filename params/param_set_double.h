/*
 * A test double for a processing parameter set. The test fills the public slots vector directly
 * and GetUap reads from it. The other interface calls do nothing or answer fixed values.
 * MakeSlotSet creates the object through CreateObject and appends the given parameters in order.
 */
#pragma once
// A processing parameter set for tests: numbered slots holding whatever
// parameters the test puts there (null slots allowed).

#include <vector>

#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

namespace param_set_test {

class SlotSetBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                    public IProcessingParameterSet {
 public:
  virtual ~SlotSetBody() = default;

  // A slot outside the vector answers false with *out cleared. A null slot inside it also answers
  // false, but hands out the null.
  bool GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) override {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) {
      if (out) *out = nullptr;
      return false;
    }
    if (out) *out = slots[static_cast<std::size_t>(slot)];
    return static_cast<bool>(slots[static_cast<std::size_t>(slot)]);
  }
  // Enumeration is not supported, and AdviseChange answers true without keeping the writer.
  bool EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>*) override { return false; }
  bool AdviseChange(IParamWriter*, bool) override { return true; }
  void QueueUpdate() override {}
  void SetFeedbackMessageAll(int32_t, IMessageFormatter*) override {}
  void SetCompanion(IMessageFormatter*) override {}
  void NotifyAllChanged() override {}

  std::vector<Ref<IUserAccessibleParameter>> slots;
};
using SlotSet = RCObject2<SlotSetBody>;

inline Ref<SlotSet> MakeSlotSet(std::vector<IUserAccessibleParameter*> parameters) {
  Ref<IProcessingParameterSet> made;
  CreateObject<SlotSet>(NullStruct{}, &made);
  // The cast holds because made was created as a SlotSet just above.
  auto* set = static_cast<SlotSet*>(made.get());
  // Each pointer becomes one slot in the order given, so a null pointer gives an empty slot.
  for (IUserAccessibleParameter* p : parameters) set->slots.emplace_back(p);
  return Ref<SlotSet>(set);
}

}  // namespace param_set_test
