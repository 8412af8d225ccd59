#pragma once
// A connection carries one CONNECTION statement's terminals from the reader
// to the joining step; the joins themselves live in the terminals.

#include <span>

#include "dspbuild/terminal_interfaces.h"

struct IConnection : IUnknown {
  virtual bool GetOutputTerminal(Ref<IOutputTerminal>* out) = 0;
  // The inputs in statement order, valid while the caller holds the connection
  // and does not change it.
  virtual std::span<const Ref<IInputTerminal>> GetInputRange() = 0;
  // Takes the first input equal to old out of the list and appends inputs at
  // its end. Only the list changes; nothing is joined or unjoined.
  virtual bool ReplaceInput(IInputTerminal* old, std::span<IInputTerminal* const> inputs) = 0;
};

// terminals: the terminals the statement named, in order (ITerminal faces of
// terminals that answer QueryInterface). At most one may be an output.
bool CreateConnection(const char* name, std::span<ITerminal* const> terminals, Ref<IConnection>* out);
