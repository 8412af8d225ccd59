/*
 * Designs the biquad sections of crossover filters by bilinear transform at 48 kHz, with
 * pre-warped K = tan(pi f / 48000). A caller gets a type's four table entries from
 * CrossoverSections and passes each entry's multiplier and q to its design function. That function
 * fills the feedback and feed-forward coefficients and returns b0. First-order designs share
 * FirstOrder, second-order designs SecondOrder; the caller applies the returned denominator as b0.
 */
#include "params/crossover_section.h"

#include <cmath>
#include <numbers>

namespace {

// pi / 48000 as the single-precision constant it has always been, widened.
constexpr double kPrewarp = static_cast<double>(static_cast<float>(std::numbers::pi / 48000.0));

// fb1 = (1-K)/(1+K), returning 1+K. ff1 = +1 gives the low-pass numerator x[n]+x[n-1], and -1 the
// high-pass x[n]-x[n-1]. At K = 1 (12 kHz), fb1 is 0 and the low-pass b0 is gain/2.
double FirstOrder(double k, float ff1, CrossoverSection* out) {
  out->fb1 = static_cast<float>((1.0 - k) / (1.0 + k));
  out->fb2 = 0.0f;
  out->ff1 = ff1;
  out->ff2 = 0.0f;
  return 1.0 + k;
}

// Fills the section and returns its denominator D = 1 + K/q + K^2.
double SecondOrder(double k, double q, float ff1, CrossoverSection* out) {
  // For K = 1 and q = 0.707107, d is about 3.414, fb1 is 0, fb2 is about -0.172 and the low-pass
  // b0 is about 0.293 times gain. ff1 = ±2 with ff2 = 1 gives 1 ± 2z^-1 + z^-2.
  const double k2 = k * k;
  const double kq = k / q;
  const double d = 1.0 + kq + k2;
  out->fb1 = static_cast<float>(2.0 * (1.0 - k2) / d);
  out->fb2 = static_cast<float>(-(1.0 - kq + k2) / d);
  out->ff1 = ff1;
  out->ff2 = 1.0f;
  return d;
}

}  // namespace

double DesignLowPass1(double freq, double, double, double gain, CrossoverSection* out) {
  const double k = std::tan(freq * kPrewarp);
  return gain * k / FirstOrder(k, 1.0f, out);
}

double DesignHighPass1(double freq, double, double, double gain, CrossoverSection* out) {
  const double k = std::tan(freq * kPrewarp);
  return gain / FirstOrder(k, -1.0f, out);
}

double DesignLowPass1Scaled(double freq, double multiplier, double, double gain,
                            CrossoverSection* out) {
  const double k = std::tan(freq * kPrewarp) * multiplier;
  return gain * k / FirstOrder(k, 1.0f, out);
}

double DesignHighPass1Scaled(double freq, double multiplier, double, double gain,
                             CrossoverSection* out) {
  // The multiplier divides K here, so a multiplier above 1 lowers the high-pass edge.
  const double k = std::tan(freq * kPrewarp) / multiplier;
  return gain / FirstOrder(k, -1.0f, out);
}

double DesignLowPass2(double freq, double multiplier, double q, double gain,
                      CrossoverSection* out) {
  const double k = std::tan(freq * kPrewarp) * multiplier;
  const double k2 = k * k;
  return gain * k2 / SecondOrder(k, q, 2.0f, out);
}

double DesignHighPass2(double freq, double multiplier, double q, double gain,
                       CrossoverSection* out) {
  const double k = std::tan(freq * kPrewarp) / multiplier;
  return gain / SecondOrder(k, q, -2.0f, out);
}

double DesignNoSection(double, double, double, double gain, CrossoverSection* out) {
  *out = CrossoverSection{0.0f, 0.0f, 0.0f, 0.0f};
  return gain;
}

// Example: type 8 (Bes24) lies in the Bessel family (first type 6, first row 48), giving row 48 +
// 2*4 = 56. On the high-pass side, 5*4 more gives 76, the first Bes24 high-pass row. Negative
// types and types above 14 match no family.
const CrossoverSectionEntry* CrossoverSections(int32_t type, bool highPass) {
  // First type and row offset of each family's low-pass block.
  struct Family {
    int32_t firstType;
    int32_t typeCount;
    int32_t firstRow;
  };
  constexpr Family kFamilies[] = {
      {0, 6, 0},    // Butterworth: low 0..23, high 24..47
      {6, 5, 48},   // Bessel: low 48..67, high 68..87
      {11, 4, 88},  // Linkwitz-Riley: low 88..103, high 104..119
  };
  for (const Family& f : kFamilies) {
    if (type < f.firstType || type >= f.firstType + f.typeCount) continue;
    int32_t row = f.firstRow + (type - f.firstType) * kCrossoverSectionsPerType;
    if (highPass) row += f.typeCount * kCrossoverSectionsPerType;
    return &CrossoverSectionTable[row];
  }
  return nullptr;
}
