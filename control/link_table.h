#pragma once
// Link tables (see ILinkTable): executing a node's event source executes the
// node's linked actions, and their feedback goes back to the source. A table
// enables its nodes' sources with a token of its own; a source that hears of
// another owner's token switches its node off, so one source follows one
// table at a time.

#include <cstdint>

#include "control/action_interfaces.h"
#include "control/qex_event.h"

struct ILinkTableNode : IUnknown {
  // Connects the node to the source as one of its actions; the source's
  // answer.
  virtual bool ConnectTo(IQexEventSource* source) = 0;
  virtual bool AddLinkedAction(IAction* action) = 0;
  // Switches the node and, with the table's token, its source; false when
  // the node has no source yet (the state is kept all the same).
  virtual bool SetEnabled(bool enabled) = 0;

 protected:
  ~ILinkTableNode() = default;
};

// A table without nodes; its token is unique among the tables of the run
// and never 0.
bool CreateLinkTable(bool initialState, Ref<ILinkTable>* out);
// A disabled node without source or linked actions that switches its source
// with the owner table's token.
bool CreateLinkTableNode(int32_t ownerToken, Ref<ILinkTableNode>* out);
