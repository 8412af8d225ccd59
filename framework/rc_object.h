#pragma once
// The reference-counted object framework. A concrete model class is assembled
// from one count base and one or more implementation parts that give it its
// interface faces; a wrapper template makes it creatable. All faces of one
// object share its single count.
//
//   class Foo : public RCObjectRootEx<RCObjectSingleThreadModel>,
//               public InterfaceImpl<IFoo, IBar> { ... };
//   bool CreateFoo(int arg, Ref<IFoo>* out) {
//     return CreateObject<RCObject2Ex<Foo, NullStruct>>(NullStruct{}, out, arg);
//   }

#include <cstdint>
#include <new>
#include <utility>

#include "framework/com_types.h"
#include "framework/ref.h"

struct NullStruct {};

// Plain counting: the calculator runs on one thread and nothing is shared.
struct RCObjectSingleThreadModel {
  static int32_t Increment(int32_t* p) { return ++*p; }
  static int32_t Decrement(int32_t* p) { return --*p; }
};

class RCObjectRoot {
 public:
  // The second construction step; classes that can fail while being set up
  // hide this with their own Init(const S&).
  template <class S>
  bool Init(const S&) {
    return true;
  }

  // The lookup RCObject2 asks; classes that answer queries hide it.
  HRESULT InternalQueryInterface(const IID&, void**) { return E_NOINTERFACE; }

 protected:
  RCObjectRoot() = default;
  RCObjectRoot(const RCObjectRoot&) = delete;
  RCObjectRoot& operator=(const RCObjectRoot&) = delete;

  int32_t m_dwRef = 0;
};

template <class ThreadModel>
class RCObjectRootEx : public RCObjectRoot {
 public:
  using RootType = RCObjectRootEx<ThreadModel>;
  using RootThreadModel = ThreadModel;

  int32_t InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  int32_t InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  int32_t RefCount() const { return m_dwRef; }
};

// The polymorphic root of an implementation part; the wrapper supplies the
// two counting operations on the object's single count.
class InterfaceImplBase {
 public:
  virtual ~InterfaceImplBase() = default;
  virtual int32_t InternalAddRef() = 0;
  virtual int32_t InternalRelease() = 0;
};

// One part giving the object the faces Is...; each face forwards its counting
// to the object and answers every query with E_NOINTERFACE.
template <class... Is>
class InterfaceImpl : public InterfaceImplBase, public Is... {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return static_cast<uint32_t>(InternalAddRef()); }
  uint32_t Release() override { return static_cast<uint32_t>(InternalRelease()); }
};

template <class I1, class I2>
using InterfaceImpl2 = InterfaceImpl<I1, I2>;
template <class I1, class I2, class I3>
using InterfaceImpl3 = InterfaceImpl<I1, I2, I3>;
template <class I1, class I2, class I3, class I4>
using InterfaceImpl4 = InterfaceImpl<I1, I2, I3, I4>;
template <class I1, class I2, class I3, class I4, class I5>
using InterfaceImpl5 = InterfaceImpl<I1, I2, I3, I4, I5>;
template <class I1, class I2, class I3, class I4, class I5, class I6>
using InterfaceImpl6 = InterfaceImpl<I1, I2, I3, I4, I5, I6>;
template <class I1, class I2, class I3, class I4, class I5, class I6, class I7>
using InterfaceImpl7 = InterfaceImpl<I1, I2, I3, I4, I5, I6, I7>;

class InterfaceImplWithFinalReleaseBase : public InterfaceImplBase {
 protected:
  int32_t m_faceRef = 0;
};

// A part whose faces keep a count of their own besides the object's: when the
// last reference taken through them goes, FinalRelease runs while the object
// still exists. Objects use it to break reference cycles with their members.
template <class ThreadModel, class First, class... Rest>
class InterfaceImplWithFinalRelease : public InterfaceImplWithFinalReleaseBase,
                                      public First,
                                      public Rest... {
 public:
  virtual void FinalRelease(First* /*face*/) {}

  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override {
    int32_t n = InternalAddRef();
    ThreadModel::Increment(&m_faceRef);
    return static_cast<uint32_t>(n);
  }
  uint32_t Release() override {
    if (ThreadModel::Decrement(&m_faceRef) == 0) FinalRelease(static_cast<First*>(this));
    return static_cast<uint32_t>(InternalRelease());
  }
  int32_t FaceRefCount() const { return m_faceRef; }
};

template <class ThreadModel, class I1, class I2>
using InterfaceImplWithFinalRelease2 = InterfaceImplWithFinalRelease<ThreadModel, I1, I2>;

// Wrapper for a class built from implementation parts: the most derived
// class, the one that is allocated.
template <class T, class S = NullStruct>
class RCObject2Ex final : public T {
 public:
  using SetupType = S;
  using T::T;

  int32_t InternalAddRef() override { return T::RootType::InternalAddRef(); }
  int32_t InternalRelease() override {
    int32_t n = T::RootType::InternalRelease();
    if (n == 0) delete this;
    return n;
  }
};

// Wrapper for a class that derives from exactly one interface directly.
template <class T, class S = NullStruct>
class RCObject2 final : public T {
 public:
  using SetupType = S;
  using T::T;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    return T::InternalQueryInterface(iid, out);
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(T::RootType::InternalAddRef()); }
  uint32_t Release() override {
    int32_t n = T::RootType::InternalRelease();
    if (n == 0) delete this;
    return static_cast<uint32_t>(n);
  }
};

// As RCObject2 for objects whose storage is static, embedded or on the stack:
// the count goes to zero but never frees.
template <class T, class S = NullStruct>
class RCObject2WithoutDeleting final : public T {
 public:
  using SetupType = S;
  using T::T;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    return T::InternalQueryInterface(iid, out);
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(T::RootType::InternalAddRef()); }
  uint32_t Release() override { return static_cast<uint32_t>(T::RootType::InternalRelease()); }
};

// As RCObject2Ex, never freeing: for objects built from parts that live
// inside another object or in static storage.
template <class T, class S = NullStruct>
class RCObject2ExWithoutDeleting final : public T {
 public:
  using SetupType = S;
  using T::T;

  int32_t InternalAddRef() override { return T::RootType::InternalAddRef(); }
  int32_t InternalRelease() override { return T::RootType::InternalRelease(); }
};

// The counting root of an object embedded in another one (a member writer):
// its owner ends its life, so AddRef and Release do nothing, and it answers
// queries for IUnknown only, without counting.
class RCObjectWithoutDeleting : public IUnknown {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
    if (!out) return E_POINTER;
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  uint32_t AddRef() override { return 0; }
  uint32_t Release() override { return 0; }

 protected:
  RCObjectWithoutDeleting() = default;
  RCObjectWithoutDeleting(const RCObjectWithoutDeleting&) = delete;
  RCObjectWithoutDeleting& operator=(const RCObjectWithoutDeleting&) = delete;
  virtual ~RCObjectWithoutDeleting() = default;
};

// The creator every concrete object is made by. The first reference is taken
// through the face handed out, Init runs with the setup value, and only an
// object whose Init succeeded reaches *out; otherwise that reference is
// released (destroying the half-built object) and *out keeps its value.
// A constructor that throws propagates, with the storage already returned.
template <class Wrapper, class I, class S, class... Args>
bool CreateObject(const S& setup, Ref<I>* out, Args&&... args) {
  Wrapper* object = nullptr;
  try {
    object = new Wrapper(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Ref<I> first(static_cast<I*>(object));
  if (!object->Init(setup)) return false;
  if (out) *out = std::move(first);
  return true;
}
