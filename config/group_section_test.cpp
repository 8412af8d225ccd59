// The GROUP section over real I/O modules: statements, member blocks, range
// and initial blocks, and what lands in the preparation and the macro.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/group_statement.h"
#include "config/log_capture.h"
#include "config/qex_configuration.h"
#include "control/action.h"
#include "control/action_macro.h"
#include "control/group_collection.h"
#include "control/grouping_set.h"
#include "dspbuild/module_interfaces.h"
#include "framework/step_test_support.h"
#include "params/default_preset.h"
#include "params/user_accessible_parameter.h"

namespace {

constexpr const char* kInputs = "{Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}";
constexpr const char* kOutputs = "{0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}";

// Result of one design load: whether BuildDesign succeeded, the error record it filled, the
// captured log and the built configuration. The accessors below reach the GROUP section's
// preparation and the default preset macro through this configuration.
struct Loaded {
  bool ok = false;
  // Every field starts at -1, so any value a test checks here can only have been written by the
  // load.
  LoadErrorRecord record{-1, -1, -1, -1};
  std::string log;
  Ref<IQexConfigSetup> config;

  QexConfiguration* Config() { return static_cast<QexConfiguration*>(config.get()); }
  // Null when the load built no configuration or the word was never prepared, so tests can assert
  // absence without dereferencing anything.
  const PreparedGroup* Group(const char* word) {
    return config ? FindPreparedGroup(Config()->GetGroupPreparation(), word) : nullptr;
  }
  GroupingInfoSet* Set(const char* word) {
    const PreparedGroup* group = Group(word);
    // A group is expected to be filed under exactly one preset; any other count yields null rather
    // than picking one of the sets.
    if (!group || group->sets.size() != 1) return nullptr;
    return static_cast<GroupingInfoSet*>(group->sets[0].second.get());
  }
  const std::vector<Ref<IAction>>& Macro() {
    // Treats the default preset macro as an ActionMacroBase so the order of its actions can be
    // checked.
    return static_cast<ActionMacroBase*>(Config()->GetDefaultPresetMacro())->GetActions();
  }
};

// Builds a whole design text with two 4IN4OUT cards and modules M1 and M2 on slots 1 and 2,
// leaving only the GROUP section body to the caller.
std::string Design(const std::string& groups) {
  std::string text = "[MISC]\nDSP=1;\n[CARDS]\nSLOT1=4IN4OUT;\nSLOT2=4IN4OUT;\n[CREATOR]\n[MODULE]\n";
  for (const char* slot : {"1", "2"}) {
    // For slot 1 this emits "M1(1): 4IN4OUT (1): ", then the four inputs, ": ", the four outputs
    // and ";"; the tests count 8 channels for one such module and 16 for both.
    text.append("M").append(slot).append("(").append(slot).append("): 4IN4OUT (").append(slot).append("): ");
    text.append(kInputs).append(": ").append(kOutputs).append(";\n");
  }
  text.append("[CONNECTION]\n[GROUP]\n").append(groups).append("\n");
  return text;
}

// The log is captured from before the build until after it, so every load-error line the build
// writes ends up in r.log.
Loaded Load(const std::string& groups) {
  Loaded r;
  LogCapture log;
  const std::string text = Design(groups);
  r.ok = BuildDesign(0, 160, text.c_str(), &r.record, nullptr, &r.config);
  log.Stop();
  r.log = log.Text();
  return r;
}

size_t MemberCount(IGroupingInfoSet* set) {
  Ref<IEnumGroupingInfos> members;
  RequireStep(set->EnumMembers(&members) && members);
  size_t n = 0;
  // Pulls one info at a time until Next stops returning S_OK, counting each one pulled.
  for (Ref<IGroupingInfo> info; members->Next(1, &info, nullptr) == S_OK;) ++n;
  return n;
}

// Tests compare these pointers by address to tell whether two grouping infos refer to the same
// channel parameter; null when the info cannot enumerate or has no members.
IUserAccessibleParameter* FirstParameter(IGroupingInfo* info) {
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  Ref<IUserAccessibleParameter> first;
  if (!info->EnumGroupingMembers(&members)) return nullptr;
  members->Reset();
  if (members->Next(1, &first, nullptr) != S_OK) return nullptr;
  return first.get();
}

Ref<IAction> ActionOf(GroupingInfoSet* set) {
  Ref<IAction> action;
  // A non-fatal check, so a missing action returns null and the identity comparison that uses it
  // fails instead of aborting the test.
  EXPECT_TRUE(set->GetAction(&action));
  return action;
}

TEST(GroupSection, GainGroupOverTwoModulesGoesToTheFrontOfTheMacro) {
  Loaded r = Load("GROUP1 GAIN {M1, M2};");
  ASSERT_TRUE(r.ok) << r.log;
  GroupingInfoSet* set = r.Set("GROUP1");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetGroupKind(), 4);
  EXPECT_EQ(set->GetGroupNumber(), 1);
  EXPECT_EQ(MemberCount(set), 16u);  // every channel of both modules
  // Without a range block the set keeps its defaults: -60 to 0 in steps of 0.5, with no mode.
  GroupGainRange range{};
  ASSERT_TRUE(set->GetRange(&range));
  EXPECT_EQ(range.mode, kGroupModeNone);
  EXPECT_FLOAT_EQ(range.min, -60.0f);
  EXPECT_FLOAT_EQ(range.max, 0.0f);
  EXPECT_FLOAT_EQ(range.step, 0.5f);
  ASSERT_FALSE(r.Macro().empty());
  // The group's action is compared by identity with the first entry of the default preset macro.
  EXPECT_EQ(r.Macro().front().get(), ActionOf(set).get());
  EXPECT_EQ(r.log.find("Load error"), std::string::npos) << r.log;
}

