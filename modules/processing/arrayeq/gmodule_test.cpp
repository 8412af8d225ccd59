/*
 * Tests the ARRAYEQ1 design module as the module factory's creator makes it. The tests cover which
 * statement texts are accepted or refused, how parameter paths map onto grouping members, and the
 * level/mute channels. They also cover the bulk setup record and its actions, and writing the
 * parameters back as text that reads again to the same values. Each test builds its own module
 * from text with Make and then queries it through its public interface. The only thing the tests
 * share is the constant statement kArray.
 */
#include "modules/processing/arrayeq/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/arrayeq/arrayeq.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/level_mute_test_support.h"

namespace {

// The reference statement: the CUSTOM field is empty and reads as OFF, the quantity is 4 and the
// angle is 60.
const char* const kArray = "{1000, 2.0, -3, B, OFF, , 4, 60}";

using Made = MadeModule<ArrayEQ::GModule>;

// Returns MakeModule's result, so a refused statement shows up as false for the caller to assert
// on, not as a failure inside this helper.
bool Make(const char* text, Made* out, const char* name = "Arr") {
  return MakeModule(ArrayEQ::CreateModule, name, text, true, out);
}

// Fields are positional. In the seven-value case the 4 lands in CUSTOM and is refused as no on/off
// word; the empty CUSTOM is not inferred. A trailing comma with nothing after it still counts as a
// missing ANGLE.
TEST(ArrayEQText, StatementsAcceptedAndRefused) {
  const StatementCase cases[] = {
      {"empty CUSTOM field", kArray, true},
      {"CUSTOM given", "{1000, 2.0, -3, HS, ON, ON, 8, 100}", true},
      {"separator before the group", ": (1000, 2.0, -3, B, OFF, , 4, 60)", true},
      {"unit after a value", "{1000 (Hz), 2.0, -3, B, OFF, OFF, 4, 60}", true},
      {"seven values: the quantity is no CUSTOM word", "{1000, 2.0, -3, B, OFF, 4, 60}", false},
      {"no ANGLE", "{1000, 2.0, -3, B, OFF, , 4}", false},
      {"no ANGLE after the comma", "{1000, 2.0, -3, B, OFF, , 4, }", false},
      {"a ninth value", "{1000, 2.0, -3, B, OFF, , 4, 60, 1}", false},
      {"unknown band type", "{1000, 2.0, -3, XX, OFF, , 4, 60}", false},
      {"no group", "1000, 2.0, -3, B, OFF, , 4, 60", false},
      {"nothing", "", false},
  };
  ExpectStatements(ArrayEQ::CreateModule, cases);
}

TEST(ArrayEQModule, ThreeSetsQuantizedAsOneFilterOfThreeBands) {
  Made m;
  ASSERT_TRUE(Make(kArray, &m));
  char type[16];
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 8);
  EXPECT_STREQ(type, "ARRAYEQ1");
  EXPECT_EQ(m.g()->GetGroupingType(), (3 << 16) + 5);
  // Six band members from set 0, one CUSTOM member from set 1 and two array members from set 2;
  // the next test uses the same member indices.
  EXPECT_EQ(GroupingMembers(m.g()).size(), 6u + 1u + 2u);
  // The band is an "SA" band until a record is applied, whatever TYPE said.
  EXPECT_EQ(ParameterText(m.module.get(), "1>TYPE"), "Arr>1>4=AS;");
  // The empty CUSTOM field is written as F, which is the table's default for that row.
  EXPECT_EQ(ParameterText(m.module.get(), "1>CUSTOM"), "Arr>1>6=F;");
  EXPECT_EQ(ParameterText(m.module.get(), "1>QTY"), "Arr>1>7=4;");
  // Analog values print with one decimal, so 60 comes back as 60.0, while the list-valued quantity
  // prints as 4.
  EXPECT_EQ(ParameterText(m.module.get(), "1>ANGLE"), "Arr>1>8=60.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "1>FREQ"), "Arr>1>1=1000.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "1>TILT"), "Arr>1>2=2.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "1>GAIN"), "Arr>1>3=-3.0;");

  ExpectOneFilterModule(m.module.get(), "Arr", 4, 3);
}

