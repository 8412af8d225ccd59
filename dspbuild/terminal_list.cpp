/*
 * Implements the shared-body terminal lists. Each list object keeps its own position and a counted
 * reference to a TerminalListHolder, which stores the terminals in a vector and chains the list
 * objects open on it. Opening takes a waiting list object from the body's free chain or makes a
 * new one, resets it and counts it as open. The last release of a list object's faces closes it
 * back onto the free chain. Add and Remove succeed only while exactly one list is open; when none
 * is, the free chain is dropped and the body's block goes back to its family's pool.
 */
#include "dspbuild/terminal_list.h"

#include <algorithm>
#include <new>

#include "config/block_pool.h"

namespace {

template <class I>
using ListObject = RCObject2Ex<TerminalList<I>, NullStruct>;
template <class I>
using BodyObject = RCObject2<TerminalListHolder<I>, NullStruct>;

// One pool per family, ready before any static constructor can make a list.
template <class I>
constinit BlockPool<sizeof(BodyObject<I>)> g_bodyPool;

// Makes a body and opens its first list; the local body reference goes at return, leaving the list
// object's body_ as the owner, and a failed open lets the body go.
template <class I>
bool CreateTerminalList(Ref<ITerminalListBuilder<I>>* out) {
  Ref<ITerminalListHolder<I>> body;
  if (!CreateObject<BodyObject<I>>(NullStruct{}, &body)) return false;
  return body->OpenList(out);
}

}  // namespace

// --- list object --------------------------------------------------------------

template <class I>
TerminalList<I>::TerminalList(ITerminalListHolder<I>* body) : body_(body) {}

template <class I>
TerminalList<I>::~TerminalList() = default;

// Fetch answers S_FALSE only when the position is at or past the end, so count 0 inside the list
// still answers S_OK with nothing fetched; the position moves by the fetched number even without
// an array, and any other answer reports zero fetched.
template <class I>
HRESULT TerminalList<I>::Next(uint32_t count, Ref<I>* array, uint32_t* fetched) {
  uint32_t n = 0;
  HRESULT hr = body_->Fetch(position_, count, array, &n);
  if (hr == S_OK) {
    position_ += n;
  } else {
    n = 0;
  }
  if (fetched) *fetched = n;
  return hr;
}

template <class I>
HRESULT TerminalList<I>::Reset() {
  position_ = 0;
  return S_OK;
}

template <class I>
HRESULT TerminalList<I>::Skip(uint32_t n) {
  // Summed in 64 bits so a huge n cannot wrap: position 2 plus 0xFFFFFFFF gives 0x100000001,
  // capped to a count of 3, where 32 bits would give 1.
  uint64_t target = static_cast<uint64_t>(position_) + n;
  position_ = static_cast<uint32_t>(std::min<uint64_t>(target, body_->GetCount()));
  return S_OK;
}

// The clone is another list object on the same body, opened at position 0 whatever this list's
// position; while it lives the body's open count is at least two, so neither list can change.
template <class I>
HRESULT TerminalList<I>::Clone(Ref<IEnumXXX<I>>* out) {
  Ref<ITerminalListBuilder<I>> clone;
  Ref<IEnumXXX<I>> face;
  if (!body_->OpenList(&clone) || !clone->GetEnum(&face)) return E_FAIL;
  if (out) *out = std::move(face);
  return S_OK;
}

template <class I>
bool TerminalList<I>::GetEnum(Ref<IEnumXXX<I>>* out) {
  if (out) *out = static_cast<IEnumXXX<I>*>(this);
  return true;
}

template <class I>
bool TerminalList<I>::Add(I* terminal) {
  Ref<ITerminalListHolder<I>> body;
  if (!body_->Add(terminal, &body)) return false;
  body_ = std::move(body);
  return true;
}

