#pragma once
// Walks a terminal enumerator from its start. Terminal lists share their
// position between holders, so every walk resets first.

#include "config/enumerator.h"

// Calls visit(I*) for each element until it answers false; the answer is
// false when visit stopped the walk.
template <class I, class F>
bool ForEachTerminal(IEnumXXX<I>* terminals, F&& visit) {
  if (terminals->Reset() != S_OK) return false;
  for (;;) {
    Ref<I> item;
    uint32_t fetched = 0;
    if (terminals->Next(1, &item, &fetched) != S_OK || fetched == 0 || !item) return true;
    if (!visit(item.get())) return false;
  }
}
