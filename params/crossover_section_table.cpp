#include "params/crossover_section.h"

// The sections of each crossover type. Multipliers and q values are the
// single-precision constants the filters were tuned with, widened.
//                                  design                        multiplier  q
const CrossoverSectionEntry CrossoverSectionTable[2 * kCrossoverTypeCount * kCrossoverSectionsPerType] = {
    // Butterworth low-pass
    {DesignLowPass1,              1.0f,       0.0f},      // 0 But6/0
    {DesignNoSection,             0.0f,       0.0f},      // 0 But6/1
    {DesignNoSection,             0.0f,       0.0f},      // 0 But6/2
    {DesignNoSection,             0.0f,       0.0f},      // 0 But6/3
    {DesignLowPass2,              1.0f,       0.707107f}, // 1 But12/0
    {DesignNoSection,             0.0f,       0.0f},      // 1 But12/1
    {DesignNoSection,             0.0f,       0.0f},      // 1 But12/2
    {DesignNoSection,             0.0f,       0.0f},      // 1 But12/3
    {DesignLowPass1,              1.0f,       0.0f},      // 2 But18/0
    {DesignLowPass2,              1.0f,       1.0f},      // 2 But18/1
    {DesignNoSection,             0.0f,       0.0f},      // 2 But18/2
    {DesignNoSection,             0.0f,       0.0f},      // 2 But18/3
    {DesignLowPass2,              1.0f,       0.541196f}, // 3 But24/0
    {DesignLowPass2,              1.0f,       1.306563f}, // 3 But24/1
    {DesignNoSection,             0.0f,       0.0f},      // 3 But24/2
    {DesignNoSection,             0.0f,       0.0f},      // 3 But24/3
    {DesignLowPass2,              1.0f,       0.517638f}, // 4 But36/0
    {DesignLowPass2,              1.0f,       0.707107f}, // 4 But36/1
    {DesignLowPass2,              1.0f,       1.931852f}, // 4 But36/2
    {DesignNoSection,             0.0f,       0.0f},      // 4 But36/3
    {DesignLowPass2,              1.0f,       0.509796f}, // 5 But48/0
    {DesignLowPass2,              1.0f,       0.601345f}, // 5 But48/1
    {DesignLowPass2,              1.0f,       0.899976f}, // 5 But48/2
    {DesignLowPass2,              1.0f,       2.562915f}, // 5 But48/3
    // Butterworth high-pass
    {DesignHighPass1,             1.0f,       0.0f},      // 0 But6/0
    {DesignNoSection,             0.0f,       0.0f},      // 0 But6/1
    {DesignNoSection,             0.0f,       0.0f},      // 0 But6/2
    {DesignNoSection,             0.0f,       0.0f},      // 0 But6/3
    {DesignHighPass2,             1.0f,       0.707107f}, // 1 But12/0
    {DesignNoSection,             0.0f,       0.0f},      // 1 But12/1
    {DesignNoSection,             0.0f,       0.0f},      // 1 But12/2
    {DesignNoSection,             0.0f,       0.0f},      // 1 But12/3
    {DesignHighPass1,             1.0f,       0.0f},      // 2 But18/0
    {DesignHighPass2,             1.0f,       1.0f},      // 2 But18/1
    {DesignNoSection,             0.0f,       0.0f},      // 2 But18/2
    {DesignNoSection,             0.0f,       0.0f},      // 2 But18/3
    {DesignHighPass2,             1.0f,       0.541196f}, // 3 But24/0
    {DesignHighPass2,             1.0f,       1.306563f}, // 3 But24/1
    {DesignNoSection,             0.0f,       0.0f},      // 3 But24/2
    {DesignNoSection,             0.0f,       0.0f},      // 3 But24/3
    {DesignHighPass2,             1.0f,       0.517638f}, // 4 But36/0
    {DesignHighPass2,             1.0f,       0.707107f}, // 4 But36/1
    {DesignHighPass2,             1.0f,       1.931852f}, // 4 But36/2
    {DesignNoSection,             0.0f,       0.0f},      // 4 But36/3
    {DesignHighPass2,             1.0f,       0.509796f}, // 5 But48/0
    {DesignHighPass2,             1.0f,       0.601345f}, // 5 But48/1
    {DesignHighPass2,             1.0f,       0.899976f}, // 5 But48/2
    {DesignHighPass2,             1.0f,       2.562915f}, // 5 But48/3
    // Bessel low-pass
    {DesignLowPass2,              1.0f,       0.5773503f}, // 6 Bes12/0
    {DesignNoSection,             0.0f,       0.0f},      // 6 Bes12/1
    {DesignNoSection,             0.0f,       0.0f},      // 6 Bes12/2
    {DesignNoSection,             0.0f,       0.0f},      // 6 Bes12/3
    {DesignLowPass1Scaled,        0.9375045f, 0.0f},      // 7 Bes18/0
    {DesignLowPass2,              1.023622f,  0.6907282f}, // 7 Bes18/1
    {DesignNoSection,             0.0f,       0.0f},      // 7 Bes18/2
    {DesignNoSection,             0.0f,       0.0f},      // 7 Bes18/3
    {DesignLowPass2,              0.9328774f, 0.5222082f}, // 8 Bes24/0
    {DesignLowPass2,              1.046118f,  0.8051366f}, // 8 Bes24/1
    {DesignNoSection,             0.0f,       0.0f},      // 8 Bes24/2
    {DesignNoSection,             0.0f,       0.0f},      // 8 Bes24/3
    {DesignLowPass2,              0.9079551f, 0.5103173f}, // 9 Bes36/0
    {DesignLowPass2,              0.9562101f, 0.6111959f}, // 9 Bes36/1
    {DesignLowPass2,              1.078227f,  1.023313f}, // 9 Bes36/2
    {DesignNoSection,             0.0f,       0.0f},      // 9 Bes36/3
    {DesignLowPass2,              0.8941314f, 0.505991f}, // 10 Bes48/0
    {DesignLowPass2,              0.9210925f, 0.5596092f}, // 10 Bes48/1
    {DesignLowPass2,              0.9819776f, 0.7108521f}, // 10 Bes48/2
    {DesignLowPass2,              1.100392f,  1.225669f}, // 10 Bes48/3
    // Bessel high-pass
    {DesignHighPass2,             1.0f,       0.5773503f}, // 6 Bes12/0
    {DesignNoSection,             0.0f,       0.0f},      // 6 Bes12/1
    {DesignNoSection,             0.0f,       0.0f},      // 6 Bes12/2
    {DesignNoSection,             0.0f,       0.0f},      // 6 Bes12/3
    {DesignHighPass1Scaled,       0.9375045f, 0.0f},      // 7 Bes18/0
    {DesignHighPass2,             1.023622f,  0.6907282f}, // 7 Bes18/1
    {DesignNoSection,             0.0f,       0.0f},      // 7 Bes18/2
    {DesignNoSection,             0.0f,       0.0f},      // 7 Bes18/3
    {DesignHighPass2,             0.9328774f, 0.5222082f}, // 8 Bes24/0
    {DesignHighPass2,             1.046118f,  0.8051366f}, // 8 Bes24/1
    {DesignNoSection,             0.0f,       0.0f},      // 8 Bes24/2
    {DesignNoSection,             0.0f,       0.0f},      // 8 Bes24/3
    {DesignHighPass2,             0.9079551f, 0.5103173f}, // 9 Bes36/0
    {DesignHighPass2,             0.9562101f, 0.6111959f}, // 9 Bes36/1
    {DesignHighPass2,             1.078227f,  1.023313f}, // 9 Bes36/2
    {DesignNoSection,             0.0f,       0.0f},      // 9 Bes36/3
    {DesignHighPass2,             0.8941314f, 0.505991f}, // 10 Bes48/0
    {DesignHighPass2,             0.9210925f, 0.5596092f}, // 10 Bes48/1
    {DesignHighPass2,             0.9819776f, 0.7108521f}, // 10 Bes48/2
    {DesignHighPass2,             1.100392f,  1.225669f}, // 10 Bes48/3
    // Linkwitz-Riley low-pass
    {DesignLowPass2,              1.0f,       0.5f},      // 11 Lin12/0
    {DesignNoSection,             0.0f,       0.0f},      // 11 Lin12/1
    {DesignNoSection,             0.0f,       0.0f},      // 11 Lin12/2
    {DesignNoSection,             0.0f,       0.0f},      // 11 Lin12/3
    {DesignLowPass2,              1.0f,       0.707107f}, // 12 Lin24/0
    {DesignLowPass2,              1.0f,       0.707107f}, // 12 Lin24/1
    {DesignNoSection,             0.0f,       0.0f},      // 12 Lin24/2
    {DesignNoSection,             0.0f,       0.0f},      // 12 Lin24/3
    {DesignLowPass2,              1.0f,       0.5f},      // 13 Lin36/0
    {DesignLowPass2,              1.0f,       1.0f},      // 13 Lin36/1
    {DesignLowPass2,              1.0f,       1.0f},      // 13 Lin36/2
    {DesignNoSection,             0.0f,       0.0f},      // 13 Lin36/3
    {DesignLowPass2,              1.0f,       0.541196f}, // 14 Lin48/0
    {DesignLowPass2,              1.0f,       1.306563f}, // 14 Lin48/1
    {DesignLowPass2,              1.0f,       0.541196f}, // 14 Lin48/2
    {DesignLowPass2,              1.0f,       1.306563f}, // 14 Lin48/3
    // Linkwitz-Riley high-pass
    {DesignHighPass2,             1.0f,       0.5f},      // 11 Lin12/0
    {DesignNoSection,             0.0f,       0.0f},      // 11 Lin12/1
    {DesignNoSection,             0.0f,       0.0f},      // 11 Lin12/2
    {DesignNoSection,             0.0f,       0.0f},      // 11 Lin12/3
    {DesignHighPass2,             1.0f,       0.707107f}, // 12 Lin24/0
    {DesignHighPass2,             1.0f,       0.707107f}, // 12 Lin24/1
    {DesignNoSection,             0.0f,       0.0f},      // 12 Lin24/2
    {DesignNoSection,             0.0f,       0.0f},      // 12 Lin24/3
    {DesignHighPass2,             1.0f,       0.5f},      // 13 Lin36/0
    {DesignHighPass2,             1.0f,       1.0f},      // 13 Lin36/1
    {DesignHighPass2,             1.0f,       1.0f},      // 13 Lin36/2
    {DesignNoSection,             0.0f,       0.0f},      // 13 Lin36/3
    {DesignHighPass2,             1.0f,       0.541196f}, // 14 Lin48/0
    {DesignHighPass2,             1.0f,       1.306563f}, // 14 Lin48/1
    {DesignHighPass2,             1.0f,       0.541196f}, // 14 Lin48/2
    {DesignHighPass2,             1.0f,       1.306563f}, // 14 Lin48/3
};