template <class I>
bool TerminalList<I>::AddAll(IEnumXXX<I>* source) {
  if (!source) return false;
  // Reading a clone from its start leaves the caller's enumerator where it was; when source views
  // this same body, the clone lifts the open count to two, so any Add fails and nothing is
  // appended.
  Ref<IEnumXXX<I>> clone;
  if (FAILED(source->Clone(&clone)) || !clone) return false;
  clone->Reset();
  Ref<I> terminal;
  while (clone->Next(1, &terminal, nullptr) == S_OK) {
    if (!Add(terminal.get())) return false;
    terminal = nullptr;
  }
  return true;
}

template <class I>
bool TerminalList<I>::Remove(I* terminal) {
  Ref<ITerminalListHolder<I>> body;
  if (!body_->Remove(terminal, &body)) return false;
  body_ = std::move(body);
  return true;
}

template <class I>
bool TerminalList<I>::OpenList(Ref<ITerminalListBuilder<I>>* out) {
  return body_->OpenList(out);
}

template <class I>
bool TerminalList<I>::GetBuilder(Ref<ITerminalListBuilder<I>>* out) {
  if (out) *out = static_cast<ITerminalListBuilder<I>*>(this);
  return true;
}

template <class I>
bool TerminalList<I>::SetNext(ITerminalListKeeper<I>* next) {
  next_ = next;
  return true;
}

template <class I>
bool TerminalList<I>::TakeNext(Ref<ITerminalListKeeper<I>>* out) {
  Ref<ITerminalListKeeper<I>> taken = std::move(next_);
  if (out) *out = std::move(taken);
  return true;
}

template <class I>
void TerminalList<I>::FinalRelease(IEnumXXX<I>*) {
  body_->CloseList(static_cast<ITerminalListKeeper<I>*>(this));
}

// --- body ---------------------------------------------------------------------

template <class I>
TerminalListHolder<I>::~TerminalListHolder() = default;

template <class I>
void* TerminalListHolder<I>::operator new(std::size_t size) {
  return g_bodyPool<I>.Allocate(size);
}

template <class I>
void TerminalListHolder<I>::operator delete(void* block, std::size_t size) {
  g_bodyPool<I>.Free(block, size);
}

template <class I>
bool TerminalListHolder<I>::OpenList(Ref<ITerminalListBuilder<I>>* out) {
  Ref<ITerminalListKeeper<I>> keeper;
  Ref<ITerminalListBuilder<I>> builder;
  // A waiting list object is reused before a new one is made; it keeps the position it had when
  // closed, which is why the Reset below is needed.
  if (free_) {
    keeper = free_;
    Ref<ITerminalListKeeper<I>> rest;
    keeper->TakeNext(&rest);
    free_ = std::move(rest);
    keeper->GetBuilder(&builder);
  } else {
    // The new list object holds this body, so the body lives as long as any list object, open or
    // waiting, holds it.
    if (!CreateObject<ListObject<I>>(NullStruct{}, &builder,
                                     static_cast<ITerminalListHolder<I>*>(this))) {
      return false;
    }
    keeper = static_cast<TerminalList<I>*>(builder.get());
  }
  Ref<IEnumXXX<I>> face;
  builder->GetEnum(&face);
  face->Reset();
  keeper->SetNext(open_.get());
  open_ = std::move(keeper);
  ++openCount_;
  if (out) *out = std::move(builder);
  return true;
}

template <class I>
bool TerminalListHolder<I>::CloseList(ITerminalListKeeper<I>* keeper) {
  if (!keeper) return false;
  // The list closing may hold no other reference than the open chain's.
  Ref<ITerminalListKeeper<I>> closing(keeper);
  // Unlinks the first link equal to keeper and relinks the rest onto rebuilt, which reverses their
  // order; a keeper not found leaves the same members open.
  Ref<ITerminalListKeeper<I>> chain = std::move(open_);
  Ref<ITerminalListKeeper<I>> rebuilt;
  bool found = false;
  while (chain) {
    Ref<ITerminalListKeeper<I>> next;
    chain->TakeNext(&next);
    if (chain.get() == keeper && !found) {
      found = true;
    } else {
      chain->SetNext(rebuilt.get());
      rebuilt = std::move(chain);
    }
    chain = std::move(next);
  }
  open_ = std::move(rebuilt);
  // A keeper that was not open here must not count as closed.
  if (!found) return false;
  closing->SetNext(free_.get());
  free_ = std::move(closing);
  if (--openCount_ == 0) {
    // The waiting list objects hold this body; dropping them lets it go.
    // The list being closed still holds it until its own release ends.
    Ref<ITerminalListKeeper<I>> waiting = std::move(free_);
  }
  return true;
}

