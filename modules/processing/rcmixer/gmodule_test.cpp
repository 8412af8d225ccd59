/*
 * Tests the design-side RCMIXER module through its statement text. They cover which statements
 * make a module, what each parameter path reads back, how paths resolve and which lookup error a
 * failure leaves, the bulk setup action, writing the parameters back and reading them again, and
 * quantizing into a DSP module. Most tests build the module from the four-room statement kJoined
 * with Make and then query it by path. The quantize test goes through CreateGUIModule, with the
 * type word in front of the statement.
 */
#include "modules/processing/rcmixer/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/rcmixer/rcmixer.h"
#include "params/uap_accessors.h"

namespace {

// Rooms 2, 3 and 4 joined; room 4's local input deselected.
const char* const kJoined = "{4}:{0.0,O,-10.0,0}:{0.0,O,-10.0,0}:{0.0,O,-10.0,1}:{0.0,F,-10.0,1}:{F,O,O}";

using Made = MadeModule<RCMixer::GModule>;

// Builds the module named "Rc" from a statement; the first test expects a refused statement to
// leave neither the module nor its setup action in out.
bool Make(const std::string& text, Made* out) { return MakeModule(RCMixer::CreateModule, "Rc", text, false, out); }

TEST(RCMixerText, StatementsAcceptedAndRefused) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
  };
  // Only the key 4 with exactly four rooms of four items and three switches is accepted. Brackets,
  // separators and spacing may vary, as the second case shows with parentheses, slashes and the
  // words T, ON and OFF, but a separator may not be left out.
  const Case cases[] = {
      {"the written form", kJoined, true},
      {"other brackets, words and spaces", "(4) / [-3, T, -6, 4] / [0, F, 0, 2] / [1.5, O, -60, 3] / [0, T, 0, 0] / "
                                           "[ON, OFF, 1]", true},
      {"two rooms", "{2}:{0,O,0,0}:{0,O,0,0}:{F}", false},
      {"three rooms", "{3}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F}", false},
      {"five rooms", "{5}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F,F}", false},
      {"a room missing", "{4}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", false},
      {"a global input missing", "{4}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0}:{F,F,F}", false},
      {"a switch missing", "{4}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F}", false},
      {"no separator in a room", "{4}:{0 O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", false},
      {"no separator before a room", "{4}{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", false},
      {"an unknown select word", "{4}:{0,X,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", false},
      {"an unknown switch word", "{4}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,X,F}", false},
      // A global input past the fourth picks none; only one a 16-bit index
      // cannot hold is refused.
      {"a global input past the fourth", "{4}:{0,O,0,5}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", true},
      {"global input 65535", "{4}:{0,O,0,65535}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", true},
      {"global input 65536", "{4}:{0,O,0,65536}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", false},
      {"a negative global input", "{4}:{0,O,0,-1}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    EXPECT_EQ(Make(c.text, &m), c.ok);
    EXPECT_EQ(static_cast<bool>(m.module), c.ok);
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok) << "the setup action comes with the module only";
  }
}

TEST(RCMixerModule, ParametersOfTheJoinedExample) {
  Made m;
  ASSERT_TRUE(Make(kJoined, &m));
  struct Case {
    const char* path;
    const char* text;
  };
  // Levels read back with one decimal, as kJoined writes them; the select reads O or F; 3>4 is
  // room 3's global input 1; 5>1 to 5>3 are the three switches, F, O, O in kJoined.
  const Case cases[] = {
      {"1>1", "Rc>1>1=0.0;"},   {"1>2", "Rc>1>2=O;"},  {"1>3", "Rc>1>3=-10.0;"}, {"3>4", "Rc>3>4=1;"},
      {"4>2", "Rc>4>2=F;"},     {"5>1", "Rc>5>1=F;"},   {"5>2", "Rc>5>2=O;"},     {"5>3", "Rc>5>3=O;"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParameterText(m.module.get(), c.path), c.text) << c.path;

  // The select shows the room's local input as selected: its mute is off.
  for (const auto& [path, muted] : {std::pair{"1>2", false}, std::pair{"4>2", true}}) {
    Ref<IUserAccessibleParameter> uap;
    ASSERT_TRUE(m.module->FindParameter(path, nullptr, &uap));
    // value starts as the opposite of the expected result, so the check fails unless the query
    // actually writes it.
    bool value = !muted;
    ASSERT_TRUE(QueryUapOnOffValue(uap.get(), &value, 0));
    EXPECT_EQ(value, muted) << path;
  }

  // "T" selects like "O".
  Made toggled;
  ASSERT_TRUE(Make("{4}:{0,T,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F,F}", &toggled));
  EXPECT_EQ(ParameterText(toggled.module.get(), "1>2"), "Rc>1>2=O;");

  // The high half is rooms + 4 x globals: four rooms and four global inputs give 4 + 16 = 20.
  EXPECT_EQ(m.g()->GetGroupingType(), (20 << 16) | 27);
  char type[16];
  // The return value is the length of the written name, seven for "RCMIXER".
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 7);
  EXPECT_STREQ(type, "RCMIXER");
  const char* level = nullptr;
  const char* mute = nullptr;
  // GetLevelMuteNames is inline in the header and returns 0 without naming anything.
  EXPECT_EQ(m.g()->GetLevelMuteNames(0, &level, &mute), 0);
}

