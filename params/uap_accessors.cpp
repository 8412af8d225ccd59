/*
 * Gives one-call access to the parameters in the slots of a processing parameter set, or to a
 * parameter held directly, as their analog, on/off, list or custom typed face, and lets callers
 * read, write or render their values. Each slot accessor fetches the parameter through GetUap and
 * then narrows it with GetUapTypedFace. A null set, an empty slot or a parameter of another kind
 * ends the call with false. The value getters write to out only after that lookup succeeds. Inert
 * analog, list and on/off placeholders are built once in function-local static storage, and every
 * caller shares them.
 */
#include "params/uap_accessors.h"

#include <new>

#include "control/action.h"

namespace {

// The shared answers of the three placeholders; Face is the typed face.
template <class Face, int32_t Kind>
class DummyUap : public RCObjectRootEx<RCObjectSingleThreadModel>, public Face {
 public:
  int32_t GetKind() override { return Kind; }
  // Answers S_OK only for its own Kind and hands out the Face base, so the caller gets the typed
  // interface; a null out just tests the kind. Any other kind gives E_FAIL and leaves out
  // untouched.
  HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) override {
    if (kind != Kind) return E_FAIL;
    if (out) *out = static_cast<Face*>(this);
    return S_OK;
  }
  // The text and target are ignored, so any string gets whatever CreateActionDummy answers.
  bool CreateAction(const char*, IUserAccessibleParameter*, Ref<IAction>* out) override {
    return CreateActionDummy(out);
  }
  // Registrations are refused and nothing is stored, so a listener's count never rises because of
  // a placeholder.
  bool AdviseChange(IChangeNotification*, int32_t, bool) override { return false; }
  bool AdviseFeedback(IFeedbackToAction*, bool) override { return false; }
  bool FireFeedback(int32_t) override { return false; }
  bool SetFeedbackMessage(int32_t, IMessageFormatter*) override { return false; }
  bool WriteText(bool, IRenderingScheme*) override { return false; }
  bool SetNameAndParser(IName2*, ICustomParamParser*) override { return false; }
  bool Execute(int32_t) override { return false; }
  void NotifyChanged(int32_t) override {}
  bool IsSelector() override { return false; }
  bool GetSerialEntry(Ref<IUpdateListEntry2>*) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }
  // Clone fails, so a placeholder is never copied and callers keep sharing one object per kind.
  bool Clone(Ref<Face>*) override { return false; }
};

// Reads give 0, step 0 and "not off"; SetValue discards its input, so a later GetValue still
// returns 0.
class DummyUapAnalog : public DummyUap<IUAP_Analog, kUapKindAnalog> {
 public:
  uint16_t GetStep() override { return 0; }
  void SetValue(float, IAnalogConv*, int32_t, bool) override {}
  float GetValue(int32_t) override { return 0.0f; }
  bool ParseValue(const char*, float*) override { return false; }
  bool ApplyDelta(IPUIValue*, bool) override { return false; }
  bool StepBySign(IPUIValue*, float, bool) override { return false; }
  bool IsOff(bool) override { return false; }
  bool SetConverter(IAnalogConv*) override { return false; }
};

// The index reads 0 whatever SetIndex or StepIndex were given.
class DummyUapList : public DummyUap<IUAP_List, kUapKindList> {
 public:
  void SetIndex(uint16_t, int32_t, bool) override {}
  void StepIndex(int32_t, int32_t, bool) override {}
  uint16_t GetIndex(int32_t) override { return 0; }
  bool ParseValue(const char*, uint16_t*) override { return false; }
};

// Always reads false, so a held on/off placeholder behaves as off.
class DummyUapOnOff : public DummyUap<IUAP_OnOff, kUapKindOnOff> {
 public:
  void SetValue(bool, int32_t, bool) override {}
  bool GetValue(int32_t) override { return false; }
  bool ParseValue(const char*, int32_t*) override { return false; }
  bool QueryChangeListeners(bool, Ref<IUnknown>*) override { return false; }
};

// Made on first use in storage that is never destroyed: holders released
// late at program exit still count against a live object.
template <class T>
T* Placeholder() {
  using Object = RCObject2WithoutDeleting<T>;
  // A raw, suitably aligned buffer with static duration. No destructor is registered for it, so
  // the object placed here stays valid when Release calls arrive after other statics are gone.
  alignas(Object) static unsigned char storage[sizeof(Object)];
  // The initializer of a function-local static runs only once, so the placement-new happens on the
  // first call for each T. Later calls return the same pointer, which is why two GetDummyUapAnalog
  // calls give equal objects.
  static Object* const object = new (storage) Object();
  return object;
}

// Shared path of the slot accessors. A null set, a failed GetUap, or a slot holding null gives
// false; otherwise GetUapTypedFace does the kind check and narrowing, and its answer is returned.
template <class I>
bool UapInSlot(IProcessingParameterSet* set, int32_t index, Ref<I>* out) {
  if (!set) return false;
  Ref<IUserAccessibleParameter> uap;
  if (!set->GetUap(index, &uap) || !uap) return false;
  return GetUapTypedFace(uap.get(), out);
}

// The same narrowing for a parameter held directly; a null uap short-circuits before
// GetUapTypedFace is called.
template <class I>
bool TypedOf(IUserAccessibleParameter* uap, Ref<I>* out) {
  return uap && GetUapTypedFace(uap, out);
}

}  // namespace

