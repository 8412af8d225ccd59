/*
 * Implements three reference-counted name objects and their factories: a fixed text, a per-kind
 * list of texts sharing an optional suffix, and a wrapper that appends its own suffix to another
 * indexed name's text. Each object copies every string it receives into owned heap memory during
 * Init, so callers may free their inputs once creation returns. Rendering writes into the caller's
 * buffer only when the whole result and its NUL fit. A miss answers -1 from the fixed and wrapping
 * names and 0 from the per-kind name. Each class takes its objects from a block pool of its own
 * through class-level operator new and delete.
 */
#include "config/name.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "config/block_pool.h"

// The copy includes the NUL, hence n + 1 bytes. The nothrow form turns an allocation failure into
// a null return, which every Init below treats as failure.
char* DuplicateString(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

namespace {

using OwnedText = std::unique_ptr<char[]>;

// A missing text counts as length 0, so an absent suffix adds nothing to a rendered name.
int32_t TextLength(const OwnedText& text) {
  return text ? static_cast<int32_t>(std::strlen(text.get())) : 0;
}

}  // namespace

namespace Name {

class FixedName : public RCObjectRootEx<RCObjectSingleThreadModel>, public IName {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  bool Init(const char* text) {
    text_.reset(DuplicateString(text));
    return text_ != nullptr;
  }

  int32_t GetName(char* buffer, int32_t size) override {
    int32_t n = TextLength(text_);
    // The bound is computed in 64 bits so that n + 1 cannot overflow an int32_t. For example,
    // "Gain" needs size 5, and size 4 returns -1 with the buffer untouched.
    if (!buffer || size < static_cast<int64_t>(n) + 1) return -1;
    std::memcpy(buffer, text_.get(), static_cast<std::size_t>(n) + 1);
    return n;
  }

  virtual ~FixedName() = default;

 private:
  OwnedText text_;
};

class ConditionalName : public RCObjectRootEx<RCObjectSingleThreadModel>, public IName2 {
 public:
  struct SetupParam {
    const SourceEntry* begin;
    const SourceEntry* end;
    const char* suffix;
  };

  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  bool Init(const SetupParam& setup) {
    // An empty range passes even with both pointers null. Any other range needs two non-null
    // pointers in order.
    if (setup.begin != setup.end && (!setup.begin || !setup.end || setup.end < setup.begin)) {
      return false;
    }
    try {
      // Reserving the exact count up front means the push_backs below never reallocate, so the
      // only allocation that can throw is caught here.
      entries_.reserve(static_cast<std::size_t>(setup.end - setup.begin));
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (const SourceEntry* e = setup.begin; e != setup.end; ++e) {
      OwnedText text(DuplicateString(e->text));
      // A null entry text fails the whole Init, because DuplicateString returns null for it.
      if (!text) return false;
      entries_.push_back({std::move(text), e->flag});
    }
    // A null suffix is allowed and leaves suffix_ empty, which TextLength then reads as 0.
    if (setup.suffix) {
      suffix_.reset(DuplicateString(setup.suffix));
      if (!suffix_) return false;
    }
    return true;
  }

  uint8_t GetFlag(uint32_t index) override {
    // An index past the last entry answers 0, the same as an entry that does not apply.
    return index < entries_.size() && entries_[index].flag ? 1 : 0;
  }

  int32_t GetName(uint32_t index, char* buffer, int32_t size) override {
    if (index >= entries_.size() || !buffer) return 0;
    const Entry& entry = entries_[index];
    int32_t n = TextLength(entry.text);
    int32_t s = TextLength(suffix_);
    // Entry "A" with suffix "_L" needs 1 + 2 + 1 = 4 bytes: size 4 gives "A_L" and 3, while size 3
    // returns 0 with nothing written.
    if (size < static_cast<int64_t>(n) + s + 1) return 0;
    std::memcpy(buffer, entry.text.get(), static_cast<std::size_t>(n));
    if (s > 0) std::memcpy(buffer + n, suffix_.get(), static_cast<std::size_t>(s));
    buffer[n + s] = '\0';
    return n + s;
  }

  virtual ~ConditionalName() = default;

 private:
  struct Entry {
    OwnedText text;
    bool flag;
  };

  std::vector<Entry> entries_;
  OwnedText suffix_;
};

class ComplexName : public RCObjectRootEx<RCObjectSingleThreadModel>, public IName2 {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  // inner is held through a Ref for the wrapper's lifetime. The factory passes inner to this
  // constructor and suffix to Init.
  explicit ComplexName(IName2* inner) : inner_(inner) {}

  bool Init(const char* suffix) {
    suffix_.reset(DuplicateString(suffix));
    // Both checks happen after the copy, so a null inner or a null suffix fails creation either
    // way.
    return inner_ && suffix_;
  }

  // inner_ is non-null here once Init has succeeded, which is the only way the factory hands the
  // object out.
  uint8_t GetFlag(uint32_t index) override { return inner_->GetFlag(index); }

  int32_t GetName(uint32_t index, char* buffer, int32_t size) override {
    if (!buffer || size <= 0) return -1;
    // The inner name answers 0 both for "no text for this kind" and, for a
    // conditional name, for "text does not fit". Only the first may render
    // as the bare suffix: a marker in the first byte shows whether the inner
    // name wrote anything, and its flag whether it has a text for the kind.
    buffer[0] = kUnwritten;
    int32_t r = inner_->GetName(index, buffer, size);
    if (r < 0) return r;
    // With inner "LongModuleName" and size 5, the inner name writes nothing, answers 0 and has
    // flag 1, so the result is -1. For an index the inner name lacks, the flag is 0 and the bare
    // suffix follows.
    if (r == 0 && buffer[0] == kUnwritten && inner_->GetFlag(index)) return -1;
    int32_t s = TextLength(suffix_);
    // The check needs r + s + 1 bytes. With inner "A_L" and suffix "X", that is 3 + 1 + 1 = 5.
    if (size < static_cast<int64_t>(r) + s + 1) return -1;
    // The suffix and its NUL overwrite the inner text's NUL. When the inner name wrote nothing,
    // they land at buffer[0] and replace the marker.
    std::memcpy(buffer + r, suffix_.get(), static_cast<std::size_t>(s) + 1);
    return r + s;
  }

  virtual ~ComplexName() = default;

 private:
  static constexpr char kUnwritten = '\x01';

  Ref<IName2> inner_;
  OwnedText suffix_;
};

}  // namespace Name

namespace {

using FixedNameObject = RCObject2<Name::FixedName, const char*>;
using ConditionalNameObject = RCObject2<Name::ConditionalName, Name::ConditionalName::SetupParam>;
using ComplexNameObject = RCObject2<Name::ComplexName, const char*>;

// constinit forces constant initialization, so the pools are ready before any dynamic static
// initializer might create a name. Each pool is sized for the wrapper type that CreateObject
// allocates.
constinit BlockPool<sizeof(FixedNameObject)> g_fixedNamePool;
constinit BlockPool<sizeof(ConditionalNameObject)> g_conditionalNamePool;
constinit BlockPool<sizeof(ComplexNameObject)> g_complexNamePool;

}  // namespace

void* Name::FixedName::operator new(std::size_t size) { return g_fixedNamePool.Allocate(size); }
void Name::FixedName::operator delete(void* block, std::size_t size) {
  g_fixedNamePool.Free(block, size);
}
void* Name::ConditionalName::operator new(std::size_t size) {
  return g_conditionalNamePool.Allocate(size);
}
void Name::ConditionalName::operator delete(void* block, std::size_t size) {
  g_conditionalNamePool.Free(block, size);
}
void* Name::ComplexName::operator new(std::size_t size) { return g_complexNamePool.Allocate(size); }
void Name::ComplexName::operator delete(void* block, std::size_t size) {
  g_complexNamePool.Free(block, size);
}

bool CreateFixedName(const char* text, Ref<IName>* out) {
  return CreateObject<FixedNameObject>(text, out);
}

bool CreateConditionalName(const Name::SourceEntry* begin, const Name::SourceEntry* end,
                           const char* suffix, Ref<IName2>* out) {
  return CreateObject<ConditionalNameObject>(
      Name::ConditionalName::SetupParam{begin, end, suffix}, out);
}

bool CreateConditionalName(const Name::SourceEntry* begin, const Name::SourceEntry* end,
                           Ref<IName2>* out) {
  return CreateConditionalName(begin, end, nullptr, out);
}

// suffix is passed as the Init argument and inner as a constructor argument, matching
// ComplexName's signatures.
bool CreateComplexName(IName2* inner, const char* suffix, Ref<IName2>* out) {
  return CreateObject<ComplexNameObject>(suffix, out, inner);
}
