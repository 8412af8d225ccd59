/*
 * Tests the TONECTLEQ design module as the module factory makes it: which statements it takes, the
 * names and printed text of its six parameters, the fixed bands and gain range beneath them, its
 * level/mute channels, its setup record and bulk actions, writing its text back, and the alias
 * type word. Most cases build from kTone under the name Tone.
 */
#include "modules/processing/tonecontrol/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/level_mute_test_support.h"
#include "modules/processing/tonecontrol/tonecontrol.h"
#include "params/uap_accessors.h"

namespace {

// Low band +3 dB and mid band -2.5 dB, both in use; high band 0 dB and bypassed.
const char* const kTone = "{3, OFF, -2.5, OFF, 0, ON}";

using Made = MadeModule<ToneControlEQ::GModule>;

bool Make(const char* text, Made* out, const char* name = "Tone") {
  return MakeModule(ToneControlEQ::CreateModule, name, text, false, out);
}

TEST(ToneControlText, StatementsAcceptedAndRefused) {
  // Extra text after the sixth value is accepted because the reader stops there; a missing
  // separator, a gain that is no number, a bypass that is no on/off word, a missing value or a
  // missing group each refuses.
  const StatementCase cases[] = {
      {"commas", kTone, true},
      {"any punctuation", "(3; OFF/ -2.5 : Off | 0 ; 1)", true},
      {"text after the high bypass", "{3, OFF, -2.5, OFF, 0, ON, anything}", true},
      {"no separator between gain and bypass", "{3 OFF, -2.5, OFF, 0, ON}", false},
      {"no separator between bands", "{3, OFF 2.5, OFF, 0, ON}", false},
      {"a bypass that is no on/off word", "{3, MAYBE, -2.5, OFF, 0, ON}", false},
      {"no number", "{LOW, OFF, -2.5, OFF, 0, ON}", false},
      {"no high bypass", "{3, OFF, -2.5, OFF, 0}", false},
      {"no group", "3, OFF, -2.5, OFF, 0, ON", false},
  };
  ExpectStatements(ToneControlEQ::CreateModule, cases);
}

TEST(ToneControlModule, GainsAndBypassesOnThreeFixedBands) {
  Made m;
  ASSERT_TRUE(Make(kTone, &m));
  struct Case {
    const char* path;
    const char* text;
  };
  // A path may be the upper-case name, the mixed-case alias or the number, and the text always
  // names the number, with on/off as O or F; a nested path or a partial name finds nothing and
  // gives empty text.
  const Case cases[] = {
      {"LOW_GAIN", "Tone>1=3.0;"},   {"Low_Bypass", "Tone>2=F;"}, {"3", "Tone>3=-2.5;"},
      {"MID_BYPASS", "Tone>4=F;"},   {"HIGH_BYPASS", "Tone>6=O;"}, {"High_Gain", "Tone>5=0.0;"},
      {"1>LOW_GAIN", ""},            {"GAIN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParameterText(m.module.get(), c.path), c.text);
  }
  // The setup action keeps the values read.
  using Action = BulkSetupActionTempl<ToneControlEQ::GModule, ToneControlEQ::ParamSet>;
  // These are kTone's last band: gain 0 and bypass ON.
  const ToneControlEQ::ParamSet& record = static_cast<Action*>(m.setupAction.get())->GetRecord();
  EXPECT_FLOAT_EQ(record.gain[2], 0.0f);
  EXPECT_TRUE(record.bypass[2]);

  char type[16];
  // 9 is the length of TONECTLEQ.
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 9);
  EXPECT_STREQ(type, "TONECTLEQ");
  EXPECT_EQ(m.g()->GetGroupingType(), (3 << 16) + 5);

  ExpectOneFilterModule(m.module.get(), "Tone", 4, 3);
}

TEST(ToneControlModule, FixedBandsAndGainRange) {
  Made m;
  ASSERT_TRUE(Make("{3, OFF, -2.5, OFF, 0, OFF}", &m));
  // Set k's six parameters in slot order: frequency, Q, gain, slope, type,
  // bypass.
  const std::vector<Ref<IUserAccessibleParameter>> members = GroupingMembers(m.g());
  // Three bands of six parameters each give 18 members.
  ASSERT_EQ(members.size(), 18u);
  struct Case {
    int32_t band;
    float freq;
    float q;
    uint16_t type;
  };
  // The same values as FixedBands: a 200 Hz low shelf, a 1 kHz band and a 5 kHz high shelf.
  const Case cases[] = {{0, 200.0f, 1.0f, 2}, {1, 1000.0f, 1.414f, 0}, {2, 5000.0f, 1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    Ref<IUAP_Analog> freq, q, gain;
    Ref<IUAP_List> type;
    // Member 6 * band + slot: band 2's gain is member 14.
    ASSERT_TRUE(GetUapTypedFace(members[static_cast<size_t>(6 * c.band)].get(), &freq));
    ASSERT_TRUE(GetUapTypedFace(members[static_cast<size_t>(6 * c.band + 1)].get(), &q));
    ASSERT_TRUE(GetUapTypedFace(members[static_cast<size_t>(6 * c.band + 2)].get(), &gain));
    ASSERT_TRUE(GetUapTypedFace(members[static_cast<size_t>(6 * c.band + 4)].get(), &type));
    EXPECT_FLOAT_EQ(freq->GetValue(0), c.freq);
    EXPECT_NEAR(q->GetValue(0), c.q, 0.05f) << "Q moves in steps of 0.1";
    EXPECT_EQ(type->GetIndex(0), c.type);
    // Every gain runs from -15 to +15 dB.
    ASSERT_TRUE(SetUapAnalog(gain.get(), 40.0f, 0, false));
    EXPECT_FLOAT_EQ(gain->GetValue(0), 15.0f);
    ASSERT_TRUE(SetUapAnalog(gain.get(), -40.0f, 0, false));
    EXPECT_FLOAT_EQ(gain->GetValue(0), -15.0f);
  }
}

TEST(ToneControlModule, LevelAndMuteChannels) {
  uap_test::UapLists lists;
  Made m;
  ASSERT_TRUE(Make(kTone, &m));
  struct Case {
    uint32_t channel;
    int32_t count;
    const char* level;
    const char* mute;
    std::vector<std::string> texts;  // the high band is bypassed
  };
  // Only the high band is bypassed in kTone, so only its mute text reads On; channel 3 lies past
  // the three bands and gives no names, count 0 and no messages.
  const Case cases[] = {
      {0, 3, "LOW_GAIN", "LOW_BYPASS", {"0:LW Gain", "1:LBypasOff"}},
      {1, 3, "MID_GAIN", "MID_BYPASS", {"0:MD Gain", "1:MBypasOff"}},
      {2, 3, "HIGH_GAIN", "HIGH_BYPASS", {"0:HI Gain", "1:HBypasOn"}},
      {3, 0, nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const char* level = nullptr;
    const char* mute = nullptr;
    EXPECT_EQ(m.g()->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (c.count != 0) {
      EXPECT_STREQ(level, c.level);
      EXPECT_STREQ(mute, c.mute);
    }
    // Starts at -1 so that a count never written fails the check.
    int32_t count = -1;
    EXPECT_EQ(LevelMuteMessages(m.g(), static_cast<int32_t>(c.channel), &lists, &count), c.texts);
    EXPECT_EQ(count, c.count);
  }
}

TEST(ToneControlModule, SetupRecordAndActions) {
  Made m;
  ASSERT_TRUE(Make(kTone, &m));
  // A default record leaves every bypass off, so HIGH_BYPASS turns from ON to F once applied.
  ToneControlEQ::ParamSet record;
  record.gain[0] = -6.0f;
  record.gain[1] = 1.5f;
  record.gain[2] = 2.0f;
  ASSERT_TRUE(m.g()->ApplySetupRecord(record));
  EXPECT_EQ(ParameterText(m.module.get(), "LOW_GAIN"), "Tone>1=-6.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "MID_GAIN"), "Tone>3=1.5;");
  EXPECT_EQ(ParameterText(m.module.get(), "HIGH_GAIN"), "Tone>5=2.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "HIGH_BYPASS"), "Tone>6=F;");

  struct Case {
    const char* text;
    bool ok;
  };
  // Separators may be any punctuation; a missing value or separator refuses and leaves no action.
  const Case cases[] = {
      {"{0, ON, 0, ON, 0, ON}", true},
      {"{0; ON; 0; ON; 0; ON}", true},
      {"{0, ON, 0, ON, 0}", false},
      {"{0, ON 0, ON, 0, ON}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
    if (action) {
      // One action per parameter row, six in all.
      EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), 6u);
    }
  }
}

TEST(ToneControlModule, WrittenBackItReadsTheSame) {
  Made m;
  // The mid bypass is ON here so that both on/off texts pass through the write and the read.
  ASSERT_TRUE(Make("{3, OFF, -2.5, ON, 0, OFF}", &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  // The recorded writer calls are rendered to text, which must read back into a module with the
  // same six values.
  const std::string text = RenderSetupText(writer.calls);
  Made again;
  ASSERT_TRUE(Make(text.c_str(), &again)) << text;
  for (const char* path : {"1", "2", "3", "4", "5", "6"}) {
    EXPECT_EQ(ParameterText(again.module.get(), path), ParameterText(m.module.get(), path)) << path;
  }
}

TEST(ToneControlModule, BothTypeWordsGiveTheSameModule) {
  // Either type word makes the same module, and its type name is always the first word, TONECTLEQ.
  for (const char* word : {"TONECTLEQ", "TONECTRLEQ"}) {
    SCOPED_TRACE(word);
    FakeModuleSetup setup;
    const std::string rest = std::string(word) + " " + kTone;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    ASSERT_TRUE(CreateGUIModule("Tone", ConfigTextCursor("", false), 2, ConfigTextCursor(rest.c_str(), true), &setup,
                                nullptr, &action, &module));
    char type[16];
    EXPECT_EQ(static_cast<GUIModule*>(module.get())->GetTypeName(type, sizeof type), 9);
    EXPECT_STREQ(type, "TONECTLEQ");
    EXPECT_TRUE(action);
  }
}

}  // namespace
