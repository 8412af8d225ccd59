#pragma once
// Actions bound to one user-accessible parameter. Binding registers the
// action as a feedback listener of the parameter, so the parameter holds the
// action and the action the parameter; when the last reference to the
// action's IAction face goes, the action unregisters and lets the parameter
// go, which ends the cycle. Feedback references (the IFeedbackToAction face
// the parameter holds) do not keep that face alive.

#include <cstdint>
#include <string>
#include <utility>

#include "control/action.h"
#include "params/user_accessible_parameter.h"

struct IProcessingParameterSet;

class ActionUAP : public Action, public InterfaceImpl<IFeedbackToAction> {
 public:
  // Registers with the parameter for feedback; false (and nothing kept) when
  // the parameter refuses.
  bool BindParameter(IUserAccessibleParameter* parameter);

  bool Execute(int32_t flags) override;
  bool QueryListenerObject(Ref<IUnknown>* out) override;

  // Feedback goes on to every sink, in attach order.
  bool OnFeedbackValue(IFeedbackValue* value) override;
  bool OnFeedbackMessage(IFeedbackMessage* message) override;

  void FinalRelease(IAction* face) override;

  IUserAccessibleParameter* GetBoundParameter() const { return bound_.get(); }

 protected:
  ActionUAP() = default;
  ~ActionUAP() override = default;

 private:
  Ref<IUserAccessibleParameter> bound_;
};

// A parameter-bound action with a typed target (the bound parameter's face
// of its kind). The target goes first on final release.
template <class Target>
class ActionUAPWithTarget : public ActionUAP {
 public:
  Target* GetTarget() const { return target_.get(); }

  void FinalRelease(IAction* face) override {
    target_.Reset();
    ActionUAP::FinalRelease(face);
  }

 protected:
  explicit ActionUAPWithTarget(Target* target) : target_(target) {}

  // The target's own answer; false once the target is gone.
  bool TargetIsSelector() { return target_ && target_->IsSelector(); }

  Ref<Target> target_;
};

// Sets an analog parameter to an absolute value. Feedback values stop here.
class ActionAbs : public ActionUAPWithTarget<IUAP_Analog> {
 public:
  ActionAbs(IUAP_Analog* target, float value) : ActionUAPWithTarget(target), value_(value) {}

  bool IsSelector() override { return TargetIsSelector(); }
  bool OnFeedbackValue(IFeedbackValue*) override { return true; }

  float GetValue() const { return value_; }

 private:
  float value_;
};

// Sets a switch; offers the merge key its parameter's writers give for the
// value. Feedback values stop here.
class ActionSet : public ActionUAPWithTarget<IUAP_OnOff> {
 public:
  ActionSet(IUAP_OnOff* target, bool value) : ActionUAPWithTarget(target), value_(value) {}

  bool QueryChangeListeners(Ref<IUnknown>* out) override;
  bool OnFeedbackValue(IFeedbackValue*) override { return true; }

  bool GetValue() const { return value_ != 0; }

 private:
  uint8_t value_;
};

// Selects a list item; passes on only the feedback of its own item.
class ActionListSet : public ActionUAPWithTarget<IUAP_List> {
 public:
  ActionListSet(IUAP_List* target, uint16_t item) : ActionUAPWithTarget(target), item_(item) {}

  bool IsSelector() override { return TargetIsSelector(); }
  bool OnFeedbackValue(IFeedbackValue* value) override;

  uint16_t GetItem() const { return item_; }

 private:
  uint16_t item_;
};

// Sets a custom parameter to a 32-bit word (packed switches, an address).
class ActionUlongForCustomUAP : public ActionUAPWithTarget<IUAP_Custom> {
 public:
  ActionUlongForCustomUAP(IUAP_Custom* target, uint32_t value)
      : ActionUAPWithTarget(target), value_(value) {}

  uint32_t GetValue() const { return value_; }

 private:
  uint32_t value_;
};

// Sets a custom text parameter; keeps its own copy of the text.
class ActionStringForCustomUAP : public ActionUAPWithTarget<IUAP_Custom> {
 public:
  ActionStringForCustomUAP(IUAP_Custom* target, std::string value)
      : ActionUAPWithTarget(target), value_(std::move(value)) {}

  const std::string& GetValue() const { return value_; }

 private:
  std::string value_;
};

// Bridges hold a parameter without binding to it: no feedback passes.
class ActionListUAPBridge : public Action {
 public:
  explicit ActionListUAPBridge(IUAP_List* parameter) : parameter_(parameter) {}
  IUAP_List* GetParameter() const { return parameter_.get(); }

 private:
  Ref<IUAP_List> parameter_;
};

class ActionCustomUAPBridge : public Action {
 public:
  ActionCustomUAPBridge(IUAP_Custom* parameter, int32_t value)
      : parameter_(parameter), value_(value) {}
  IUAP_Custom* GetParameter() const { return parameter_.get(); }
  int32_t GetValue() const { return value_; }

 private:
  Ref<IUAP_Custom> parameter_;
  int32_t value_;
};

// Creators: true and a new reference, bound to the parameter, or false with
// *out untouched (no parameter, no memory, binding refused).
bool CreateActionAbs(IUAP_Analog* parameter, float value, Ref<IAction>* out);
bool CreateActionSet(IUAP_OnOff* parameter, bool value, Ref<IAction>* out);
bool CreateActionListSet(IUAP_List* parameter, uint16_t item, Ref<IAction>* out);
bool CreateActionUlongForCustomUAP(uint32_t value, IUAP_Custom* parameter, Ref<IAction>* out);
bool CreateActionStringForCustomUAP(const char* text, IUAP_Custom* parameter, Ref<IAction>* out);
// The set's parameter at index, which must be of the action's kind.
bool CreateActionAbsByIndex(IProcessingParameterSet* set, int32_t index, float value,
                            Ref<IAction>* out);
bool CreateActionSetByIndex(IProcessingParameterSet* set, int32_t index, bool value,
                            Ref<IAction>* out);
bool CreateActionListSetByIndex(IProcessingParameterSet* set, int32_t index, uint16_t item,
                                Ref<IAction>* out);
bool CreateActionListUAPBridge(IUAP_List* parameter, Ref<IAction>* out);
bool CreateActionCustomUAPBridge(IUAP_Custom* parameter, int32_t value, Ref<IAction>* out);

// Makes an action of class A (deriving ActionUAP) over parameter and binds
// it; the parameter model's own actions are made this way too.
template <class A, class P, class... Args>
bool CreateBoundAction(P* parameter, Ref<IAction>* out, Args&&... args) {
  if (!parameter) return false;
  Ref<IAction> made;
  if (!CreateObject<RCObject2Ex<A>>(NullStruct{}, &made, parameter, std::forward<Args>(args)...)) {
    return false;
  }
  if (!static_cast<A*>(made.get())->BindParameter(parameter)) return false;
  if (out) *out = std::move(made);
  return true;
}
