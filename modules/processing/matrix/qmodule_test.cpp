#include "modules/processing/matrix/qmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dspbuild/optimizer_test_doubles.h"
#include "modules/processing/family_test_support.h"
#include "dspbuild/proc_obj_builder.h"
#include "framework/step_test_support.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/matrix/param_and_meter.h"
#include "params/processing_parameter_set.h"

using namespace optimizer_doubles;

namespace {

// An N x N matrix's parameters and its DSP module.
struct Matrix : DspModuleFixture<MatrixHS::ParamAndMeter> {
  explicit Matrix(int32_t n) {
    static const uint8_t mute[MatrixHS::kMaxChannels][MatrixHS::kMaxChannels] = {};
    static const float level[MatrixHS::kMaxChannels][MatrixHS::kMaxChannels] = {};
    RequireStep(MatrixHS::CreateParamAndMeter(n, n, mute, level, &parameters) && parameters);
    RequireStep(MatrixHS::CreateQModule("Mat", parameters.get(), &module) && module);
  }

  // What the gain set of input i into output j hands its writers.
  bool SetWrites(int32_t i, int32_t j, float value, uint32_t size = 4) {
    return Write(i * parameters->GetOutputs() + j, value, size);
  }
  // The gain table's word at element index.
  float Gain(int32_t index) const { return Float(4 * index); }
  uint32_t Word(int32_t index) const { return table.Word(1, 4 * index); }
};

TEST(MatrixHSQModule, EachCrosspointLandsAtItsPlaceInCoefficientOrder) {
  Matrix m(5);  // B = 8: two groups of four outputs
  m.Allocate();
  struct Case {
    int32_t input;
    int32_t output;
    float value;
    int32_t element;  // 4 x 5 x floor(o / 4) + 4i + o mod 4
  };
  const Case cases[] = {
      {0, 0, 0.5f, 0}, {0, 3, 0.25f, 3}, {1, 0, 0.125f, 4}, {4, 3, 2.0f, 19}, {1, 4, 0.75f, 24}, {4, 4, 1.5f, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_TRUE(m.SetWrites(c.input, c.output, c.value));
    EXPECT_EQ(m.Gain(c.element), c.value);
  }
  EXPECT_EQ(m.Word(1), 0xC5C5C5C5u) << "no other word is touched";
  EXPECT_FALSE(m.table.Overran());
  // A value shorter than a float is not taken.
  EXPECT_FALSE(m.SetWrites(2, 2, 3.0f, 2));
}

TEST(MatrixHSQModule, WritesBeforeTheTableAreKeptForIt) {
  {
    Matrix m(2);
    EXPECT_TRUE(m.SetWrites(1, 0, 0.5f));
    m.Allocate();
    EXPECT_EQ(m.Gain(4), 0.5f);
    EXPECT_EQ(m.Gain(0), 0.0f);
  }
  {
    // Nothing set before: the procedure's table is left as it is.
    Matrix m(2);
    m.Allocate();
    EXPECT_EQ(m.Word(0), 0xC5C5C5C5u);
  }
}

TEST(MatrixHSQModule, AReleasedModuleLeavesItsSets) {
  Matrix m(2);
  auto* set = static_cast<ProcessingParameterSet*>(m.parameters->ParameterSetAt(0));
  // The module's writer refuses a short value; a set without listeners
  // answers true.
  const float value = 1.0f;
  EXPECT_FALSE(set->WriteToListeners(&value, 2, 0));
  m.module.Reset();
  EXPECT_TRUE(set->WriteToListeners(&value, 2, 0));
}

}  // namespace
