/*
 * Checks, kind by kind, which action each action text makes. ExpectActions runs a table through
 * CreateAction without a target, compares a one-line Describe of the made action with the expected
 * line, and checks that the action is bound to the asked parameter. Other tests cover a given
 * target, reading with the asked parameter's parser, and kinds that make no action at all.
 */
#include "params/param_actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "params/custom_param_parsers.h"
#include "params/uap_accessors.h"
#include "params/uap_custom.h"
#include "params/uap_test_doubles.h"

namespace {

// What an action stands for, as one line: its class and value.
std::string Describe(IAction* action) {
  // The checks run from derived to base where it matters: ActionAnalog_WithoutAction derives from
  // ActionAnalog, so it must be tried first or it would describe as "analog".
  auto* a = static_cast<Action*>(action);
  char text[80];
  if (auto* x = dynamic_cast<ActionAbs*>(a)) {
    std::snprintf(text, sizeof text, "abs %g", static_cast<double>(x->GetValue()));
  } else if (auto* x = dynamic_cast<ActionDelta*>(a)) {
    std::snprintf(text, sizeof text, "delta %g", static_cast<double>(x->GetDelta()));
  } else if (dynamic_cast<ActionAnalog_WithoutAction*>(a)) {
    std::snprintf(text, sizeof text, "analog without action");
  } else if (dynamic_cast<ActionAnalog*>(a)) {
    std::snprintf(text, sizeof text, "analog");
  } else if (auto* x = dynamic_cast<ActionSet*>(a)) {
    std::snprintf(text, sizeof text, "set %s", x->GetValue() ? "on" : "off");
  } else if (dynamic_cast<ActionToggle*>(a)) {
    std::snprintf(text, sizeof text, "toggle");
  } else if (auto* x = dynamic_cast<ActionListSet*>(a)) {
    std::snprintf(text, sizeof text, "item %u", static_cast<unsigned>(x->GetItem()));
  } else if (dynamic_cast<ActionList*>(a)) {
    std::snprintf(text, sizeof text, "list");
  } else if (auto* x = dynamic_cast<ActionUlongForCustomUAP*>(a)) {
    // Words print as eight upper-case hex digits, so "0a0b0c0d" and "0A0B0C0D" describe alike.
    std::snprintf(text, sizeof text, "word %08X", static_cast<unsigned>(x->GetValue()));
  } else if (auto* x = dynamic_cast<ActionStringForCustomUAP*>(a)) {
    std::snprintf(text, sizeof text, "text <%s>", x->GetValue().c_str());
  } else {
    std::snprintf(text, sizeof text, "?");
  }
  return text;
}

IUserAccessibleParameter* BoundOf(IAction* action) {
  return static_cast<ActionUAP*>(static_cast<Action*>(action))->GetBoundParameter();
}

struct TextCase {
  const char* text;
  const char* made;  // null: CreateAction fails
};

void ExpectActions(IUserAccessibleParameter* parameter, const TextCase* begin,
                   const TextCase* end) {
  for (const TextCase* c = begin; c != end; ++c) {
    // The sentinel is named, never printed, since its address points at no text.
    SCOPED_TRACE(c->text == kActionTextWithoutAction ? "(sentinel)"
                 : c->text                           ? c->text
                                                     : "(null)");
    Ref<IAction> action;
    // Success must match whether a line is expected; a refusal must also leave the action null.
    ASSERT_EQ(parameter->CreateAction(c->text, nullptr, &action), c->made != nullptr);
    if (!c->made) {
      EXPECT_FALSE(action);
      continue;
    }
    EXPECT_EQ(Describe(action.get()), c->made);
    // Without a target the action binds to the asked parameter.
    EXPECT_EQ(BoundOf(action.get()), parameter);
  }
}

TEST(AnalogActionText, NumberAndBracketedMode) {
  Ref<IUAP_Analog> level;
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, -60.0f, 12.0f, 0.1f, 0, &level));
  // Only a bracketed word sets the mode, matched case-sensitively and as a prefix of a kept
  // keyword form; text after the group is ignored, and a text with no number the cursor reads
  // leaves an empty value text, read as 0.
  const TextCase cases[] = {
      {"-12.5", "abs -12.5"},
      {"3 (DELTA)", "delta 3"},
      {"3 [D]", "delta 3"},
      {"-2{DEL}", "delta -2"},
      {"3 DELTA", "abs 3"},  // no brackets: not a mode
      {"3 (REL)", nullptr},
      {"3 (delta)", nullptr},  // keywords match case-sensitively
      {"5 (ABS)", "abs 5"},    // a prefix of the kept form ABSOSULTE
      {"5 (ABSOSULTE)", "abs 5"},
      {"5 (ABSOLUTE)", "abs 5"},
      {"5 ()", "abs 5"},
      {"5 (DELTA) and more", "delta 5"},
      {"   7", "abs 7"},  // the blanks stay in the value text; atof skips them
      {"5dB", "abs 0"},  // no number for the cursor: an empty value text
      {"1e3", "abs 0"},
      {"x", "abs 0"},
      {"", "analog"},
      {nullptr, "analog"},
      {kActionTextWithoutAction, "analog without action"},
  };
  ExpectActions(level.get(), std::begin(cases), std::end(cases));
}

