#pragma once
// The actions an event source or a link-table node drives. Each action
// holds the owner's feedback face as its sink while the owner holds the
// action, so the owner lets the list go when its own holders let it go.

#include <cstdint>

#include "control/action_interfaces.h"
#include "control/ref_list.h"

class ConnectedActions {
 public:
  // Appends the action (duplicates allowed) and attaches the sink to it.
  bool Connect(IAction* action, IFeedbackToEventSource* sink) {
    if (!action || !Append(&actions_, action)) return false;
    action->AttachFeedbackSink(sink, true);
    return true;
  }

  // Each walk calls every action in order and is true when any answered
  // true.
  bool PerformAll(IPUIValue* value, int32_t flags) const {
    return AnyOfCopy(actions_, [&](IAction* action) { return action->Perform(value, flags); });
  }
  bool ExecuteAll(int32_t flags) const {
    return AnyOfCopy(actions_, [&](IAction* action) { return action->Execute(flags); });
  }
  bool UpdateAll(int32_t token) const {
    return AnyOfCopy(actions_, [&](IAction* action) { return action->Update(token); });
  }

  bool Empty() const { return actions_.empty(); }
  void ReleaseAll() { ::ReleaseAll(&actions_); }

 private:
  RefList<IAction> actions_;
};
