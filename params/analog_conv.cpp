/*
 * Converts between 16-bit steps (0 to 0xFFFF) and float parameter values in three mappings:
 * logarithmic, linear, and linear with step 0 reserved for an off value. CnvAnalogBase holds the
 * range, resolution and precedence, along with the shared clamping and stepping. Each subclass
 * supplies StepToValue, ValueToStep and AddSteps. The Get functions hand out one converter per
 * distinct parameter set; it is made on first request and kept in a static map for its mapping
 * until ClearAnalogConvCaches empties the maps.
 */
#include "params/analog_conv.h"

#include <cmath>
#include <map>
#include <tuple>

#include "framework/rc_object.h"

namespace {

// Intermediate results are carried in extended precision and rounded to
// float exactly where the DSP figures were rounded; the float(...) casts
// below are part of the result, not tidiness.
using Extended = long double;

// Truncates toward zero into 0..0xFFFF; anything negative or not a number
// (a value below the range, log10 of zero) is step 0.
AnalogStep TruncateStep(Extended s) {
  // !(s >= 0) also catches NaN, which fails every comparison.
  if (!(s >= 0)) return 0;
  if (s >= 65535) return 0xFFFF;
  return static_cast<AnalogStep>(s);
}

class CnvAnalogBase : public RCObjectRootEx<RCObjectSingleThreadModel>, public IAnalogConv {
 public:
  CnvAnalogBase(float min, float max, float resolution, int32_t precedence)
      : min_(min), max_(max), resolution_(resolution), precedence_(precedence) {}
  virtual ~CnvAnalogBase() = default;

  int32_t GetPrecedence() override { return precedence_; }
  IAnalogConv* SelectHigher(IAnalogConv* other) override {
    // Ties go to the other converter; a null other leaves this one.
    if (other && other->GetPrecedence() >= precedence_) return other;
    return this;
  }
  float Clamp(float value) override {
    if (value > max_) return max_;
    if (value < min_) return min_;
    return value;
  }
  bool IsOffValue(float) override { return false; }

 protected:
  // value + steps * resolution, rounded to float.
  float Moved(float value, int32_t steps) const {
    // steps may be negative; the result is not clamped here.
    return static_cast<float>(value + static_cast<Extended>(steps) * resolution_);
  }

  float min_;
  float max_;
  float resolution_;
  int32_t precedence_;
};

class CnvLogBase : public CnvAnalogBase {
 public:
  // The divisor is 65536, not 65535: step 0xFFFF falls just short of max.
  CnvLogBase(float min, float max, float resolution, int32_t precedence)
      : CnvAnalogBase(min, max, resolution, precedence), k_(ExponentFactor(min, max)) {}

 private:
  static float ExponentFactor(float min, float max) {
    // k = log10(max / min) / 65536; for a range of 1..1000 that is 3 / 65536.
    float ratio = static_cast<float>(static_cast<Extended>(max) / min);
    return static_cast<float>(std::log10(static_cast<Extended>(ratio)) / 65536.0L);
  }

 protected:
  float k_;
};

class CnvLogImpl : public CnvLogBase {
 public:
  using CnvLogBase::CnvLogBase;

  // Rounded up to a multiple of the resolution; that grid is anchored at 0.
  float StepToValue(AnalogStep step) override {
    // value = min * 10^(step * k), rounded up to the resolution. For 1..1000 at resolution 1, step
    // 0 gives 1, and step 0xFFFF gives 10^(3 * 65535 / 65536) ≈ 999.84, which the ceiling lifts to
    // 1000.
    float e = static_cast<float>(step * static_cast<Extended>(k_));
    float p = static_cast<float>(std::pow(10.0L, static_cast<Extended>(e)));
    float u = static_cast<float>(static_cast<Extended>(p) * min_);
    float w = static_cast<float>(static_cast<Extended>(u) / resolution_);
    return static_cast<float>(std::ceil(static_cast<Extended>(w)) * resolution_);
  }
  AnalogStep ValueToStep(float value) override {
    // step = log10(value / min) / k. Value 1000 on 1..1000 gives 3 / k = 65536, clamped to 0xFFFF.
    // A value of zero gives log10 of 0 and a negative value gives NaN; both become step 0.
    float r = static_cast<float>(static_cast<Extended>(value) / min_);
    float l = static_cast<float>(std::log10(static_cast<Extended>(r)));
    return TruncateStep(static_cast<Extended>(l) / k_);
  }
  // Not put back on the grid.
  float AddSteps(float value, int32_t steps) override { return Clamp(Moved(value, steps)); }
};

class CnvLinearBase : public CnvAnalogBase {
 public:
  using CnvAnalogBase::CnvAnalogBase;

 protected:
  // Quantisation to the resolution grid anchored at the minimum.
  float Quantise(float x) const {
    // Adding 0.5 before the floor rounds to the nearest grid point, with halves going up.
    float q = static_cast<float>((static_cast<Extended>(x) - min_) / resolution_ + 0.5L);
    return static_cast<float>(std::floor(static_cast<Extended>(q)) * resolution_ + min_);
  }
};

class CnvLinearImpl : public CnvLinearBase {
 public:
  using CnvLinearBase::CnvLinearBase;

