// The limiters and meters example built in full: the blocks as they land in
// DSP memory, with the words the parameters wrote, and the meters the design
// modules hand out afterwards.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/qex_config_interfaces.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/dynamics/peakrmslimiter/gmodule.h"
#include "params/processing_parameter_set.h"

namespace {

// What a host's parameter update hands the writers of set index of a
// limiter.
template <class T>
bool Push(IQexConfigSetup* config, const char* name, int32_t index, T value) {
  Ref<IGUIModule> module;
  if (!config->FindModule(name, false, &module)) return false;
  auto* params = static_cast<PeakRmsLimiter::GModule*>(module.get())->GetParamAndMeter();
  auto* set = static_cast<ProcessingParameterSet*>(params->ParameterSetAt(index));
  return set && set->WriteToListeners(&value, sizeof value, 0);
}

float AsFloat(uint32_t word) {
  float value = 0.0f;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

TEST(LimiterMeterFullBuild, BlocksOfTheShippedExample) {
  BuiltExample built;
  ASSERT_TRUE(built.Load("limiter_meter.txt"));
  IQexConfigSetup* config = built.config.get();
  EXPECT_NE(built.log.find("PeakRmsLimiter(M) work memory"), std::string::npos);
  EXPECT_NE(built.log.find("PeakRmsLimiter(S) work memory"), std::string::npos);
  using namespace PeakRmsLimiter;
  // Vocal: {S, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON}; Program: {M, -3,
  // 10, 0.5, 50, OFF, -12, 500, 1500}, its soft clipper left out (off).
  ASSERT_TRUE(Push(config, "VocalLimit", kRmsThresholdSet, -10.0f));
  ASSERT_TRUE(Push(config, "VocalLimit", kPkThresholdSet, -6.0f));
  ASSERT_TRUE(Push(config, "VocalLimit", kPkAttackSet, 0.001f));
  ASSERT_TRUE(Push(config, "VocalLimit", kRmsReleaseSet, 2.0f));
  ASSERT_TRUE(Push(config, "ProgramLimit", kInputSelectorSet, int32_t{2}));
  ASSERT_TRUE(Push(config, "ProgramLimit", kRmsThresholdSet, -12.0f));
  ASSERT_TRUE(Push(config, "ProgramLimit", kPkThresholdSet, -3.0f));
  ASSERT_TRUE(Push(config, "ProgramLimit", kSoftClipperSet, uint32_t{0}));
  ASSERT_TRUE(built.LayOut());
  const auto& memory = built.memory;

  // Blocks by their routine words: the peak meter over two channels, the
  // RMS meter over three, the capacity-1 mono and stereo limiters.
  auto find = [&](uint32_t routine, uint32_t second) {
    for (uint32_t at : built.Blocks(routine)) {
      if (memory->Word(at + 4) == second) return at;
    }
    return 0u;
  };
  const uint32_t peakMeter = find(0x17E80, 2);
  const uint32_t rmsMeter = find(0xEE80, 3);
  ASSERT_NE(peakMeter, 0u);
  ASSERT_NE(rmsMeter, 0u);
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(memory->Word(rmsMeter + 24 + 4 * k), NullSignalAddress) << k;

  const std::vector<uint32_t> monos = built.Blocks(0x9304);
  const std::vector<uint32_t> stereos = built.Blocks(0x73D0);
  ASSERT_FALSE(monos.empty());
  ASSERT_FALSE(stereos.empty());
  const uint32_t mono = monos.back();
  const uint32_t stereo = stereos.back();
  const uint32_t vocal = memory->Word(mono + 4);
  EXPECT_FLOAT_EQ(AsFloat(memory->Word(vocal + 0)), -0.35f);
  EXPECT_FLOAT_EQ(AsFloat(memory->Word(vocal + 4)), 0.001f);
  EXPECT_FLOAT_EQ(AsFloat(memory->Word(vocal + 12)), -0.5f);
  EXPECT_FLOAT_EQ(AsFloat(memory->Word(vocal + 20)), 2.0f);
  EXPECT_EQ(memory->Word(vocal + 44), 1u);
  const uint32_t program = memory->Word(stereo + 4);
  EXPECT_FLOAT_EQ(AsFloat(memory->Word(program + 0)), -0.2f);
  EXPECT_FLOAT_EQ(AsFloat(memory->Word(program + 12)), -0.6f);
  EXPECT_EQ(memory->Word(program + 44), 0u);
  EXPECT_EQ(memory->Word(program + 48), 2u);

  const std::pair<const char*, int32_t> meters[] = {
      {"VocalLimit", 3}, {"ProgramLimit", 3}, {"InputLevels", 2}, {"OutputLevels", 3}};
  for (const auto& [name, words] : meters) {
    SCOPED_TRACE(name);
    Ref<IGUIModule> module;
    ASSERT_TRUE(config->FindModule(name, false, &module));
    Ref<IMeterInfo> meter;
    ASSERT_TRUE(module->GetMeterInfo(&meter));
    EXPECT_EQ(meter->GetWordCount(), words);
  }
}

}  // namespace
