#pragma once
// A connection carries one CONNECTION statement's terminals from the reader
// to the joining step; the joins themselves live in the terminals.

#include <span>

#include "build/terminal_interfaces.h"

struct IConnection : IUnknown {
  virtual bool GetOutputTerminal(Ref<IOutputTerminal>* out) = 0;
  // The inputs in statement order, valid while the caller holds the connection.
  virtual std::span<const Ref<IInputTerminal>> GetInputRange() = 0;
};

// terminals: the terminals the statement named, in order (ITerminal faces).
bool CreateConnection(const char* name, std::span<ITerminal* const> terminals, Ref<IConnection>* out);
