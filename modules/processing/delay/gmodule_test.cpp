/*
 * Tests the DELAY design module. Make builds a module through Delay::CreateModule with a fake
 * setup, and each test reads back one thing from it: the parsed taps, parameter lookup by tap
 * path, the level and mute channel names, or the quantized DSP module. The first test also runs
 * ParseSetupText on the same text, so the parser and the module creator must agree on which texts
 * succeed.
 */
#include "modules/processing/delay/gmodule.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/action.h"
#include "dspbuild/module_setup_test_double.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/family_test_support.h"

namespace {

bool Make(const char* text, Ref<IGUIModule>* out) {
  FakeModuleSetup setup;
  ConfigTextCursor cursor(text, true);
  Ref<IAction> action;
  return Delay::CreateModule("D", "", 5, &cursor, &setup, &action, out);
}

Delay::GModule* G(const Ref<IGUIModule>& module) { return static_cast<Delay::GModule*>(module.get()); }

TEST(DelayText, TapCountAndOneGroupPerTap) {
  struct Case {
    const char* text;
    bool ok;
    int32_t taps;
    float time1;
    uint8_t bypass1;
    float time2;
    uint8_t bypass2;
  };
  // Times are given in samples at 48 kHz and read back as seconds: 4800 gives 0.1, 480 gives 0.01
  // and 960 gives 0.02. Loose separators, "(10 ms)" notes and a missing comma before ON are all
  // accepted. Counts of 3 and 16 are refused, and so are too few groups and groups that lack a
  // time or a bypass.
  const Case cases[] = {
      {"{1}:{4800, OFF}", true, 1, 0.1f, 0, 0.0f, 0},
      {"{2}:{480, OFF}:{960, ON}", true, 2, 0.01f, 0, 0.02f, 1},
      {"{2},{480, OFF}{960, ON}", true, 2, 0.01f, 0, 0.02f, 1},
      {"{2}:{480 (10 ms), OFF}:{960 (20 ms) ON}", true, 2, 0.01f, 0, 0.02f, 1},
      {"{3}:{48, OFF}:{48, OFF}:{48, OFF}", false, 0, 0, 0, 0, 0},
      {"{16}:{48, OFF}", false, 0, 0, 0, 0, 0},
      {"{2}:{480, OFF}", false, 0, 0, 0, 0, 0},
      {"{1}:{OFF}", false, 0, 0, 0, 0, 0},
      {"{1}:{480}", false, 0, 0, 0, 0, 0},
      {"{1}", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor cursor(c.text, true);
    Delay::ParamSet record;
    ASSERT_EQ(Delay::ParseSetupText(cursor, &record), c.ok);
    Ref<IGUIModule> module;
    EXPECT_EQ(Make(c.text, &module), c.ok);
    // A failed text leaves no module to read back, so only the success cases check the fields.
    if (!c.ok) continue;
    EXPECT_EQ(record.taps, c.taps);
    EXPECT_FLOAT_EQ(record.time[0], c.time1);
    EXPECT_EQ(record.bypass[0], c.bypass1);
    EXPECT_FLOAT_EQ(record.time[1], c.time2);
    EXPECT_EQ(record.bypass[1], c.bypass2);
    // The tap count sits above bit 16, so 2 taps give (2 << 16) + 12 = 131084.
    EXPECT_EQ(G(module)->GetGroupingType(), (c.taps << 16) + 12);
  }
}

TEST(DelayModule, ParametersByTapNumber) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{2}:{480, OFF}:{960, ON}", &module));
  struct Case {
    const char* path;
    bool found;
    int32_t error;
  };
  // "1>2" names bypass by its UAP number. Taps 0 and 3 fall outside the 2 taps and set error 2,
  // and a path without '>' sets error 99.
  const Case cases[] = {
      {"1>TIME", true, 0}, {"2>BYPASS", true, 0}, {"1>2", true, 0},
      {"3>TIME", false, 2}, {"0>TIME", false, 2}, {"TIME", false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The error is cleared first so that a case never reads the value a previous case left.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(module->FindParameter(c.path, nullptr, &uap), c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastLookupError(), c.error);
    }
  }
  // A bypass that is ON writes "O" and one that is OFF writes "F", and the path is written with
  // numbers rather than keywords.
  EXPECT_EQ(ParameterText(module.get(), "2>BYPASS"), "D>2>2=O;");
  EXPECT_EQ(ParameterText(module.get(), "1>BYPASS"), "D>1>2=F;");
}

TEST(DelayModule, LevelMuteNamesOnePerTap) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{2}:{480, OFF}:{960, ON}", &module));
  const char* level = nullptr;
  const char* mute = nullptr;
  // Channel 1 is tap 2, and the return value is the tap count. Channels from 2 upward, 0xFFFFFFFF
  // included, give 0.
  ASSERT_EQ(G(module)->GetLevelMuteNames(1, &level, &mute), 2);
  EXPECT_STREQ(level, "2>1");
  EXPECT_STREQ(mute, "2>2");
  ASSERT_EQ(G(module)->GetLevelMuteNames(0, &level, &mute), 2);
  EXPECT_STREQ(level, "1>1");
  EXPECT_STREQ(mute, "1>2");
  EXPECT_EQ(G(module)->GetLevelMuteNames(2, &level, &mute), 0);
  EXPECT_EQ(G(module)->GetLevelMuteNames(0xFFFFFFFFu, &level, &mute), 0);

  Ref<IUserAccessibleParameter> time, bypass;
  EXPECT_EQ(G(module)->GetLevelMute(1, &time, &bypass), 2);
  EXPECT_TRUE(time);
  EXPECT_TRUE(bypass);
}

TEST(DelayModule, QuantizesToOneDelayModuleOfItsTapType) {
  struct Case {
    const char* text;
    int32_t type;
  };
  // Tap counts 1, 2, 4 and 8 map to module types 40 to 43, following kTapTypes.
  const Case cases[] = {
      {"{1}:{48, OFF}", 40},
      {"{2}:{48, OFF}:{48, OFF}", 41},
      {"{4}:{1,F}:{2,F}:{3,F}:{4,F}", 42},
      {"{8}:{1,F}:{2,F}:{3,F}:{4,F}:{5,F}:{6,F}:{7,F}:{8,F}", 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(c.text, &module));
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(module->Quantize(&helper));
    ASSERT_EQ(helper.modules.size(), 1u);
    EXPECT_EQ(helper.modules[0]->GetType(), c.type);
    Ref<IUnknown> terminal;
    EXPECT_TRUE(helper.modules[0]->FindTerminal("A1", &terminal));
    EXPECT_TRUE(helper.modules[0]->FindTerminal("B1", &terminal));
  }
}

}  // namespace