TEST(GroupSection, RangeAndInitialBlocks) {
  struct Case {
    const char* blocks;
    float min, max, step;
    int32_t mode;
    float initial;
    uint32_t on;
  };
  // Expected outcomes: {6, -40} is stored as -40..6, a zero step becomes 0.5, a negative step is
  // kept, a written mode word picks the mode while none gives kGroupModeBoth, and a second block
  // sets the initial value and its ON flag.
  const Case cases[] = {
      {", {-40, 6, 1}", -40, 6, 1, kGroupModeBoth, 0, 0},
      {", {6, -40, 0, MUTE}", -40, 6, 0.5f, kGroupModeMute, 0, 0},
      {", {0, 0}", 0, 0, 0.5f, kGroupModeBoth, 0, 0},
      {", {-20, 0, -2, LEVEL}", -20, 0, -2, kGroupModeGain, 0, 0},
      {", {-40, 6}, {-10, ON}", -40, 6, 0.5f, kGroupModeBoth, -10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    // Each block list starts with ", ", the punctuation the parser needs before an optional block.
    Loaded r = Load(std::string("GROUP1 GAIN {M1, M2}") + c.blocks + ";");
    ASSERT_TRUE(r.ok) << r.log;
    GroupGainRange range{};
    ASSERT_NE(r.Set("GROUP1"), nullptr);
    ASSERT_TRUE(r.Set("GROUP1")->GetRange(&range));
    EXPECT_FLOAT_EQ(range.min, c.min);
    EXPECT_FLOAT_EQ(range.max, c.max);
    EXPECT_FLOAT_EQ(range.step, c.step);
    EXPECT_EQ(range.mode, c.mode);
    EXPECT_FLOAT_EQ(range.initialValue, c.initial);
    EXPECT_EQ(range.initialOn, c.on);
  }
}

TEST(GroupSection, StatementsThatLoadAndStatementsThatFail) {
  struct Case {
    const char* statement;
    bool ok;
    const char* word;  // the prepared group when ok
    int32_t kind;
    size_t members;
    const char* displayName;
  };
  // The word must begin with upper-case GROUP followed by at least one digit, with a value from 1
  // to INT32_MAX; characters after the digits stay part of the word. Only the first word in the
  // name bracket becomes the display name, "Main" from "(Main Hall)", and a selector such as (1,6)
  // narrows M1 to 2 members. A member prefixed with a unit other than the loading one is neither
  // looked up nor added, so "2:M1, M2" gives only M2's 8 members.
  const Case cases[] = {
      {"GROUP1 GAIN {2:M1, M2}", true, "GROUP1", 4, 8, ""},    // another unit is skipped
      {"GROUP1 GAIN {2:Nowhere}", true, "GROUP1", 4, 0, ""},   // and never looked up
      {"GROUP1 GAIN {2 M1}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {Nowhere}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1; M2}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1 / M2}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1 M2}", false, "", 0, 0, ""},  // one name, M1M2
      {"GROUP0 GAIN {M1}", false, "", 0, 0, ""},
      {"Group1 GAIN {M1}", false, "", 0, 0, ""},
      {"GROUP GAIN {M1}", false, "", 0, 0, ""},
      {"GROUP99999999999 GAIN {M1}", false, "", 0, 0, ""},
      {"GROUP7x GAIN {M1}", true, "GROUP7x", 4, 8, ""},
      {"GROUP01 GAIN {M1}", true, "GROUP01", 4, 8, ""},
      {"GROUP1 gain {M1}", true, "GROUP1", 4, 8, ""},
      {"GROUP1 G {M1}", true, "GROUP1", 4, 8, ""},
      {"GROUP1 SELECTOR {M1}", false, "", 0, 0, ""},
      {"GROUP1 S {}", true, "GROUP1", 14, 0, ""},
      {"GROUP1 GAIN {M1} {-40, 6}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1},", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1}, {-40}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1}, {-40, 6, 1, LOUD}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1}, {-40, 6}, {-10}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1} extra", false, "", 0, 0, ""},
      {"GROUP1 GAIN", false, "", 0, 0, ""},
      {"GROUP1 {M1}", false, "", 0, 0, ""},
      {"GROUP1 (Main Hall): GAIN {M1}", true, "GROUP1", 4, 8, "Main"},
      {"GROUP1 (#Main) GAIN {M1}", false, "", 0, 0, ""},
      {"GROUP1 () GAIN {M1}", false, "", 0, 0, ""},
      {"GROUP1 GAIN {M1(1,6)}", true, "GROUP1", 4, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    Loaded r = Load(std::string(c.statement) + ";");
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // Each failure is logged with the statement quoted exactly as written, without its ';'.
    if (!c.ok) {
      EXPECT_NE(r.log.find(std::string(" !! Load error  '") + c.statement + "'\n"), std::string::npos) << r.log;
      EXPECT_EQ(r.record.section, 6);
      EXPECT_EQ(r.record.code, 2);
      continue;
    }
    // A loaded statement is looked up by its whole word, which may carry characters after the
    // digits.
    GroupingInfoSet* set = r.Set(c.word);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetGroupKind(), c.kind);
    EXPECT_EQ(MemberCount(set), c.members);
    EXPECT_EQ(r.Group(c.word)->displayName, c.displayName);
  }
}

