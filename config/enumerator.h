#pragma once
// Collections of counted interfaces are handed out as enumerators over a
// snapshot: the pointers are copied, with a reference each, into a shared
// body when the enumerator is made, and clones walk the same body with
// positions of their own. Later changes to the source do not show.

#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

#include "framework/rc_object.h"

template <class I>
struct IEnumXXX : IUnknown {
  // Hands out up to count elements into out[0..count), each with a
  // reference; S_OK when at least one was fetched, S_FALSE otherwise.
  virtual HRESULT Next(uint32_t count, Ref<I>* out, uint32_t* fetched) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Skip(uint32_t n) = 0;
  virtual HRESULT Clone(Ref<IEnumXXX<I>>* out) = 0;
};

template <class I>
struct IEnumBody : IUnknown {
  // False beyond the end; with a null out it only answers whether index
  // exists.
  virtual bool GetAt(uint32_t index, Ref<I>* out) = 0;
};

template <class It>
struct EnumRange {
  It first;
  It last;
};

template <class I>
class EnumSmartPtrListBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                             public IEnumBody<I> {
 public:
  template <class It>
  bool Init(const EnumRange<It>& range) {
    try {
      items_.reserve(static_cast<std::size_t>(std::distance(range.first, range.last)));
      for (It it = range.first; it != range.last; ++it) items_.push_back(Ref<I>(*it));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  bool GetAt(uint32_t index, Ref<I>* out) override {
    if (index >= items_.size()) return false;
    if (out) *out = items_[index];
    return true;
  }

  virtual ~EnumSmartPtrListBody() = default;

 private:
  std::vector<Ref<I>> items_;
};

// Makes a body over [first, last); the elements are I* or Ref<I>.
template <class I, class It>
bool CreateEnumBody(It first, It last, Ref<IEnumBody<I>>* out) {
  return CreateObject<RCObject2<EnumSmartPtrListBody<I>>>(EnumRange<It>{first, last}, out);
}

template <class I, class E = IEnumXXX<I>>
class EnumSmartPtrList : public RCObjectRootEx<RCObjectSingleThreadModel>, public E {
 public:
  EnumSmartPtrList() = default;
  EnumSmartPtrList(IEnumBody<I>* body, uint32_t position) : body_(body), position_(position) {}

  bool Init(const NullStruct&) { return body_ != nullptr; }
  template <class It>
  bool Init(const EnumRange<It>& range) {
    return CreateEnumBody<I>(range.first, range.last, &body_);
  }

  HRESULT Next(uint32_t count, Ref<I>* out, uint32_t* fetched) override {
    uint32_t i = 0;
    if (out) {
      while (i < count && body_->GetAt(position_, &out[i])) {
        ++position_;
        ++i;
      }
    }
    if (fetched) *fetched = i;
    return i > 0 ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

  HRESULT Skip(uint32_t n) override {
    // Saturate: a position that wrapped round would start fetching again.
    position_ = n > std::numeric_limits<uint32_t>::max() - position_
                    ? std::numeric_limits<uint32_t>::max()
                    : position_ + n;
    return S_OK;
  }

  HRESULT Clone(Ref<IEnumXXX<I>>* out) override;

  virtual ~EnumSmartPtrList() = default;

 private:
  Ref<IEnumBody<I>> body_;
  uint32_t position_ = 0;
};

template <class I, class E>
HRESULT EnumSmartPtrList<I, E>::Clone(Ref<IEnumXXX<I>>* out) {
  Ref<IEnumXXX<I>> copy;
  if (!CreateObject<RCObject2<EnumSmartPtrList<I, E>>>(NullStruct{}, &copy, body_.get(), position_)) {
    return E_OUTOFMEMORY;
  }
  if (out) *out = std::move(copy);
  return S_OK;
}

// Makes an enumerator at position 0 over a snapshot of [first, last); the
// elements are I* or Ref<I>.
template <class I, class It>
bool CreateEnumerator(It first, It last, Ref<IEnumXXX<I>>* out) {
  return CreateObject<RCObject2<EnumSmartPtrList<I>>>(EnumRange<It>{first, last}, out);
}