TEST(RCMixerModule, ParameterLookup) {
  Made m;
  ASSERT_TRUE(Make(kJoined, &m));
  struct Case {
    const char* path;
    bool found;
    int32_t error;  // the last-lookup error after a failure, 0: none recorded
  };
  // Rooms take items 1 to 4 or the four names; there are only three switches, so 5>4 and 5>0
  // record error 2. A first number outside 1 to 5, or no number at all, fails without an error.
  // "1" has no second part, which records 99.
  const Case cases[] = {
      {"1>2", true, 0},   {"1>LocalInputSelect", true, 0}, {"4>GlobalInputSelect", true, 0}, {"5>3", true, 0},
      {"5>1", true, 0},   {"1>5", false, 2},               {"1>Nothing", false, 2},          {"5>4", false, 2},
      {"5>0", false, 2},  {"6>1", false, 0},               {"0>1", false, 0},                {"x>1", false, 0},
      {"1", false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared first, so that an error left by an earlier case is not read as this case's.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(m.module->FindParameter(c.path, nullptr, &uap), c.found);
    EXPECT_EQ(static_cast<bool>(uap), c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastLookupError(), c.error);
    }
  }

  Ref<IUserAccessibleParameter> byNumber, byName;
  ASSERT_TRUE(m.module->FindParameter("1>2", nullptr, &byNumber));
  ASSERT_TRUE(m.module->FindParameter("1>LocalInputSelect", nullptr, &byName));
  // The number and the name reach the same parameter object, not two copies.
  EXPECT_EQ(byNumber.get(), byName.get());
  // Only the select reads its words the other way round.
  Ref<ICustomParamParser> parser;
  ASSERT_TRUE(m.module->FindParameter("2>2", &parser, &byName));
  // The select's custom parser reads the on/off words the opposite way, so O turns the mute off
  // and selects the local input.
  EXPECT_EQ(parser.get(), CustomParamParserTable[kCppOppositeOnOff]);
  ASSERT_TRUE(m.module->FindParameter("5>2", &parser, &byName));
  // A switch gets no custom parser: the null pointer comes back.
  EXPECT_EQ(parser.get(), nullptr);
}

TEST(RCMixerModule, BulkSetupSetsEveryRoomAndSwitchAtOnce) {
  Made m;
  ASSERT_TRUE(Make(kJoined, &m));
  struct Case {
    const char* text;
    bool ok;
  };
  // The accepted text gives every room different values; the refused ones have a three-room key or
  // a missing switch.
  const Case cases[] = {
      {"{4}:{-1,F,-2,4}:{-3,T,-4,3}:{-5,O,-6,2}:{-7,F,-8,0}:{ON,OFF,ON}", true},
      {"{3}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F}", false},
      {"{4}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{0,O,0,0}:{F,F}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
    // Four actions per room, then one per switch.
    if (c.ok) {
      // Four rooms give 16 actions, and the three switches 3 more, 19 in all.
      EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), 19u);
    }
  }
}

TEST(RCMixerModule, WrittenBackItReadsTheSame) {
  Made m;
  ASSERT_TRUE(Make(kJoined, &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  // Rendering the recorded calls must give back kJoined character for character, including the
  // one-decimal levels.
  const std::string text = RenderSetupText(writer.calls);
  EXPECT_EQ(text, kJoined);
  Made again;
  ASSERT_TRUE(Make(text, &again)) << text;
  // Each path of the module made from the written text must read the same as in the module it was
  // written from.
  for (const char* path : {"1>1", "1>2", "2>3", "3>4", "4>2", "5>1", "5>2", "5>3"}) {
    EXPECT_EQ(ParameterText(again.module.get(), path), ParameterText(m.module.get(), path)) << path;
  }

  SetupTextRecorder refusing;
  // Once the writer refuses a call, WriteParameters returns false and makes no further call, so
  // the recorder holds five calls.
  refusing.failAt = 4;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  EXPECT_EQ(refusing.calls.size(), 5u);
}

TEST(RCMixerModule, QuantizesIntoOneEightByFourMatrix) {
  // One type word; the body runs once, with "RCMIXER" put in front of the statement.
  for (const char* word : {"RCMIXER"}) {
    FakeModuleSetup setup;
    const std::string rest = std::string(word) + " " + kJoined;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    ASSERT_TRUE(CreateGUIModule("Rc", ConfigTextCursor("\"Rooms\"", false), 3, ConfigTextCursor(rest.c_str(), true),
                                &setup, nullptr, &action, &module));
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(module->Quantize(&helper));
    // Quantizing gives a single DSP module of the matrix type, with inputs A1 to A8 (four local,
    // four global) and outputs B1 to B4.
    ASSERT_EQ(helper.modules.size(), 1u);
    IQuantizedModule* q = helper.modules[0].get();
    EXPECT_EQ(q->GetType(), kMatrixModuleType);
    Ref<IInputTerminal> input;
    Ref<IOutputTerminal> output;
    EXPECT_TRUE(FindInputTerminalOf(q, "A8", &input));
    EXPECT_FALSE(FindInputTerminalOf(q, "A9", &input));
    EXPECT_TRUE(FindOutputTerminalOf(q, "B4", &output));
    EXPECT_FALSE(FindOutputTerminalOf(q, "B5", &output));

    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(q->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(q));
    uint32_t time = 0, delay = 0, work = 0;
    // The resource figures are those reported by the matrix builder for eight inputs and four room
    // outputs.
    ASSERT_TRUE(builder->GetResources(&time, &delay, &work));
    EXPECT_EQ(time, 302u);
    EXPECT_EQ(delay, 0u);
    EXPECT_EQ(work, 400u);
  }
}

}  // namespace
