#pragma once
// Lists of counted references that sources, groups and link-table nodes walk
// while calling out. The callee may change the list it was reached through
// (connect another action, release the walker's last holder), so every walk
// runs over a copy taken when it started.

#include <new>
#include <utility>
#include <vector>

#include "framework/ref.h"

template <class I>
using RefList = std::vector<Ref<I>>;

// Calls fn on every entry in order; true when any call answered true. Every
// entry is called whatever the earlier ones answered.
template <class I, class Fn>
bool AnyOfCopy(const RefList<I>& list, Fn fn) {
  const RefList<I> copy = list;
  bool any = false;
  for (const Ref<I>& entry : copy) {
    if (fn(entry.get())) any = true;
  }
  return any;
}

// Appends a new reference; false (and the list as it was) when it cannot
// grow.
template <class I>
bool Append(RefList<I>* list, I* entry) {
  try {
    list->emplace_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Empties the list; the entries are released after it is empty, so that a
// release reaching back into the owner finds a consistent list.
template <class I>
void ReleaseAll(RefList<I>* list) {
  RefList<I> gone = std::move(*list);
  list->clear();
}
