#pragma once
// Ref<I>: the one smart pointer of the model. Construction from a raw pointer
// and copying add a reference, destruction releases, moves transfer; Attach
// and Detach move a reference across a raw-pointer boundary without counting.

#include <cstddef>
#include <utility>

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.p_) {}
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : p_(other.Detach()) {}

  ~Ref() {
    if (p_) p_->Release();
  }

  Ref& operator=(T* p) {
    // Add the new reference before dropping the old one: p may be kept alive
    // only by the object we are about to release.
    if (p) p->AddRef();
    T* old = std::exchange(p_, p);
    if (old) old->Release();
    return *this;
  }
  Ref& operator=(const Ref& other) { return *this = other.p_; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Hands the held reference to the caller without releasing it.
  T* Detach() { return std::exchange(p_, nullptr); }
  // Takes over a reference the caller already owns.
  void Attach(T* p) {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  void Reset() {
    T* old = std::exchange(p_, nullptr);
    if (old) old->Release();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, const T* b) { return a.p_ == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};
