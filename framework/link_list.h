#pragma once
// Typed intrusive update lists. An object that must be revisited later embeds
// one LinkEntry part per list it belongs to and enlists itself when it
// changes; the owner of the list later takes the whole chain and visits every
// entry once. The chain is singly linked behind a dummy head and every link
// holds a reference, so a linked entry stays alive until it is taken out.
//
// A list's build control keeps the list "current" for its type: every entry
// constructed meanwhile binds to that list's head. Entries made after the
// build phase keep no head and never enlist.

#include <cstdint>
#include <new>
#include <utility>

#include "framework/rc_object.h"

template <class I>
struct ILinkEntry : IUnknown {
  // Accepts next as the successor when the entry is free; a linked entry
  // refuses, which is what keeps an object in a list at most once.
  virtual bool Link(ILinkEntry<I>* next) = 0;
  // Hands out the successor and leaves the entry free.
  virtual bool Unlink(Ref<ILinkEntry<I>>* next) = 0;
  virtual bool TakeChain(Ref<ILinkEntry<I>>* chain) = 0;
  virtual bool GetEntry(Ref<I>* payload) = 0;
};

// The visitor of Dispatch. Not counted: it lives on its caller's stack.
template <class I>
struct IMethod {
  // Result bits of a visit.
  static constexpr int32_t kHandled = 1;
  static constexpr int32_t kKeep = 2;

  virtual int32_t Call(I* payload) = 0;

 protected:
  ~IMethod() = default;
};

template <class I>
struct ILinkList : IUnknown {
  virtual bool GetHead(Ref<ILinkEntry<I>>* head) = 0;
  // Returns the previous value.
  virtual bool SetEnabled(bool enable) = 0;
  virtual bool HasEntries() = 0;
  // Visits every linked entry once, most recently enlisted first; true when
  // at least one visit answered kHandled.
  virtual bool Dispatch(IMethod<I>* visitor) = 0;
  virtual bool Clear() = 0;
};

// Holding a reference keeps the list's build phase open.
struct ILinkListBuildCtrl : IUnknown {};

template <class I>
class LinkEntryBase : public ILinkEntry<I> {
 public:
  bool Link(ILinkEntry<I>* next) override {
    if (!IsFree()) return false;
    next_ = next;
    return true;
  }

  bool Unlink(Ref<ILinkEntry<I>>* next) override {
    // A free entry has nothing to hand out; giving away the marker would
    // let a caller link it into a chain.
    if (IsFree()) return false;
    Ref<ILinkEntry<I>> successor = std::move(next_);
    next_ = Marker();
    bool more = static_cast<bool>(successor);
    if (next) *next = std::move(successor);
    return more;
  }

  bool IsFree() const { return next_.get() == Marker(); }

  // The one unlinked marker per payload interface. It is placed in static
  // storage that is never destroyed: entries released late at program exit
  // still count against it safely.
  static ILinkEntry<I>* Marker();

 protected:
  explicit LinkEntryBase(ILinkEntry<I>* next) : next_(next) {}
  virtual ~LinkEntryBase() = default;

  Ref<ILinkEntry<I>> next_;
};

// The unlinked marker: refuses everything.
template <class I>
class LinkEntryDummy : public RCObjectRootEx<RCObjectSingleThreadModel>, public LinkEntryBase<I> {
 public:
  LinkEntryDummy() : LinkEntryBase<I>(nullptr) {}

  bool Link(ILinkEntry<I>*) override { return false; }
  bool Unlink(Ref<ILinkEntry<I>>*) override { return false; }
  bool TakeChain(Ref<ILinkEntry<I>>*) override { return false; }
  bool GetEntry(Ref<I>*) override { return false; }
};

template <class I>
ILinkEntry<I>* LinkEntryBase<I>::Marker() {
  using MarkerObject = RCObject2WithoutDeleting<LinkEntryDummy<I>>;
  alignas(MarkerObject) static unsigned char storage[sizeof(MarkerObject)];
  static ILinkEntry<I>* const marker = new (storage) MarkerObject();
  return marker;
}

// The head of a chain. Its next starts null, so a chain ends with null.
template <class I>
class DummyHead_Base : public RCObjectRootEx<RCObjectSingleThreadModel>, public LinkEntryBase<I> {
 public:
  DummyHead_Base() : LinkEntryBase<I>(nullptr) {}

  bool Link(ILinkEntry<I>* entry) override {
    if (entry && entry->Link(this->next_.get())) this->next_ = entry;
    return true;
  }

  bool Unlink(Ref<ILinkEntry<I>>* out) override {
    if (!this->next_) return false;
    if (!out) return true;
    Ref<ILinkEntry<I>> successor;
    this->next_->Unlink(&successor);
    *out = std::move(this->next_);
    this->next_ = std::move(successor);
    return true;
  }

