#pragma once
// Test support for the gate and the ducker, which read the same record.

#include <gtest/gtest.h>

#include <bit>

#include "modules/dynamics/gate/tables.h"

namespace gate_test {

// Every field of a record read from a design text; the attack and release
// are always the detector's own.
inline void ExpectRecord(const Gate::ParamSet& got, const Gate::ParamSet& expected) {
  EXPECT_EQ(got.stereo, expected.stereo);
  EXPECT_EQ(got.inputSelector, expected.inputSelector);
  EXPECT_EQ(std::bit_cast<uint32_t>(got.attack), 0x3851B718u);
  EXPECT_EQ(got.release, 0.08f);
  EXPECT_FLOAT_EQ(got.threshold, expected.threshold);
  EXPECT_FLOAT_EQ(got.range, expected.range);
  EXPECT_FLOAT_EQ(got.gateAttack, expected.gateAttack);
  EXPECT_FLOAT_EQ(got.hold, expected.hold);
  EXPECT_FLOAT_EQ(got.decay, expected.decay);
  EXPECT_EQ(got.bypass, expected.bypass);
}

}  // namespace gate_test