// A null out still builds the shared object on the first call; the answer is true even then.
bool GetDummyUapAnalog(Ref<IUAP_Analog>* out) {
  if (out) *out = Placeholder<DummyUapAnalog>();
  return true;
}

bool GetDummyUapList(Ref<IUAP_List>* out) {
  if (out) *out = Placeholder<DummyUapList>();
  return true;
}

bool GetDummyUapOnOff(Ref<IUAP_OnOff>* out) {
  if (out) *out = Placeholder<DummyUapOnOff>();
  return true;
}

bool GetUapAnalog(IProcessingParameterSet* set, int32_t index, Ref<IUAP_Analog>* out) {
  return UapInSlot(set, index, out);
}

bool GetUapOnOff(IProcessingParameterSet* set, int32_t index, Ref<IUAP_OnOff>* out) {
  return UapInSlot(set, index, out);
}

bool GetUapList(IProcessingParameterSet* set, int32_t index, Ref<IUAP_List>* out) {
  return UapInSlot(set, index, out);
}

bool GetUapCustom(IProcessingParameterSet* set, int32_t index, Ref<IUAP_Custom>* out) {
  return UapInSlot(set, index, out);
}

// which is passed straight to GetValue: UAP_Analog answers 0 with the committed value, 1 with the
// pending one, 2 with the value as last given, and 0.0 for anything else.
bool GetUapAnalogValue(IProcessingParameterSet* set, int32_t index, float* out, int32_t which) {
  Ref<IUAP_Analog> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  if (out) *out = uap->GetValue(which);
  return true;
}

bool GetUapOnOffValue(IProcessingParameterSet* set, int32_t index, bool* out, int32_t which) {
  Ref<IUAP_OnOff> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  if (out) *out = uap->GetValue(which);
  return true;
}

bool GetUapListValue(IProcessingParameterSet* set, int32_t index, uint16_t* out, int32_t which) {
  Ref<IUAP_List> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  if (out) *out = uap->GetIndex(which);
  return true;
}

// Unlike the typed getters, the parameter copies its own value into out, with size bytes
// available. A null out skips the copy but still answers true when the slot holds a custom
// parameter.
bool GetUapCustomValue(IProcessingParameterSet* set, int32_t index, void* out, int32_t size) {
  Ref<IUAP_Custom> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  if (out) uap->GetValue(size, out);
  return true;
}

// With pending true, only the pending reading moves. After committing -12 and then setting -3 as
// pending, which 0 reads -12 and which 1 reads -3.
bool SetUapAnalogValue(IProcessingParameterSet* set, int32_t index, float value, int32_t source,
                       bool pending) {
  Ref<IUAP_Analog> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  uap->SetValue(value, nullptr, source, pending);
  return true;
}

bool SetUapOnOffValue(IProcessingParameterSet* set, int32_t index, bool value, int32_t source,
                      bool pending) {
  Ref<IUAP_OnOff> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  uap->SetValue(value, source, pending);
  return true;
}

bool SetUapListValue(IProcessingParameterSet* set, int32_t index, uint16_t value, int32_t source,
                     bool pending) {
  Ref<IUAP_List> uap;
  if (!UapInSlot(set, index, &uap)) return false;
  uap->SetIndex(value, source, pending);
  return true;
}

// Skips the typed narrowing because WriteText belongs to every kind. Its answer passes straight
// through, so a filled slot can still give false, as it does for an unnamed parameter.
bool WriteUapText(IProcessingParameterSet* set, int32_t index, bool valueOnly,
                  IRenderingScheme* buffer) {
  if (!set) return false;
  Ref<IUserAccessibleParameter> uap;
  if (!set->GetUap(index, &uap) || !uap) return false;
  return uap->WriteText(valueOnly, buffer);
}

// The direct setters narrow with TypedOf; a parameter of another kind gives false and is not
// touched.
bool SetUapAnalog(IUserAccessibleParameter* uap, float value, int32_t source, bool pending) {
  Ref<IUAP_Analog> typed;
  if (!TypedOf(uap, &typed)) return false;
  typed->SetValue(value, nullptr, source, pending);
  return true;
}

bool SetUapOnOff(IUserAccessibleParameter* uap, bool value, int32_t source, bool pending) {
  Ref<IUAP_OnOff> typed;
  if (!TypedOf(uap, &typed)) return false;
  typed->SetValue(value, source, pending);
  return true;
}

bool SetUapList(IUserAccessibleParameter* uap, uint16_t value, int32_t source, bool pending) {
  Ref<IUAP_List> typed;
  if (!TypedOf(uap, &typed)) return false;
  typed->SetIndex(value, source, pending);
  return true;
}

// On false, *out keeps what the caller put there. For example, asking a list index from an analog
// parameter leaves an earlier 7 in place.
bool QueryUapAnalogValue(IUserAccessibleParameter* uap, float* out, int32_t which) {
  Ref<IUAP_Analog> typed;
  if (!TypedOf(uap, &typed)) return false;
  if (out) *out = typed->GetValue(which);
  return true;
}

bool QueryUapOnOffValue(IUserAccessibleParameter* uap, bool* out, int32_t which) {
  Ref<IUAP_OnOff> typed;
  if (!TypedOf(uap, &typed)) return false;
  if (out) *out = typed->GetValue(which);
  return true;
}

bool QueryUapListValue(IUserAccessibleParameter* uap, uint16_t* out, int32_t which) {
  Ref<IUAP_List> typed;
  if (!TypedOf(uap, &typed)) return false;
  if (out) *out = typed->GetIndex(which);
  return true;
}