template <class I>
bool TerminalListHolder<I>::Add(I* terminal, Ref<ITerminalListHolder<I>>* out) {
  // Changes are refused while a clone is open on this body, so no clone sees them; a null terminal
  // is refused too.
  if (openCount_ != 1 || !terminal) return false;
  try {
    terminals_.push_back(Ref<I>(terminal));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (out) *out = static_cast<ITerminalListHolder<I>*>(this);
  return true;
}

template <class I>
bool TerminalListHolder<I>::Remove(I* terminal, Ref<ITerminalListHolder<I>>* out) {
  if (openCount_ != 1) return false;
  // Entries compare as pointers, so a null terminal or one not listed finds nothing and answers
  // false.
  auto it = std::find(terminals_.begin(), terminals_.end(), terminal);
  if (it == terminals_.end()) return false;
  // The entry may hold the last reference to the terminal; let it go after
  // the vector is consistent again.
  Ref<I> gone = std::move(*it);
  terminals_.erase(it);
  if (out) *out = static_cast<ITerminalListHolder<I>*>(this);
  return true;
}

template <class I>
HRESULT TerminalListHolder<I>::Fetch(uint32_t start, uint32_t count, Ref<I>* array,
                                     uint32_t* fetched) {
  // Example: three entries, start 2, count 2: n is 1 and only array[0] is written; start 3 answers
  // S_FALSE with fetched untouched.
  if (start >= terminals_.size()) return S_FALSE;
  uint32_t n = static_cast<uint32_t>(
      std::min<std::size_t>(count, terminals_.size() - start));
  if (array) {
    for (uint32_t i = 0; i < n; ++i) array[i] = terminals_[start + i];
  }
  if (fetched) *fetched = n;
  return S_OK;
}

template <class I>
uint32_t TerminalListHolder<I>::GetCount() {
  return static_cast<uint32_t>(terminals_.size());
}

// Instantiates both families here, matching the extern declarations in the header.
template class TerminalList<IInputTerminal>;
template class TerminalList<IOutputTerminal>;
template class TerminalListHolder<IInputTerminal>;
template class TerminalListHolder<IOutputTerminal>;

bool CreateInputTerminalList(Ref<IInputTerminalListBuilder>* out) {
  return CreateTerminalList<IInputTerminal>(out);
}

bool CreateOutputTerminalList(Ref<IOutputTerminalListBuilder>* out) {
  return CreateTerminalList<IOutputTerminal>(out);
}

namespace {

// Hands out the enumerator face, which keeps the list object alive after the local builder
// reference goes; a null terminal makes Add fail and so the whole call.
template <class I>
bool CreateSingleTerminalList(I* terminal, Ref<IEnumXXX<I>>* out) {
  Ref<ITerminalListBuilder<I>> list;
  Ref<IEnumXXX<I>> face;
  if (!CreateTerminalList<I>(&list) || !list->Add(terminal) || !list->GetEnum(&face)) return false;
  if (out) *out = std::move(face);
  return true;
}

}  // namespace

bool CreateSingleInputTerminalList(IInputTerminal* terminal, Ref<IEnumInputTerminal>* out) {
  return CreateSingleTerminalList(terminal, out);
}

bool CreateSingleOutputTerminalList(IOutputTerminal* terminal, Ref<IEnumOutputTerminal>* out) {
  return CreateSingleTerminalList(terminal, out);
}