TEST(GroupSection, NumbersCountTheDigitsRightAfterTheWord) {
  // GROUP1 and GROUP01 share the number 1 yet are separate keys, and GROUP7x takes the number 7.
  Loaded r = Load("GROUP7x GAIN {M1}; GROUP1 GAIN {M1}; GROUP01 GAIN {M2};");
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.Set("GROUP7x")->GetGroupNumber(), 7);
  ASSERT_NE(r.Set("GROUP01"), nullptr);
  EXPECT_EQ(r.Set("GROUP01")->GetGroupNumber(), 1);
  EXPECT_EQ(r.Set("GROUP1")->GetGroupNumber(), 1);
  // Lookup uses the whole word, so the number alone does not find GROUP7x.
  EXPECT_EQ(r.Group("GROUP7"), nullptr);
  // The macro holds the group actions in reverse statement order.
  ASSERT_GE(r.Macro().size(), 3u);
  // Each statement's action is put at the front, so the last statement's action comes first.
  EXPECT_EQ(r.Macro()[0].get(), ActionOf(r.Set("GROUP01")).get());
  EXPECT_EQ(r.Macro()[1].get(), ActionOf(r.Set("GROUP1")).get());
  EXPECT_EQ(r.Macro()[2].get(), ActionOf(r.Set("GROUP7x")).get());
}

