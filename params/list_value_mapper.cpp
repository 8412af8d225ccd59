/*
 * Implements the list index mapper as a small reference-counted object. Every operation goes
 * through Clamp, which, when grow is set, raises the stored maximum before clamping. The widened
 * range therefore persists and is copied by Clone.
 */
#include "params/list_value_mapper.h"

#include <algorithm>

#include "framework/rc_object.h"

namespace {

class ListValueMapper : public RCObjectRootEx<RCObjectSingleThreadModel>,
                        public IListValueMapper {
 public:
  ListValueMapper(uint16_t min, uint16_t max, uint16_t offset, bool grow)
      : min_(min), max_(max), offset_(offset), grow_(grow) {}
  virtual ~ListValueMapper() = default;

  // With range 1..4 and offset 10, index 3 gives 13 and index 9 gives 4 + 10 = 14.
  int32_t ToValue(uint16_t index) override { return Clamp(index) + offset_; }
  uint16_t FromValue(uint16_t value) override {
    // Widened to int32 so that a value below the offset goes negative and clamps to min: value 5
    // with offset 10 and min 1 gives 1.
    return Clamp(static_cast<int32_t>(value) - offset_);
  }
  uint16_t Step(uint16_t index, int32_t delta) override {
    // Summed wide so that a huge delta saturates instead of wrapping.
    int64_t v = static_cast<int64_t>(index) + delta;
    return Clamp(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
  }
  bool Clone(Ref<IListValueMapper>* out) override {
    return CreateListValueMapperWithOffset(out, min_, max_, offset_, grow_);
  }

 private:
  uint16_t Clamp(int32_t v) {
    // Growing happens before the range check, so a grow mapper never clamps from above.
    if (grow_ && v > max_) max_ = static_cast<uint16_t>(v);
    if (v < min_) return min_;
    if (v > max_) return max_;
    return static_cast<uint16_t>(v);
  }

  uint16_t min_;
  uint16_t max_;
  uint16_t offset_;
  bool grow_;
};

}  // namespace

bool CreateListValueMapper(uint16_t min, uint16_t max, bool grow, Ref<IListValueMapper>* out) {
  return CreateListValueMapperWithOffset(out, min, max, 0, grow);
}

bool CreateListValueMapperWithOffset(Ref<IListValueMapper>* out, uint16_t min, uint16_t max,
                                     uint16_t offset, bool grow) {
  return CreateObject<RCObject2<ListValueMapper, NullStruct>>(NullStruct{}, out, min, max, offset,
                                                               grow);
}