  bool TakeChain(Ref<ILinkEntry<I>>* chain) override {
    Ref<ILinkEntry<I>> taken = std::move(this->next_);
    if (chain) *chain = std::move(taken);
    return true;
  }

  bool GetEntry(Ref<I>*) override { return false; }
};

template <class I, class TypeId>
class LinkList : public RCObjectRootEx<RCObjectSingleThreadModel>,
                 public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, ILinkListBuildCtrl>,
                 public InterfaceImpl<ILinkList<I>> {
 public:
  using EntryType = I;

  // The list's head; it reads the list's enabled flag at every Link. Entries
  // keep the head after the list may be gone, and then it links nothing.
  class DummyHead : public DummyHead_Base<I> {
   public:
    explicit DummyHead(const bool* enabled) : enabled_(enabled) {}

    bool Link(ILinkEntry<I>* entry) override {
      if (!enabled_ || !*enabled_) return true;
      return DummyHead_Base<I>::Link(entry);
    }

    void DetachFlag() { enabled_ = nullptr; }

   private:
    const bool* enabled_;
  };

  explicit LinkList(bool enabled) : enabled_(enabled) {}

  ~LinkList() override {
    if (current_ == static_cast<ILinkList<I>*>(this)) current_ = nullptr;
    if (!head_) return;
    // Entries keep the head and the head keeps the chain: emptying the chain
    // here breaks that cycle even when the owner forgot to.
    Clear();
    head_->DetachFlag();
  }

  bool Init(const NullStruct&) {
    if (!CreateObject<RCObject2<DummyHead>>(NullStruct{}, &head_, &enabled_)) return false;
    current_ = this;
    return true;
  }

  // Ends the build phase: entries made from now on bind to no list of this
  // type (unless a newer list of the type has become current meanwhile).
  void FinalRelease(ILinkListBuildCtrl*) override {
    if (current_ == static_cast<ILinkList<I>*>(this)) current_ = nullptr;
  }

  bool GetHead(Ref<ILinkEntry<I>>* head) override {
    if (head) *head = head_.get();
    return true;
  }

  bool SetEnabled(bool enable) override { return std::exchange(enabled_, enable); }

  bool HasEntries() override { return head_->Unlink(nullptr); }

  bool Dispatch(IMethod<I>* visitor) override {
    bool handled = false;
    Ref<ILinkEntry<I>> current;
    // The list is empty from here on, so whatever the visitor enlists starts
    // a new chain and waits for the next pass.
    head_->TakeChain(&current);
    while (current) {
      Ref<ILinkEntry<I>> successor;
      current->Unlink(&successor);
      int32_t result = 0;
      Ref<I> payload;
      if (visitor && current->GetEntry(&payload)) result = visitor->Call(payload.get());
      if (result & IMethod<I>::kHandled) handled = true;
      if (result & IMethod<I>::kKeep) head_->Link(current.get());
      current = std::move(successor);
    }
    return handled;
  }

  bool Clear() override {
    Ref<ILinkEntry<I>> entry;
    while (head_->Unlink(&entry)) entry.Reset();
    return true;
  }

  // The list of this type whose build phase is open, or null; holds no
  // reference.
  static ILinkList<I>* Current() { return current_; }

 private:
  bool enabled_;
  Ref<DummyHead> head_;

  static inline ILinkList<I>* current_ = nullptr;
};

// The part an object embeds per list it belongs to. The embedding class
// implements GetEntry by handing out its payload face; it may embed several
// entries with the same payload for different lists.
template <class I, class List>
class LinkEntry : public LinkEntryBase<I> {
 public:
  LinkEntry() : LinkEntryBase<I>(LinkEntryBase<I>::Marker()) {
    if (ILinkList<I>* list = List::Current()) list->GetHead(&head_);
  }

  // Links the entry at the front of its list; an entry already linked, a
  // disabled list or an entry without a list leave everything as it is.
  void Enlist() {
    if (head_) head_->Link(this);
  }

  bool TakeChain(Ref<ILinkEntry<I>>*) override { return false; }

 protected:
  ~LinkEntry() override { head_.Reset(); }

 private:
  Ref<ILinkEntry<I>> head_;
};

// Creates a list of one type and makes it the current list of that type; both
// faces are handed out, each with its own reference. On failure nothing is
// handed out and the current list of the type is unchanged.
template <class List>
bool CreateUpdateList(bool enabled, Ref<ILinkListBuildCtrl>* buildCtrl,
                      Ref<ILinkList<typename List::EntryType>>* list) {
  Ref<ILinkList<typename List::EntryType>> made;
  if (!CreateObject<RCObject2Ex<List>>(NullStruct{}, &made, enabled)) return false;
  if (buildCtrl) *buildCtrl = static_cast<ILinkListBuildCtrl*>(static_cast<List*>(made.get()));
  if (list) *list = std::move(made);
  return true;
}
