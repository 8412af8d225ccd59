#pragma once
// How a crossover edge becomes filter sections: each crossover type (the
// codes of CPPCrsovrType, 0 But6 .. 14 Lin48) at an edge frequency is a
// cascade of up to four first- or second-order sections, designed for a
// sample rate of 48 kHz by bilinear transform with a pre-warped frequency.

#include <cstdint>

// One biquad section. The feedback signs are those of an added term:
//   y[n] = b0 * (x[n] + ff1 x[n-1] + ff2 x[n-2]) + fb1 y[n-1] + fb2 y[n-2]
// b0 is what the design function returns.
struct CrossoverSection {
  float fb1;
  float fb2;
  float ff1;
  float ff2;
};

// Each fills *out and returns b0. freq in Hz; the frequency multiplier scales
// the pre-warped frequency (multiplied on the low-pass side, divided on the
// high-pass side); first-order designs ignore q, the unscaled ones the
// multiplier too. The coefficients are single precision, the arithmetic
// double.
double DesignLowPass1(double freq, double multiplier, double q, double gain, CrossoverSection* out);
double DesignHighPass1(double freq, double multiplier, double q, double gain,
                       CrossoverSection* out);
double DesignLowPass1Scaled(double freq, double multiplier, double q, double gain,
                            CrossoverSection* out);
double DesignHighPass1Scaled(double freq, double multiplier, double q, double gain,
                             CrossoverSection* out);
double DesignLowPass2(double freq, double multiplier, double q, double gain, CrossoverSection* out);
double DesignHighPass2(double freq, double multiplier, double q, double gain,
                       CrossoverSection* out);
// A pass-through: zero coefficients, b0 = gain.
double DesignNoSection(double freq, double multiplier, double q, double gain,
                       CrossoverSection* out);

using CrossoverSectionDesign = double (*)(double freq, double multiplier, double q, double gain,
                                          CrossoverSection* out);

struct CrossoverSectionEntry {
  CrossoverSectionDesign design;
  double multiplier;
  double q;
};

inline constexpr int32_t kCrossoverTypeCount = 15;
inline constexpr int32_t kCrossoverSectionsPerType = 4;

// Four entries per type, applied in cascade, held by filter family side by
// side: Butterworth low-pass (types 0-5), Butterworth high-pass, Bessel
// low-pass (6-10), Bessel high-pass, Linkwitz-Riley low-pass (11-14),
// Linkwitz-Riley high-pass.
extern const CrossoverSectionEntry
    CrossoverSectionTable[2 * kCrossoverTypeCount * kCrossoverSectionsPerType];

// The four entries of one type and side; null for a type outside 0..14.
const CrossoverSectionEntry* CrossoverSections(int32_t type, bool highPass);