TEST(GroupSection, LaterStatementsArePreparedAfterAFailure) {
  Loaded r = Load("");
  ASSERT_TRUE(r.ok) << r.log;
  Ref<IGroupPreparation> preparation;
  // A fresh preparation and a macro already holding one action show exactly which actions this
  // section adds and where.
  ASSERT_TRUE(CreateGroupPreparation(&preparation));
  Ref<IActionMacroSetup> macro;
  ASSERT_TRUE(CreateActionMacro("m", nullptr, &macro));
  Ref<IAction> earlier;
  ASSERT_TRUE(CreateActionDummy(&earlier));
  ASSERT_TRUE(macro->AddAction(earlier.get(), 0));

  LogCapture log;
  bool rejected = false;
  const char* body = "GROUP1 GAIN {M1}; GROUP2 SELECTOR {M1}; GROUP3 GAIN {M2};";
  // GROUP2 fails on its kind word; GROUP1 comes before the failure and GROUP3 after it.
  EXPECT_FALSE(LoadGroupSection(r.config.get(), ConfigTextCursor(body, true), preparation.get(), macro.get(),
                                &rejected));
  log.Stop();
  EXPECT_TRUE(rejected);
  EXPECT_NE(log.Text().find(" !! Load error  'GROUP2 SELECTOR {M1}'\n"), std::string::npos) << log.Text();
  auto set = [&](const char* word) {
    const PreparedGroup* group = FindPreparedGroup(preparation.get(), word);
    return group && group->sets.size() == 1 ? static_cast<GroupingInfoSet*>(group->sets[0].second.get()) : nullptr;
  };
  ASSERT_NE(set("GROUP1"), nullptr);
  // GROUP3 is still parsed and prepared although an earlier statement failed.
  ASSERT_NE(set("GROUP3"), nullptr);
  EXPECT_EQ(set("GROUP2"), nullptr);
  const std::vector<Ref<IAction>>& actions = static_cast<ActionMacroBase*>(macro.get())->GetActions();
  // Only GROUP1's action went in, ahead of the earlier one; GROUP3's was not added because the
  // section had already failed.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].get(), ActionOf(set("GROUP1")).get());
  EXPECT_EQ(actions[1].get(), earlier.get());
}

TEST(GroupSection, AGroupWordTakesOneStatementAndEmptyStatementsFail) {
  // A second statement for GROUP1 is rejected even with another display name and another module.
  Loaded twice = Load("GROUP1 GAIN {M1}; GROUP1 (Other) GAIN {M2};");
  EXPECT_FALSE(twice.ok);
  EXPECT_NE(twice.log.find(" !! Load error  'GROUP1 (Other) GAIN {M2}'\n"), std::string::npos) << twice.log;
  // The doubled ';' yields an empty statement, which is reported as ''.
  Loaded empty = Load("GROUP1 GAIN {M1};;");
  EXPECT_FALSE(empty.ok);
  EXPECT_NE(empty.log.find(" !! Load error  ''\n"), std::string::npos) << empty.log;
}

TEST(GroupSection, SelectedChannelsAreTheMembers) {
  Loaded r = Load("GROUP1 GAIN {M1(1,6)};");
  ASSERT_TRUE(r.ok) << r.log;
  Ref<IGUIModule> m1;
  ASSERT_TRUE(r.config->FindModule("M1", false, &m1));
  Ref<IEnumGroupingInfos> expected;
  // M1 is asked directly for the grouping infos of selector "1,6" under group number 1 to get the
  // expected members.
  ASSERT_TRUE(m1->CreateGroupingInfos(1, 0, ConfigTextCursor("1,6", true), &expected));
  Ref<IEnumGroupingInfos> got;
  ASSERT_TRUE(r.Set("GROUP1")->EnumMembers(&got));
  for (int i = 0; i < 2; ++i) {
    Ref<IGroupingInfo> a, b;
    ASSERT_EQ(expected->Next(1, &a, nullptr), S_OK);
    ASSERT_EQ(got->Next(1, &b, nullptr), S_OK);
    ASSERT_NE(FirstParameter(a.get()), nullptr);
    // Members count as equal when their first parameters are the same object.
    EXPECT_EQ(FirstParameter(a.get()), FirstParameter(b.get()));
  }
}

// The level parameter of every channel of a loaded gain group.
std::vector<IUAP_Analog*> ChannelLevels(IGroupingInfoSet* set) {
  std::vector<IUAP_Analog*> levels;
  Ref<IEnumGroupingInfos> members;
  RequireStep(set->EnumMembers(&members) && members);
  for (Ref<IGroupingInfo> info; members->Next(1, &info, nullptr) == S_OK;) {
    IUserAccessibleParameter* first = FirstParameter(info.get());
    EXPECT_NE(first, nullptr);
    // Any channel whose first parameter is not analog is left out, so the size check below also
    // shows all eight are analog.
    if (first && first->GetKind() == kUapKindAnalog) levels.push_back(static_cast<IUAP_Analog*>(first));
  }
  return levels;
}

