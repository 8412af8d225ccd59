#pragma once
// The terminal selector trait of routing modules: installed as the output
// trait of a routing output, it gives that output the address of whatever
// feeds the selected input of its group, so downstream modules read the
// selected source's signal word directly and no DSP block is needed.

#include <cstdint>

#include "dspbuild/terminal_interfaces.h"

struct IOutputGroupSelector : IUnknown {
  // An index outside the group selects none. A change re-solves the inputs
  // the routing output feeds.
  virtual bool Select(int32_t index) = 0;
};

// Makes the trait over group (its inputs in order, the first selected) and
// hands out both faces of the one object. Every input of the group gets the
// trait's per-input face as a trait. The caller installs the trait with
// IOutputTerminal::SetTrait and keeps the selector.
bool CreateTerminalSelectorTrait(IEnumInputTerminal* group, Ref<IOutputTerminalTrait>* trait,
                                 Ref<IOutputGroupSelector>* selector);
