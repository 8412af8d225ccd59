/*
 * Wraps a meter description so that each word it reads, taken as a float x, comes back as 10^x.
 * The count and the words come from the held description; the type reported is always 0.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "dspbuild/meter_info.h"
#include "modules/dynamics/peakrmslimiter/peakrmslimiter.h"

namespace PeakRmsLimiter {

namespace {

// The limiter's routine keeps its levels as exponents of ten.
class MeterConverter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  // Refusing null here is what makes creation over a null description fail.
  bool Init(IMeterInfo* held) {
    held_ = held;
    return held_ != nullptr;
  }

  int32_t GetWordCount() override { return held_->GetWordCount(); }
  uint8_t GetType() override { return 0; }
  int32_t ReadWords(void* buffer) override {
    const int32_t count = held_->ReadWords(buffer);
    auto* words = static_cast<unsigned char*>(buffer);
    for (int32_t i = 0; i < count; ++i) {
      float x = 0.0f;
      // Each word is converted in place through memcpy: -1.0 becomes 0.1 and 0.0 becomes 1.0. Only
      // the count the held description reported is touched.
      std::memcpy(&x, words + 4 * i, 4);
      const float level = std::pow(10.0f, x);
      std::memcpy(words + 4 * i, &level, 4);
    }
    return count;
  }

  virtual ~MeterConverter() = default;

 private:
  Ref<IMeterInfo> held_;
};

}  // namespace

bool CreateMeterConverter(IMeterInfo* held, Ref<IMeterInfo>* out) {
  return CreateObject<RCObject2<MeterConverter, IMeterInfo*>>(held, out);
}

}  // namespace PeakRmsLimiter
