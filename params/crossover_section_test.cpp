/*
 * Checks the crossover section designs against the bilinear-transform formulas they must
 * reproduce, and checks the tables of sections that make up each crossover type. Single sections
 * are compared coefficient by coefficient. Whole cascades are checked by evaluating the transfer
 * function on the unit circle at 48 kHz: full gain in the passband, deep attenuation three octaves
 * out, and the family's level at the edge frequency.
 */
#include "params/crossover_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace {

// Rounded through float because the expectations below compare coefficients exactly, so k must
// come out of the same single-precision constant the designs use.
const double kC = static_cast<double>(static_cast<float>(std::numbers::pi / 48000.0));

// |H| of one section at freq (48 kHz), with the sign convention of the
// section: feedback terms are added.
double Magnitude(const CrossoverSection& s, double b0, double freq) {
  // z1 is z^-1 at freq, e^(-j*2*pi*freq/48000), so ff and fb multiply one- and two-sample delays.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * freq / 48000.0);
  const std::complex<double> z2 = z1 * z1;
  // Feedback is added to the output in the section, so the feedback terms enter the denominator
  // with a minus sign.
  return std::abs(b0 * (1.0 + double{s.ff1} * z1 + double{s.ff2} * z2) /
                  (1.0 - double{s.fb1} * z1 - double{s.fb2} * z2));
}

// The cascade of a type at its edge frequency, in dB.
double CascadeDb(int32_t type, bool highPass, double edge, double at) {
  // The loop assumes a valid type, since CrossoverSections returns null for an out-of-range type.
  const CrossoverSectionEntry* entries = CrossoverSections(type, highPass);
  double magnitude = 1.0;
  for (int32_t i = 0; i < kCrossoverSectionsPerType; ++i) {
    CrossoverSection s;
    double b0 = entries[i].design(edge, entries[i].multiplier, entries[i].q, 1.0, &s);
    // A DesignNoSection entry has no filter shape; it contributes only the gain it returns, here
    // 1.0.
    magnitude *= entries[i].design == DesignNoSection ? b0 : Magnitude(s, b0, at);
  }
  // Example: two sections each at 1/sqrt(2) multiply to 0.5, which is -6.0206 dB.
  return 20.0 * std::log10(magnitude);
}

TEST(CrossoverSection, SecondOrderLowPassCoefficients) {
  CrossoverSection s;
  const double b0 = DesignLowPass2(1000.0, 1.0, 0.707107, 1.0, &s);
  const double k = std::tan(1000.0 * kC);
  // At 1000 Hz, k is about 0.06554 and d about 1.09699, which gives b0 of about 0.003916.
  const double d = 1.0 + k / 0.707107 + k * k;
  // The low-pass numerator is fixed at 1, 2, 1; all the frequency dependence is in b0 and the
  // feedback terms.
  EXPECT_EQ(s.ff1, 2.0f);
  EXPECT_EQ(s.ff2, 1.0f);
  EXPECT_DOUBLE_EQ(b0, k * k / d);
  EXPECT_EQ(s.fb1, static_cast<float>(2.0 * (1.0 - k * k) / d));
  EXPECT_EQ(s.fb2, static_cast<float>(-(1.0 - k / 0.707107 + k * k) / d));
  // The gain scales b0 only.
  CrossoverSection t;
  EXPECT_DOUBLE_EQ(DesignLowPass2(1000.0, 1.0, 0.707107, 0.5, &t), 0.5 * b0);
  EXPECT_EQ(t.fb1, s.fb1);
}

TEST(CrossoverSection, NoSectionPassesTheGain) {
  // Every coefficient starts at 9 so that the checks below show each one is written with 0.
  CrossoverSection s{9.0f, 9.0f, 9.0f, 9.0f};
  EXPECT_EQ(DesignNoSection(1000.0, 2.0, 3.0, 0.25, &s), 0.25);
  EXPECT_EQ(s.fb1, 0.0f);
  EXPECT_EQ(s.fb2, 0.0f);
  EXPECT_EQ(s.ff1, 0.0f);
  EXPECT_EQ(s.ff2, 0.0f);
}