TEST(GroupCollection, TheLevelMasterMovesTheChannelsOfALoadedGroup) {
  Loaded r = Load("GROUP1 GAIN {M1}, {-60, 12};");
  ASSERT_TRUE(r.ok) << r.log;
  std::vector<IUAP_Analog*> levels = ChannelLevels(r.Set("GROUP1"));
  ASSERT_EQ(levels.size(), 8u);
  // Channel 1 is moved before the collection exists, so the expectations below show the master
  // shifting channels rather than setting them.
  levels[1]->SetValue(-6.0f, nullptr, 2, false);

  Ref<IGroupCollection> collection;
  ASSERT_TRUE(r.Config()->GetGroupPreparation()->CreateCollection(false, nullptr, &collection));
  Ref<IPreset> preset;
  ASSERT_TRUE(GetDefaultPreset(&preset));
  ASSERT_TRUE(collection->SetCurrentPreset(preset.get()));
  Ref<IUserAccessibleParameter> master;
  ASSERT_TRUE(collection->FindGroupItem("GROUP1", 0, "LEVEL", &master));
  // Expected: channel 1 ends at -9, its -6 moved by the master's -3, while every other channel
  // ends at -3.
  static_cast<IUAP_Analog*>(master.get())->SetValue(-3.0f, nullptr, 2, false);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(levels[i]->GetValue(2), i == 1 ? -9.0f : -3.0f);
  }

  // An invocation performs the action its item makes of the value text.
  IGroupInvoke* invoke = r.Config();
  // Invocation goes through the collection attached to the configuration, so without one it fails.
  EXPECT_FALSE(invoke->InvokeGroup(1, 0, "-5")) << "no collection yet";
  r.Config()->SetGroupCollection(collection.get());
  EXPECT_TRUE(invoke->InvokeGroup(1, 0, "-5"));
  EXPECT_TRUE(invoke->InvokeGroup(1, 1, "ON"));
  // Number 2 names no loaded group and item 7 no item of GROUP1, so both invocations fail.
  EXPECT_FALSE(invoke->InvokeGroup(2, 0, "-5"));
  EXPECT_FALSE(invoke->InvokeGroup(1, 7, "-5"));
  r.Config()->SetGroupCollection(nullptr);
}

TEST(GroupCollection, InvocationFindsTheGroupWordOnlyByItsPlainNumber) {
  Loaded r = Load("GROUP07 GAIN {M1}, {-60, 12};");
  ASSERT_TRUE(r.ok) << r.log;
  Ref<IGroupCollection> collection;
  ASSERT_TRUE(r.Config()->GetGroupPreparation()->CreateCollection(false, nullptr, &collection));
  r.Config()->SetGroupCollection(collection.get());
  Ref<IUserAccessibleParameter> master;
  EXPECT_TRUE(collection->GetGroupItem("GROUP07", 0, 0, &master));
  // The collection finds the word GROUP07, but invoking number 7 does not reach it.
  EXPECT_FALSE(static_cast<IGroupInvoke*>(r.Config())->InvokeGroup(7, 0, "-5"));
  r.Config()->SetGroupCollection(nullptr);
}

TEST(GroupingObjects, NullSetAndSelectGroupAction) {
  // The dummy set reports number 0, accepts any range text, has no range to give and hands out the
  // shared dummy enumerator as its members.
  IGroupingInfoSet* dummy = GetDummyGroupingInfoSet();
  EXPECT_EQ(dummy->GetGroupNumber(), 0);
  EXPECT_TRUE(dummy->ParseRange(ConfigTextCursor("x", true)));
  GroupGainRange range{};
  EXPECT_FALSE(dummy->GetRange(&range));
  Ref<IEnumGroupingInfos> members;
  EXPECT_TRUE(dummy->EnumMembers(&members));
  EXPECT_EQ(members.get(), GetDummyEnumGroupingInfos());

  Ref<IAction> select;
  ASSERT_TRUE(CreateActionSelectGroup(dummy, nullptr, &select));
  // A select action over the dummy set performs successfully but its Execute fails.
  EXPECT_TRUE(select->Perform(nullptr, 0));
  EXPECT_FALSE(select->Execute(0));

  Ref<IGroupPreparation> preparation;
  ASSERT_TRUE(CreateGroupPreparation(&preparation));
  Ref<IGroupCollection> collection;
  ASSERT_TRUE(preparation->CreateCollection(false, nullptr, &collection));
  Ref<IUserAccessibleParameter> item;
  // A collection made from an empty preparation has no group items.
  EXPECT_FALSE(collection->GetGroupItem("GROUP1", 0, 0, &item));
}

}  // namespace
