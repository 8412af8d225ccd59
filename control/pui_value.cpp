/*
 * A pooled, reference-counted control value: two numbers, an origin and an optional target object.
 * ResolveFloat lets the target, read as a converter, and the given converter pick the one that
 * applies, then maps a_ through it. The target can be replaced only while empty or when forced.
 */
#include <cstddef>

#include "config/block_pool.h"
#include "control/action_interfaces.h"
#include "params/analog_conv.h"

namespace {

// One is made for every control input that fires, hence the pool.
class PUIValue : public RCObjectRootEx<RCObjectSingleThreadModel>, public IPUIValue {
 public:
  // Class-level new and delete send every allocation of this object to g_valuePool; the sized
  // delete hands the size back to the pool.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  PUIValue(int32_t a, int32_t b, IUnknown* target, int32_t origin)
      : a_(a), b_(b), origin_(origin), target_(target) {}
  virtual ~PUIValue() = default;

  bool GetValues(int32_t* a, int32_t* b) override {
    if (a) *a = a_;
    if (b) *b = b_;
    return true;
  }

  // The target of a value an event source made is the source's converter;
  // where it outranks the parameter's converter it decides the scale.
  bool ResolveFloat(IAnalogConv* converter, float* value) override {
    IAnalogConv* applies = nullptr;
    if (target_) {
      // The target's SelectHigher compares it with the given converter and returns the one that
      // decides the scale.
      applies = static_cast<IAnalogConv*>(target_.get())->SelectHigher(converter);
    } else if (converter) {
      // Without a target, the given converter is compared against null, which the tests show
      // yields that converter itself.
      applies = converter->SelectHigher(nullptr);
    }
    // With neither a target nor a converter, nothing is written to *value.
    if (!applies) return false;
    if (value) *value = applies->StepToValue(static_cast<AnalogStep>(static_cast<uint32_t>(a_)));
    return true;
  }

  bool GetTarget(Ref<IUnknown>* out) override {
    if (out) *out = target_;
    // *out is set even with no target, handing out an empty reference.
    return static_cast<bool>(target_);
  }

  bool SetTarget(IUnknown* target, bool force) override {
    if (target_ && !force) return false;
    target_ = target;
    return true;
  }

  int32_t GetOrigin() override { return origin_; }

 private:
  const int32_t a_;
  const int32_t b_;
  const int32_t origin_;
  Ref<IUnknown> target_;
};

using PUIValueObject = RCObject2<PUIValue>;

// The block size is that of the RCObject2 wrapper, because CreateObject allocates the wrapper.
// constinit makes the pool ready before any dynamic initialisation.
constinit BlockPool<sizeof(PUIValueObject)> g_valuePool;

}  // namespace

void* PUIValue::operator new(std::size_t size) { return g_valuePool.Allocate(size); }
void PUIValue::operator delete(void* block, std::size_t size) { g_valuePool.Free(block, size); }

bool CreatePUIValue(int32_t a, int32_t b, IUnknown* target, int32_t origin, Ref<IPUIValue>* out) {
  return CreateObject<PUIValueObject>(NullStruct{}, out, a, b, target, origin);
}