TEST(CrossoverSection, FirstOrderDesignsAndTheirScaling) {
  struct Case {
    const char* name;
    CrossoverSectionDesign design;
    // The scaled designs multiply (low-pass) or divide (high-pass) the warped frequency by the
    // multiplier; the plain ones ignore it, and all four ignore q (5.0 here).
    double k;  // the pre-warped frequency the design must use
    float ff1;
    bool lowPass;
  };
  const double k = std::tan(2000.0 * kC);
  const Case cases[] = {
      {"low-pass", DesignLowPass1, k, 1.0f, true},
      {"high-pass", DesignHighPass1, k, -1.0f, false},
      {"scaled low-pass", DesignLowPass1Scaled, k * 0.9375045, 1.0f, true},
      {"scaled high-pass", DesignHighPass1Scaled, k / 0.9375045, -1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrossoverSection s;
    const double b0 = c.design(2000.0, 0.9375045, 5.0, 2.0, &s);
    // A gain of 2 doubles b0: the low-pass gives 2k/(1+k) and the high-pass 2/(1+k).
    EXPECT_DOUBLE_EQ(b0, c.lowPass ? 2.0 * c.k / (1.0 + c.k) : 2.0 / (1.0 + c.k));
    EXPECT_EQ(s.fb1, static_cast<float>((1.0 - c.k) / (1.0 + c.k)));
    EXPECT_EQ(s.fb2, 0.0f);
    EXPECT_EQ(s.ff1, c.ff1);
    EXPECT_EQ(s.ff2, 0.0f);
  }
}

TEST(CrossoverSection, Bessel18StartsWithAScaledFirstOrderSection) {
  const CrossoverSectionEntry* low = CrossoverSections(7, false);
  const CrossoverSectionEntry* high = CrossoverSections(7, true);
  EXPECT_EQ(low[0].design, DesignLowPass1Scaled);
  EXPECT_EQ(high[0].design, DesignHighPass1Scaled);
  // The table holds the multiplier and q as doubles converted from float, hence the float literals
  // in these comparisons.
  EXPECT_EQ(low[0].multiplier, static_cast<double>(0.9375045f));
  EXPECT_EQ(high[1].q, static_cast<double>(0.6907282f));
  EXPECT_EQ(low[2].design, DesignNoSection);
  // Types 0 to 14 exist; both 15 and -1 give null.
  EXPECT_EQ(CrossoverSections(15, false), nullptr);
  EXPECT_EQ(CrossoverSections(-1, true), nullptr);
}

// Every type passes its band at full gain; at the edge Butterworth types are
// 3 dB down and Linkwitz-Riley types 6 dB down, on both sides.
TEST(CrossoverSection, EveryTypeHasTheResponseOfItsFamily) {
  const double edge = 1200.0;
  for (int32_t type = 0; type < kCrossoverTypeCount; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    // The low-pass is read at DC and the high-pass at Nyquist (24 kHz), where each must pass at 0
    // dB.
    EXPECT_NEAR(CascadeDb(type, false, edge, 0.0), 0.0, 1e-4);
    EXPECT_NEAR(CascadeDb(type, true, edge, 24000.0), 0.0, 1e-4);
    // Three octaves (8x) from the edge, even the first-order But6 falls by more than 17 dB, about
    // 6 dB per octave.
    EXPECT_LT(CascadeDb(type, false, edge, 8.0 * edge), -17.0);
    EXPECT_LT(CascadeDb(type, true, edge, edge / 8.0), -17.0);
    // Types 0-5 are Butterworth (-3.0103 dB, half the power) and 11-14 Linkwitz-Riley (-6.0206 dB,
    // half the amplitude); the Bessel types 6-10 have no fixed edge level and are skipped.
    double atEdge = type <= 5 ? -3.0103 : type >= 11 ? -6.0206 : NAN;
    if (std::isnan(atEdge)) continue;
    EXPECT_NEAR(CascadeDb(type, false, edge, edge), atEdge, 2e-3);
    EXPECT_NEAR(CascadeDb(type, true, edge, edge), atEdge, 2e-3);
  }
}

}  // namespace