TEST(ArrayEQModule, ParameterPathsNeedTheBandPartOne) {
  Made m;
  ASSERT_TRUE(Make(kArray, &m));
  const std::vector<Ref<IUserAccessibleParameter>> members = GroupingMembers(m.g());
  ASSERT_EQ(members.size(), 9u);
  struct Case {
    const char* path;
    int32_t member;  // set 0 holds members 0-5, set 1 member 6, set 2 members 7-8; -1: not found
  };
  // Keyword and number forms resolve to the same member, and QUANTITY and QTY come from one table
  // row. TYPE and BYPASS are members 4 and 5 because the table gives them those indices in set 0.
  // Band parts 2, 0 and x fail, and so does the unknown parameter SLOPE.
  const Case cases[] = {
      {"1>TILT", 1},  {"1>2", 1},    {"1>FREQ", 0},  {"1>TYPE", 4},   {"1>BYPASS", 5}, {"1>CUSTOM", 6},
      {"1>QTY", 7},   {"1>QUANTITY", 7}, {"1>7", 7},  {"1>8", 8},     {"1>ANGLE", 8},  {"2>QTY", -1},
      {"0>FREQ", -1}, {"x>FREQ", -1}, {"1>SLOPE", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared before each lookup, so the error check below sees only this lookup's error.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(m.module->FindParameter(c.path, nullptr, &uap), c.member >= 0);
    if (c.member >= 0) {
      EXPECT_EQ(uap.get(), members[static_cast<size_t>(c.member)].get());
    } else {
      // Every refusal here, including an unknown parameter under band 1, records
      // kLookupOutOfRange.
      EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
    }
  }
  Ref<IUserAccessibleParameter> uap;
  // Without a '>' the lookup fails; its error code is not checked.
  EXPECT_FALSE(m.module->FindParameter("QTY", nullptr, &uap)) << "no band part";
}

TEST(ArrayEQModule, LevelAndMuteChannelsReachTheirParameters) {
  uap_test::UapLists lists;
  Made m;
  ASSERT_TRUE(Make(kArray, &m));
  struct Case {
    uint32_t channel;
    int32_t count;
    const char* level;  // null: none
    const char* mute;
    std::vector<std::string> texts;
  };
  // Channels 0 and 1 are levels on QTY and ANGLE, and channel 2 is a mute on BYPASS. Channel 3 is
  // past the three rows, so its count is 0 and no names are compared.
  const Case cases[] = {
      {0, 3, "1>QTY", nullptr, {"0:Qty"}},
      {1, 3, "1>ANGLE", nullptr, {"0:Angle"}},
      {2, 3, nullptr, "1>BYPASS", {"1:BypassOff"}},
      {3, 0, nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    // Sentinels; they are compared only when the channel exists.
    const char* level = "unset";
    const char* mute = "unset";
    EXPECT_EQ(m.g()->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (c.count != 0) {
      EXPECT_STREQ(level, c.level);
      EXPECT_STREQ(mute, c.mute);
    }
    int32_t count = -1;
    // LevelMuteMessages also sets count, which must match what GetLevelMuteNames returned for the
    // same channel.
    EXPECT_EQ(LevelMuteMessages(m.g(), static_cast<int32_t>(c.channel), &lists, &count), c.texts);
    EXPECT_EQ(count, c.count);
  }
}

TEST(ArrayEQModule, SetupRecordAndActions) {
  Made m;
  ASSERT_TRUE(Make(kArray, &m));
  using Action = BulkSetupActionTempl<ArrayEQ::GModule, ArrayEQ::ParamSet>;
  const ArrayEQ::ParamSet& record = static_cast<Action*>(m.setupAction.get())->GetRecord();
  // B reads as list value 0. The band shows B only after the record is applied; before that it
  // shows AS.
  EXPECT_EQ(record.type, 0);
  EXPECT_FALSE(record.custom);
  EXPECT_EQ(record.quantity, 4);
  EXPECT_FLOAT_EQ(record.angle, 60.0f);

  // Applied, the record's TYPE reaches the band.
  ASSERT_TRUE(m.g()->ApplySetupRecord(record));
  EXPECT_EQ(ParameterText(m.module.get(), "1>TYPE"), "Arr>1>4=B;");

  struct Case {
    const char* text;
    bool ok;
  };
  // The refused texts have the same seven-value and missing-ANGLE shapes as in the statement test.
  // An accepted text yields a macro of eight actions, one per table row.
  const Case cases[] = {
      {"{500, 1.0, 6, LS, OFF, ON, 2, 20}", true},
      {kArray, true},
      {"{500, 1.0, 6, LS, OFF, 2, 20}", false},
      {"{500, 1.0, 6, LS, OFF, , 2}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    // A refused text leaves action empty.
    EXPECT_EQ(static_cast<bool>(action), c.ok);
    if (action) {
      EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), 8u);
    }
  }
}

TEST(ArrayEQModule, WrittenBackItReadsTheSame) {
  Made m;
  ASSERT_TRUE(Make("{1000, 2.0, -3, B, OFF, ON, 4, 60}", &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  const std::string text = RenderSetupText(writer.calls);
  // The written text has no spaces and analog values with one decimal. Words are in their stored
  // form: the band is still AS because no record was applied, BYPASS OFF is written as F and
  // CUSTOM ON as O.
  EXPECT_EQ(text, "{1000.0,2.0,-3.0,AS,F,O,4,60.0}");
  Made again;
  // The written text must itself be an accepted statement.
  ASSERT_TRUE(Make(text.c_str(), &again)) << text;
  for (const char* path : {"1>FREQ", "1>TILT", "1>GAIN", "1>TYPE", "1>BYPASS", "1>CUSTOM", "1>QTY", "1>ANGLE"}) {
    EXPECT_EQ(ParameterText(again.module.get(), path), ParameterText(m.module.get(), path)) << path;
  }

  SetupTextRecorder refusing;
  // The writer refuses its fourth call. Calls 0 to 3 are recorded, the refused one included, and
  // WriteParameters makes no call after it.
  refusing.failAt = 3;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  EXPECT_EQ(refusing.calls.size(), 4u);
}

TEST(ArrayEQModule, FactoryKnowsTheTypeWord) {
  FakeModuleSetup setup;
  const std::string rest = std::string("ARRAYEQ1 ") + kArray;
  Ref<IAction> action;
  Ref<IGUIModule> module;
  // The label arrives as quoted text and is stored unquoted, and module number 7 becomes the
  // module id.
  ASSERT_TRUE(CreateGUIModule("Arr", ConfigTextCursor("\"Array\"", false), 7, ConfigTextCursor(rest.c_str(), true),
                              &setup, nullptr, &action, &module));
  EXPECT_EQ(module->GetModuleId(), 7);
  EXPECT_STREQ(module->GetLabel(), "Array");
  EXPECT_TRUE(action);
}

}  // namespace
