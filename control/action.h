#pragma once
// The base of every action: the list of feedback sinks and the default
// answers. The calculator builds the control model but never plays it, so
// performing an action succeeds without changing anything.
//
// References taken through the IAction face decide the action's life: when
// the last of them goes, FinalRelease runs while the object still exists, so
// derived classes can drop what refers back to them (their parameter, their
// member actions) and break the cycle.

#include <cstdint>
#include <vector>

#include "control/action_interfaces.h"

class Action : public RCObjectRootEx<RCObjectSingleThreadModel>,
               public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IAction> {
 public:
  bool AttachFeedbackSink(IFeedbackToEventSource* sink, bool attach) override;
  bool Perform(IPUIValue*, int32_t) override { return true; }
  bool IsSelector() override { return false; }
  bool QueryChangeListeners(Ref<IUnknown>*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }

 protected:
  Action() = default;
  ~Action() override = default;

  // Hand the feedback to every sink in attach order; the sinks' answers are
  // not used. A sink may detach itself meanwhile: the walk runs over the
  // list as it stood when the feedback arrived.
  void PassFeedbackValue(IFeedbackValue* value);
  void PassFeedbackMessage(IFeedbackMessage* message);

 private:
  std::vector<Ref<IFeedbackToEventSource>> sinks_;
};

// An action that accepts everything and does nothing; placeholder parameters
// hand it out. Sinks are accepted and not kept.
bool CreateActionDummy(Ref<IAction>* out);
