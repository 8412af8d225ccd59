#pragma once
// The parameter model's own actions, and the action texts through which a
// parameter makes the action that sets it (IUserAccessibleParameter::
// CreateAction):
//   analog   "-12.5" absolute; "3 (DELTA)", "3 [D]" a step of 3; "3 (ABS)"
//            absolute; no text: an action that follows the control
//   on/off   "ON"/"1" on, "OFF"/"0" off, "TOGGLE"/"2" or no text: toggle
//   list     an item as the parameter's parser reads it; no text: follows
//            the control
//   packed   eight hexadecimal digits, the first the most significant
//   address  "a.b.c.d"
//   text     a quoted string
// The text is read with the parser of the parameter asked, also when the
// action is made for another target of the same kind.

#include <cstdint>

#include "control/action_uap.h"

// The text that asks an analog parameter for its action without one of its
// own (the gain sets answer listener-object queries with it): a sentinel
// address, never read.
inline const char* const kActionTextWithoutAction = reinterpret_cast<const char*>(intptr_t{-1});

// Follows the control: performs with the control's value.
class ActionAnalog : public ActionUAPWithTarget<IUAP_Analog> {
 public:
  explicit ActionAnalog(IUAP_Analog* target) : ActionUAPWithTarget(target) {}
  bool IsSelector() override { return TargetIsSelector(); }
};

class ActionAnalog_WithoutAction : public ActionAnalog {
 public:
  using ActionAnalog::ActionAnalog;
};

// Steps by a delta; feedback values stop here.
class ActionDelta : public ActionUAPWithTarget<IUAP_Analog> {
 public:
  ActionDelta(IUAP_Analog* target, float delta) : ActionUAPWithTarget(target), delta_(delta) {}
  bool IsSelector() override { return TargetIsSelector(); }
  bool OnFeedbackValue(IFeedbackValue*) override { return true; }

  float GetDelta() const { return delta_; }

 private:
  float delta_;
};

class ActionToggle : public ActionUAPWithTarget<IUAP_OnOff> {
 public:
  explicit ActionToggle(IUAP_OnOff* target) : ActionUAPWithTarget(target) {}
};

class ActionList : public ActionUAPWithTarget<IUAP_List> {
 public:
  explicit ActionList(IUAP_List* target) : ActionUAPWithTarget(target) {}
  bool IsSelector() override { return TargetIsSelector(); }
};

bool CreateActionAnalog(IUAP_Analog* target, Ref<IAction>* out);
bool CreateActionAnalogWithoutAction(IUAP_Analog* target, Ref<IAction>* out);
bool CreateActionDelta(IUAP_Analog* target, float delta, Ref<IAction>* out);
bool CreateActionToggle(IUAP_OnOff* target, Ref<IAction>* out);
bool CreateActionList(IUAP_List* target, Ref<IAction>* out);

// The CreateAction of each kind: self is the parameter asked (its parser
// reads the text), target the parameter the action is for (self when null;
// of self's kind, else false).
bool CreateAnalogParamAction(IUAP_Analog* self, const char* text,
                             IUserAccessibleParameter* target, Ref<IAction>* out);
bool CreateOnOffParamAction(IUAP_OnOff* self, const char* text, IUserAccessibleParameter* target,
                            Ref<IAction>* out);
bool CreateListParamAction(IUAP_List* self, const char* text, IUserAccessibleParameter* target,
                           Ref<IAction>* out);
bool CreatePackedOnOffParamAction(IUAP_Custom* self, const char* text,
                                  IUserAccessibleParameter* target, Ref<IAction>* out);
bool CreateIpAddressParamAction(IUAP_Custom* self, const char* text,
                                IUserAccessibleParameter* target, Ref<IAction>* out);
bool CreateStringParamAction(IUAP_Custom* self, const char* text,
                             IUserAccessibleParameter* target, Ref<IAction>* out);