TEST(AnalogActionText, IsReadWithTheAskedParametersParserAndBoundToTheTarget) {
  Ref<IUAP_Analog> time, plain;
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, 0.0f, 1.0f, 0.001f, 0, &time));
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, 0.0f, 100.0f, 0.1f, 0, &plain));
  ASSERT_TRUE(time->SetNameAndParser(uap_test::MakeName("T").get(),
                                     CustomParamParserTable[kCppTime]));

  Ref<IAction> action;
  // "20" is read by the time parser as milliseconds, giving 0.02, while the action binds to the
  // plain target.
  ASSERT_TRUE(time->CreateAction("20", plain.get(), &action));
  EXPECT_EQ(Describe(action.get()), "abs 0.02") << "milliseconds, as the time parser reads";
  EXPECT_EQ(BoundOf(action.get()), static_cast<IUserAccessibleParameter*>(plain.get()));

  Ref<IUAP_OnOff> other;
  ASSERT_TRUE(CreateUapOnOff(false, &other));
  Ref<IAction> refused;
  // The target must be of the asked parameter's kind; an on/off target is refused and the out
  // stays null.
  EXPECT_FALSE(time->CreateAction("20", other.get(), &refused)) << "a target of another kind";
  EXPECT_FALSE(refused);
}

TEST(OnOffActionText, CodesOfTheParser) {
  Ref<IUAP_OnOff> mute;
  ASSERT_TRUE(CreateUapOnOff(false, &mute));
  // Texts map through the on/off parser's codes; the table fixes which spellings it takes, "O" and
  // "Off" among them but not "on".
  const TextCase cases[] = {
      {"ON", "set on"},  {"1", "set on"},      {"O", "set on"},   {"OFF", "set off"},
      {"0", "set off"},  {"Off", "set off"},   {"2", "toggle"},   {"TOGGLE", "toggle"},
      {"", "toggle"},    {nullptr, "toggle"},  {"MAYBE", nullptr}, {"on", nullptr},
  };
  ExpectActions(mute.get(), std::begin(cases), std::end(cases));
}

TEST(ListActionText, ItemsOfTheParser) {
  Ref<IUAP_List> type;
  ASSERT_TRUE(CreateUapList(0, 0, 6, kUapCreateSelector, &type));
  // Items are read as numbers by the list's parser; "x" and "-1" fail, and no text follows the
  // control.
  const TextCase cases[] = {
      {"3", "item 3"}, {"0", "item 0"}, {"", "list"}, {nullptr, "list"},
      {"x", nullptr},  {"-1", nullptr},
  };
  ExpectActions(type.get(), std::begin(cases), std::end(cases));

  // A parser that reads keywords: the filter types.
  ASSERT_TRUE(type->SetNameAndParser(uap_test::MakeName("Type").get(),
                                     CustomParamParserTable[kCppFilterType]));
  Ref<IAction> action;
  // A keyword parser refuses a name it does not know, so no action is made.
  EXPECT_FALSE(type->CreateAction("NoSuchType", nullptr, &action));
}

