/*
 * Implements actions bound to one user-accessible parameter, plus their creators. BindParameter
 * registers the action as the parameter's feedback listener. Feedback then comes back through
 * OnFeedbackValue and OnFeedbackMessage and goes on to the action's sinks. Execute and
 * QueryListenerObject are forwarded to the bound parameter. FinalRelease unregisters the action,
 * which ends the two-way hold. The by-index creators look up a typed parameter in a set before
 * creating.
 */
#include "control/action_uap.h"

#include <new>

#include "params/uap_accessors.h"

// A null parameter or a refused AdviseFeedback leaves bound_ empty and answers false, so
// CreateBoundAction fails and drops the unbound action.
bool ActionUAP::BindParameter(IUserAccessibleParameter* parameter) {
  if (!parameter) return false;
  if (!parameter->AdviseFeedback(static_cast<IFeedbackToAction*>(this), true)) return false;
  bound_ = parameter;
  return true;
}

// Answers false while nothing is bound, including after FinalRelease; otherwise it gives the
// parameter's answer.
bool ActionUAP::Execute(int32_t flags) { return bound_ && bound_->Execute(flags); }

bool ActionUAP::QueryListenerObject(Ref<IUnknown>* out) {
  return bound_ && bound_->QueryListenerObject(out);
}

bool ActionUAP::OnFeedbackValue(IFeedbackValue* value) {
  PassFeedbackValue(value);
  return true;
}

bool ActionUAP::OnFeedbackMessage(IFeedbackMessage* message) {
  PassFeedbackMessage(message);
  return true;
}

// Emptying bound_ first makes Execute and QueryListenerObject answer false from here on. The local
// Ref keeps the parameter alive through AdviseFeedback, even when this action held its last
// reference.
void ActionUAP::FinalRelease(IAction* face) {
  Ref<IUserAccessibleParameter> bound = std::move(bound_);
  if (bound) bound->AdviseFeedback(static_cast<IFeedbackToAction*>(this), false);
  Action::FinalRelease(face);
}

bool ActionSet::QueryChangeListeners(Ref<IUnknown>* out) {
  return target_ && target_->QueryChangeListeners(value_ != 0, out);
}

// Only a value whose raw value equals the item goes on. With item 3, raw 3 reaches the sinks and
// raw 2 stops here.
bool ActionListSet::OnFeedbackValue(IFeedbackValue* value) {
  if (value && value->GetRawValue() == static_cast<int32_t>(item_)) PassFeedbackValue(value);
  return true;
}

bool CreateActionAbs(IUAP_Analog* parameter, float value, Ref<IAction>* out) {
  return CreateBoundAction<ActionAbs>(parameter, out, value);
}

bool CreateActionSet(IUAP_OnOff* parameter, bool value, Ref<IAction>* out) {
  return CreateBoundAction<ActionSet>(parameter, out, value);
}

bool CreateActionListSet(IUAP_List* parameter, uint16_t item, Ref<IAction>* out) {
  return CreateBoundAction<ActionListSet>(parameter, out, item);
}

bool CreateActionUlongForCustomUAP(uint32_t value, IUAP_Custom* parameter, Ref<IAction>* out) {
  return CreateBoundAction<ActionUlongForCustomUAP>(parameter, out, value);
}

// Copying the text before creating the action turns a failed allocation into false instead of an
// exception.
bool CreateActionStringForCustomUAP(const char* text, IUAP_Custom* parameter, Ref<IAction>* out) {
  if (!text) return false;
  std::string copy;
  try {
    copy = text;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return CreateBoundAction<ActionStringForCustomUAP>(parameter, out, std::move(copy));
}

// CreateActionAbs runs only when GetUapAnalog fills parameter. The tests expect false for a null
// set, an empty slot, an index past the slots, and a slot of another kind.
bool CreateActionAbsByIndex(IProcessingParameterSet* set, int32_t index, float value,
                            Ref<IAction>* out) {
  Ref<IUAP_Analog> parameter;
  return GetUapAnalog(set, index, &parameter) && CreateActionAbs(parameter.get(), value, out);
}

bool CreateActionSetByIndex(IProcessingParameterSet* set, int32_t index, bool value,
                            Ref<IAction>* out) {
  Ref<IUAP_OnOff> parameter;
  return GetUapOnOff(set, index, &parameter) && CreateActionSet(parameter.get(), value, out);
}

bool CreateActionListSetByIndex(IProcessingParameterSet* set, int32_t index, uint16_t item,
                                Ref<IAction>* out) {
  Ref<IUAP_List> parameter;
  return GetUapList(set, index, &parameter) && CreateActionListSet(parameter.get(), item, out);
}

// Made without CreateBoundAction, so the bridge never registers for its parameter's feedback.
bool CreateActionListUAPBridge(IUAP_List* parameter, Ref<IAction>* out) {
  if (!parameter) return false;
  return CreateObject<RCObject2Ex<ActionListUAPBridge>>(NullStruct{}, out, parameter);
}

bool CreateActionCustomUAPBridge(IUAP_Custom* parameter, int32_t value, Ref<IAction>* out) {
  if (!parameter) return false;
  return CreateObject<RCObject2Ex<ActionCustomUAPBridge>>(NullStruct{}, out, parameter, value);
}
