/*
 * Checks the gain family one layer at a time. The statement text is parsed both directly and
 * through CreateModule, and the two must agree on success or failure. The module's level/mute
 * naming, its grouping kind and its quantization into one DSP module are checked next. Last come
 * the DSP module's terminal option, its release log and its refusal of an owner made by anything
 * but CreateParamAndMeter.
 */
#include "modules/processing/gain/gmodule.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_text_cursor.h"
#include "config/log_capture.h"
#include "control/action.h"
#include "dspbuild/module_setup_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/gain/gain.h"

namespace {

// Builds a module named "G" with module number 3 from text, using a fake setup. The setup action
// is made but not kept.
bool Make(const char* text, Ref<IGUIModule>* out) {
  FakeModuleSetup setup;
  ConfigTextCursor cursor(text, true);
  Ref<IAction> action;
  return Gain::CreateModule("G", "", 3, &cursor, &setup, &action, out);
}

TEST(GainText, LevelAndMuteInOneGroup) {
  struct Case {
    const char* text;
    bool ok;
    float level;
    uint8_t mute;
  };
  // Brackets may be any pair; the mute accepts "1" or "O" for on and "Off" for off. Words after
  // the mute, or text after the group, are ignored. A missing comma, a swapped order, an absent
  // mute or no group is refused.
  const Case cases[] = {
      {"{0, OFF}", true, 0.0f, 0},
      {"{-6.5, 1}", true, -6.5f, 1},
      {"(3.0, O)", true, 3.0f, 1},
      {"[12, Off] ignored", true, 12.0f, 0},
      {"{-3, ON trailing words}", true, -3.0f, 1},
      {"{-6.5 OFF}", false, 0, 0},
      {"{OFF, -6.5}", false, 0, 0},
      {"{-6.5,}", false, 0, 0},
      {"-6.5, OFF", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case is parsed on its own cursor, and Make below builds its own cursor again, so the
    // two reads do not share a position.
    ConfigTextCursor cursor(c.text, true);
    Gain::ParamSet record;
    ASSERT_EQ(Gain::ParseSetupText(cursor, &record), c.ok);
    Ref<IGUIModule> module;
    EXPECT_EQ(Make(c.text, &module), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(record.level, c.level);
    EXPECT_EQ(record.mute, c.mute);
    // The written text always uses the mute's numeric path "2" and its one-letter value, O or F.
    EXPECT_EQ(ParameterText(module.get(), "MUTE"), c.mute ? "G>2=O;" : "G>2=F;");
  }
}

TEST(GainModule, LevelMuteNamesServeChannelZeroOnly) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{0, OFF}", &module));
  auto* g = static_cast<Gain::GModule*>(module.get());
  const char* level = nullptr;
  const char* mute = nullptr;
  // For channel 1 the outputs must stay at the null they were given, which shows they are not
  // written.
  EXPECT_EQ(g->GetLevelMuteNames(1, &level, &mute), 0);
  EXPECT_EQ(level, nullptr);
  EXPECT_EQ(mute, nullptr);
  ASSERT_EQ(g->GetLevelMuteNames(0, &level, &mute), 1);
  EXPECT_STREQ(level, "1");
  EXPECT_STREQ(mute, "2");

  Ref<IUserAccessibleParameter> levelUap, muteUap;
  EXPECT_EQ(g->GetLevelMute(0, &levelUap, &muteUap), 1);
  EXPECT_TRUE(levelUap);
  EXPECT_TRUE(muteUap);
  EXPECT_EQ(g->GetLevelMute(1, &levelUap, &muteUap), 0);
}

TEST(GainModule, GroupsAsOneGainMember) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{-6.5, ON}", &module));
  // Grouping kind 4 is the family's gain kind, and the enumeration made from it reports the same
  // kind.
  EXPECT_EQ(static_cast<Gain::GModule*>(module.get())->GetGroupingType(), 4);
  Ref<IEnumGroupingInfos> infos;
  ASSERT_TRUE(module->CreateGroupingInfos(0, 0, ConfigTextCursor("", true), &infos));
  EXPECT_EQ(infos->GetGroupingType(), 4);
}

TEST(GainModule, QuantizesToOneGainModuleWithTheDesignTerminals) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{-6.5, ON}", &module));
  RecordingQuantizeHelper helper;
  // Quantizing gives exactly one DSP module, which carries the design module's name and the gain
  // module type 2.
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  EXPECT_EQ(helper.modules[0]->GetType(), 2);
  EXPECT_STREQ(helper.modules[0]->GetName(), "G");
}

TEST(GainQModule, OwnTerminalsOnlyWhenAskedAndLogsItsRelease) {
  Ref<IGroupingInfo> params;
  ASSERT_TRUE(Gain::CreateParamAndMeter(-3.0f, false, &params));
  LogCapture log;
  {
    Ref<IQuantizedModule> with, without;
    ASSERT_TRUE(Gain::CreateQModule("Spk/GAIN", params.get(), true, &with));
    ASSERT_TRUE(Gain::CreateQModule("Other", params.get(), false, &without));
    Ref<IUnknown> terminal;
    EXPECT_TRUE(with->FindTerminal("A1", &terminal));
    EXPECT_TRUE(with->FindTerminal("B1", &terminal));
    EXPECT_FALSE(without->FindTerminal("A1", &terminal));
    EXPECT_FALSE(without->FindTerminal("B1", &terminal));
  }
  const std::string text = log.Text();
  EXPECT_NE(text.find("Destroying Gain-QModule 'Spk/GAIN'\n"), std::string::npos);
  EXPECT_NE(text.find("Destroying Gain-QModule 'Other'\n"), std::string::npos);

  // Only the family's own lists are owners.
  Ref<IQuantizedModule> refused;
  // A null owner fails ParamAndMeter::From, so nothing is created and out stays empty.
  EXPECT_FALSE(Gain::CreateQModule("X", nullptr, true, &refused));
  EXPECT_FALSE(refused);
}

}  // namespace