TEST(PackedOnOffActionText, EightHexDigits) {
  Ref<IUAP_Custom> packed;
  const char flags[] = {1, 0, 1};
  ASSERT_TRUE(CreateUapPackedOnOff(3, flags, &packed));
  // Lower-case digits are accepted; seven or nine digits, a non-hex "G", a leading blank, an empty
  // or a null text fail.
  const TextCase cases[] = {
      {"0A0B0C0D", "word 0A0B0C0D"}, {"0a0b0c0d", "word 0A0B0C0D"},
      {"FFFFFFFF", "word FFFFFFFF"}, {"00000000", "word 00000000"},
      {"0A0B0C0", nullptr},          {"0A0B0C0D0", nullptr},
      {"0A0B0C0G", nullptr},         {" A0B0C0D", nullptr},
      {"", nullptr},                 {nullptr, nullptr},
  };
  ExpectActions(packed.get(), std::begin(cases), std::end(cases));
}

TEST(IpAddressActionText, FourOctets) {
  Ref<IUAP_Custom> address;
  ASSERT_TRUE(CreateUapIpAddressV4(0, &address));
  // Blanks around dots and a leading plus sign are accepted; 256 and -1 fall outside the octet
  // range, and commas, letters or three octets fail.
  const TextCase cases[] = {
      {"192.168.0.10", "word C0A8000A"}, {"10.0.0.1 trailing", "word 0A000001"},
      {" 1 . 2 . 3 . 4", "word 01020304"}, {"+1.2.3.4", "word 01020304"},
      {"256.0.0.1", nullptr},            {"1.2.3", nullptr},
      {"1,2,3,4", nullptr},              {"a.b.c.d", nullptr},
      {"-1.0.0.0", nullptr},             {nullptr, nullptr},
  };
  ExpectActions(address.get(), std::begin(cases), std::end(cases));
}

TEST(StringActionText, OneQuotedString) {
  Ref<IUAP_Custom> label;
  ASSERT_TRUE(CreateUapString("old", &label));
  // A backslash escapes a quote inside the string, so the text "a\"b" gives a"b; an empty quoted
  // string is allowed.
  const TextCase cases[] = {
      {"\"Hall A\"", "text <Hall A>"}, {"  \"x\" rest", "text <x>"},
      {"\"a\\\"b\"", "text <a\"b>"},   {"\"\"", "text <>"},
      {"Hall", nullptr},               {"\"open", nullptr},
      {nullptr, nullptr},
  };
  ExpectActions(label.get(), std::begin(cases), std::end(cases));
}

TEST(CustomActionText, WriteOnlyKindsMakeNoAction) {
  Ref<IUAP_Custom> sysDesc, mac;
  ASSERT_TRUE(CreateUapSysDesc(&sysDesc));
  ASSERT_TRUE(CreateUapMacAddress(&mac));
  // The sysDesc and mac parameters refuse every text, empty and null included.
  for (IUAP_Custom* p : {sysDesc.get(), mac.get()}) {
    for (const char* text : {"\"x\"", "00-11-22-33-44-55", "", static_cast<const char*>(nullptr)}) {
      Ref<IAction> action;
      EXPECT_FALSE(p->CreateAction(text, nullptr, &action));
    }
  }
}

// A custom action can bind to another custom parameter but not to a list.
TEST(CustomActionText, TargetMustBeCustom) {
  Ref<IUAP_Custom> packed, other;
  ASSERT_TRUE(CreateUapPackedOnOff(0, nullptr, &packed));
  ASSERT_TRUE(CreateUapPackedOnOff(0, nullptr, &other));
  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapList(0, 0, 3, 0, &list));
  Ref<IAction> action;
  EXPECT_FALSE(packed->CreateAction("00000001", list.get(), &action));
  ASSERT_TRUE(packed->CreateAction("00000001", other.get(), &action));
  EXPECT_EQ(BoundOf(action.get()), static_cast<IUserAccessibleParameter*>(other.get()));
}

}  // namespace