  float StepToValue(AnalogStep step) override {
    Extended s = step;
    // A weighted mean of min and max. On 0..100 at resolution 0.5, step 32768 gives 50.0008, which
    // is quantised to 50.
    float v = static_cast<float>((s * max_ + (65535 - s) * min_) / 65535.0L);
    return Quantise(v);
  }
  AnalogStep ValueToStep(float value) override {
    // Values at or below min, and NaN, give step 0; values in between are truncated, so 50 on
    // 0..100 gives 32767.5 and thus step 32767.
    if (!(value > min_)) return 0;
    if (value >= max_) return 0xFFFF;
    return TruncateStep((static_cast<Extended>(value) - min_) * 65535 /
                        (static_cast<Extended>(max_) - min_));
  }
  float AddSteps(float value, int32_t steps) override {
    float t = Moved(value, steps);
    // Clamped outright, so the ends are reached even when they lie off the grid.
    if (t > max_) return max_;
    if (t < min_) return min_;
    return Quantise(t);
  }
};

class CnvLinearXImpl : public CnvLinearBase {
 public:
  CnvLinearXImpl(float min, float max, float offValue, float resolution, int32_t precedence)
      : CnvLinearBase(min, max, resolution, precedence), off_(offValue) {}

  // Steps 1..0xFFFF weigh min and max by 65534 in all but divide by 65535;
  // the quantisation brings step 1 back to min and 0xFFFF to max.
  float StepToValue(AnalogStep step) override {
    if (step == 0) return off_;
    Extended s = step;
    float v = static_cast<float>(((s - 1) * max_ + (65535 - s) * min_) / 65535.0L);
    return Quantise(v);
  }
  AnalogStep ValueToStep(float value) override {
    if (value < min_) return 0;
    // min itself is step 1, because step 0 means off.
    if (value == min_) return 1;
    if (value >= max_) return 0xFFFF;
    Extended x = value;
    // The extra (max - x) term inverts StepToValue. 50 on 0..100 gives (3276750 + 50) / 100 =
    // 32768, and step 32768 gives 3276700 / 65535 ≈ 49.9992, which is quantised back to 50.
    return TruncateStep(((x - min_) * 65535 + (max_ - x)) / (static_cast<Extended>(max_) - min_));
  }
  // Stepping up from the off value stays off: leaving it is the caller's job.
  float AddSteps(float value, int32_t steps) override {
    float t = Moved(value, steps);
    if (t > max_) return max_;
    // Anything stepped below min becomes the off value, not min.
    if (t < min_) return off_;
    return Quantise(t);
  }
  float Clamp(float value) override {
    if (value > max_) return max_;
    // Below min means off, the same as in AddSteps.
    if (value < min_) return off_;
    return value;
  }
  bool IsOffValue(float value) override { return value == off_; }

 private:
  float off_;
};

struct ConverterKey {
  float min;
  float max;
  // 0 for the two mappings that have no off value.
  float off;
  float resolution;
  int32_t precedence;

  // Compares all five fields in order, so converters that differ in any one of them are cached
  // apart.
  bool operator<(const ConverterKey& o) const {
    return std::tie(min, max, off, resolution, precedence) <
           std::tie(o.min, o.max, o.off, o.resolution, o.precedence);
  }
};

using ConverterCache = std::map<ConverterKey, Ref<IAnalogConv>>;

ConverterCache& LogCache() {
  static ConverterCache cache;
  return cache;
}
ConverterCache& LinearCache() {
  static ConverterCache cache;
  return cache;
}
ConverterCache& LinearXCache() {
  static ConverterCache cache;
  return cache;
}

template <class Impl, class... Args>
bool GetOrCreate(ConverterCache& cache, const ConverterKey& key, Ref<IAnalogConv>* out,
                 Args... args) {
  // An existing entry is returned as it stands, so equal parameters share one converter.
  auto it = cache.find(key);
  if (it == cache.end()) {
    Ref<IAnalogConv> made;
    // On creation failure nothing is cached and false is returned; the trailing args go to Impl's
    // constructor.
    if (!CreateObject<RCObject2<Impl, NullStruct>>(NullStruct{}, &made, args...)) return false;
    it = cache.emplace(key, std::move(made)).first;
  }
  // out may be null, in which case the call only fills the cache.
  if (out) *out = it->second;
  return true;
}

}  // namespace

bool GetCnvLog(float min, float max, float resolution, int32_t precedence, Ref<IAnalogConv>* out) {
  return GetOrCreate<CnvLogImpl>(LogCache(), {min, max, 0.0f, resolution, precedence}, out, min,
                                 max, resolution, precedence);
}

bool GetCnvLinear(float min, float max, float resolution, int32_t precedence,
                  Ref<IAnalogConv>* out) {
  return GetOrCreate<CnvLinearImpl>(LinearCache(), {min, max, 0.0f, resolution, precedence}, out,
                                    min, max, resolution, precedence);
}

bool GetCnvLinearX(float min, float max, float offValue, float resolution, int32_t precedence,
                   Ref<IAnalogConv>* out) {
  return GetOrCreate<CnvLinearXImpl>(LinearXCache(), {min, max, offValue, resolution, precedence},
                                     out, min, max, offValue, resolution, precedence);
}

void ClearAnalogConvCaches() {
  // All entries are dropped, so later requests build new converters.
  LogCache().clear();
  LinearCache().clear();
  LinearXCache().clear();
}
