/*
 * Tests the SpeakerEQ section through its public functions: statement syntax by a table of cases,
 * lookups by id, name and index on the registry and its groups, the name list, and the group's
 * list parser in both directions. Helpers build statements with consecutive hexadecimal words,
 * create a fresh registry, and fetch a typed group, its parser or its name list, checking each
 * setup step with RequireStep. Later cases mix AddParam and ParseSpeakerEQStatement on one
 * registry and then read the results back through the group, so they check the sharing between the
 * registry and what GetGroup hands out.
 */
#include "params/speaker_eq_section.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/message_list.h"
#include "framework/step_test_support.h"
#include "params/custom_param_parsers.h"

namespace {

// n hexadecimal words first, first+1, ... separated by ", ".
std::string Words(int32_t n, uint32_t first) {
  // Words(3, 0xA) gives "A, B, C": uppercase digits with no 0x prefix, separated by commas.
  std::string text;
  for (int32_t i = 0; i < n; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "%s%X", i ? ", " : "", first + static_cast<uint32_t>(i));
    text += word;
  }
  return text;
}

// Statement("1, Lobby", 2, 1) gives "{1, Lobby}, {1, 2}".
std::string Statement(const std::string& head, int32_t n, uint32_t first) {
  return "{" + head + "}, {" + Words(n, first) + "}";
}

bool Parse(ISpeakerEQParamSet* set, const std::string& text) {
  return ParseSpeakerEQStatement(ConfigTextCursor(text.c_str(), text.c_str() + text.size(), true),
                                 set);
}

Ref<ISpeakerEQParamSet> NewSet() {
  Ref<ISpeakerEQParamSet> set;
  RequireStep(CreateSpeakerEQParamSet(&set) && set);
  return set;
}

template <class T>
Ref<ISpeakerEQParamGroupBuilder<T>> GroupOf(ISpeakerEQParamSet* set) {
  Ref<ISpeakerEQParamGroupBuilder<T>> group;
  RequireStep(set->GetGroup(&group) && group);
  return group;
}

// keep holds the reference, so the returned raw pointer stays valid while keep lives. The checks
// confirm the parser answers for the list kind but not the analog kind.
ICPPList* ParserOf(ISpeakerEQParamGroup_Base* group, Ref<ICustomParamParser>* keep) {
  RequireStep(group->GetParser(keep) && *keep);
  Ref<ICustomParamParser> typed;
  EXPECT_TRUE((*keep)->GetTypedParser(kCppKindList, &typed));
  EXPECT_FALSE((*keep)->GetTypedParser(kCppKindAnalog, &typed));
  // The cast back is valid because GetParser hands out the group as its ICPPList base.
  return static_cast<ICPPList*>(keep->get());
}

std::vector<std::string> NamesOf(ISpeakerEQParamGroup_Base* group) {
  Ref<IMessageList> list;
  RequireStep(group->GetNameList(&list) && list);
  std::vector<std::string> names;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const char* text = nullptr;
    // A null slot shows as "<null>", so unnamed entries appear as gaps in the result.
    names.push_back(list->Get(i, &text) ? text : "<null>");
  }
  return names;
}

TEST(SpeakerEQSection, StatementSyntax) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // The failing cases cover each refusal in turn: a count one off either way, layouts 0 and 5, a
  // word with a prefix or a non-hex letter, missing or trailing separators, an empty list, and a
  // missing head or layout.
  const Case cases[] = {
      {"single, 37 words", Statement("1, Lobby", 37, 1), true},
      {"two-way, 71 words", Statement("2, Big", 71, 1), true},
      {"two-element array, 39 words", Statement("3, Pair", 39, 1), true},
      {"four-element array, 41 words", Statement("4, Quad", 41, 1), true},
      {"any bracket kinds", "(1, Lobby) ; [" + Words(37, 1) + "]", true},
      {"blanks and a text after the second comma",
       "{ 1 , Main Hall , by the stage }, {" + Words(37, 1) + "}", true},
      {"comments inside the brackets", "{1, # single\n Lobby}, {# words\n" + Words(37, 1) + " # done\n}", true},
      {"two-way with 37 words", Statement("2, Big", 37, 1), false},
      {"single with 36 words", Statement("1, Lobby", 36, 1), false},
      {"single with 38 words", Statement("1, Lobby", 38, 1), false},
      {"72 words", Statement("2, Big", 72, 1), false},
      {"layout 5", Statement("5, Odd", 37, 1), false},
      {"layout 0", Statement("0, Odd", 37, 1), false},
      {"0x prefix", "{1, Lobby}, {0x1, " + Words(36, 2) + "}", false},
      {"word that is not hexadecimal", "{1, Lobby}, {G, " + Words(36, 2) + "}", false},
      {"words without a separator", "{1, Lobby}, {1 2 " + Words(35, 3) + "}", false},
      {"separator after the last word", "{1, Lobby}, {" + Words(37, 1) + ",}", false},
      {"empty word list", "{1, Lobby}, {}", false},
      {"no separator between the groups", "{1, Lobby} {" + Words(37, 1) + "}", false},
      {"no word list", "{1, Lobby},", false},
      {"no head", "1, Lobby, {" + Words(37, 1) + "}", false},
      {"head without a layout", Statement("Lobby", 37, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh registry so an earlier success cannot change a later result.
    Ref<ISpeakerEQParamSet> set = NewSet();
    EXPECT_EQ(Parse(set.get(), c.text), c.ok);
  }
}

TEST(SpeakerEQSection, WordValuesAndNamesReachTheRightGroup) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  // Ten digits keep their last eight.
  ASSERT_TRUE(
      Parse(set.get(), "{1, Main Hall, ignored}, {123456789A, ffffffff, " + Words(35, 3) + "}"));
  // The name "12A" gives id 12; the words start at 0x100, so word 70 is 0x146.
  ASSERT_TRUE(Parse(set.get(), Statement("2, 12A", 71, 0x100)));

  const SINGLE_PARAM* single = nullptr;
  // Found by name alone; the id -1 is ignored once a name is given.
  ASSERT_TRUE(set->GetParam(-1, "Main Hall", -1, &single));
  EXPECT_EQ(single->words[0], 0x3456789Au);
  EXPECT_EQ(single->words[1], 0xFFFFFFFFu);
  // Words(35, 3) fills words 2 to 36 with 3 to 37, so the last word is 37.
  EXPECT_EQ(single->words[36], 37u);

  // "12A" carries id 12; the preset is found by id and by name, only in its
  // own layout's group.
  const TWOWAY_PARAM* twoWay = nullptr;
  ASSERT_TRUE(set->GetParam(12, nullptr, -1, &twoWay));
  EXPECT_EQ(twoWay->words[70], 0x100u + 70u);
  // A non-empty name wins over the id 0 passed with it.
  EXPECT_TRUE(set->GetParam(0, "12A", -1, &twoWay));
  const BASSARRAY2X_PARAM* pair = nullptr;
  // The preset exists only in the two-way group, so the two-element group does not know id 12.
  EXPECT_FALSE(set->GetParam(12, nullptr, -1, &pair));
  EXPECT_FALSE(set->GetParam(0, "Main Hall", -1, &twoWay));
}

TEST(SpeakerEQSection, NamesWithoutDigitsShareIdZeroAndTheLaterWordsWin) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  ASSERT_TRUE(Parse(set.get(), Statement("1, Lobby", 37, 0x10)));
  ASSERT_TRUE(Parse(set.get(), Statement("1, Hall", 37, 0x20)));
  auto group = GroupOf<SINGLE_PARAM>(set.get());
  // Both statements got id 0 from their digitless names, so they share index 0.
  EXPECT_EQ(group->FindById(0), 0);
  EXPECT_EQ(group->FindByName("Lobby"), 0);
  EXPECT_EQ(group->FindByName("Hall"), 0);
  // Name lookup is case-sensitive.
  EXPECT_EQ(group->FindByName("hall"), -1);
  for (const char* name : {"Lobby", "Hall"}) {
    SCOPED_TRACE(name);
    const SINGLE_PARAM* block = group->GetValues(-1, name, -1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->words[0], 0x20u);
  }
  // The second statement replaced index 0 rather than adding index 1.
  EXPECT_EQ(group->GetValues(0, nullptr, 1), nullptr) << "one entry only";
  // Of two names of one entry the list shows the later in name order.
  EXPECT_EQ(NamesOf(group.get()), (std::vector<std::string>{"Lobby"}));
}

TEST(SpeakerEQSection, AddEntryRefusesANewIdWithATakenName) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  SINGLE_PARAM a{};
  a.words[0] = 1;
  SINGLE_PARAM b{};
  b.words[0] = 2;
  ASSERT_TRUE(set->AddParam(7, "X", &a));
  // Id 8 is new but "X" already belongs to id 7, so RegisterEntry refuses it.
  EXPECT_FALSE(set->AddParam(8, "X", &b));
  auto group = GroupOf<SINGLE_PARAM>(set.get());
  EXPECT_EQ(group->FindById(8), -1);
  // The refused entry was popped, so index 1 does not exist.
  EXPECT_EQ(group->GetValues(0, nullptr, 1), nullptr) << "the refused entry was taken back";
  EXPECT_EQ(group->GetValues(-1, "X", -1)->words[0], 1u);
  // Entries without an id (-1) or a name are kept apart.
  EXPECT_TRUE(set->AddParam(-1, "", &b));
  // Neither -1 nor an empty name is registered, so both calls append, at indexes 1 and 2.
  EXPECT_TRUE(set->AddParam(-1, "", &b));
  EXPECT_EQ(group->GetValues(0, nullptr, 2)->words[0], 2u);
  EXPECT_EQ(group->FindById(-1), -1);
  // A null entry is refused before any lookup.
  EXPECT_FALSE(group->AddEntry(9, "Y", nullptr));
}

TEST(SpeakerEQSection, NameListAndValuesByIndex) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  auto group = GroupOf<BASSARRAY4X_PARAM>(set.get());
  // Even an empty group lists one null slot.
  EXPECT_EQ(NamesOf(group.get()), (std::vector<std::string>{"<null>"})) << "an empty group";
  BASSARRAY4X_PARAM block{};
  ASSERT_TRUE(set->AddParam(1, "A", &block));
  ASSERT_TRUE(set->AddParam(2, "", &block));
  ASSERT_TRUE(set->AddParam(3, "C", &block));
  // Id 2 has no name, so index 1 shows as a gap.
  EXPECT_EQ(NamesOf(group.get()), (std::vector<std::string>{"A", "<null>", "C"}));
  EXPECT_NE(group->GetValues(0, nullptr, 2), nullptr);
  // There are three entries, so indexes 3 and 5 are past the end.
  EXPECT_EQ(group->GetValues(0, nullptr, 3), nullptr);
  EXPECT_EQ(group->GetValues(0, nullptr, 5), nullptr);
  EXPECT_EQ(group->GetValues(0, "nobody", -1), nullptr);
  const BASSARRAY4X_PARAM* out = &block;
  EXPECT_FALSE(set->GetParam(0, nullptr, 5, &out));
  EXPECT_EQ(out, &block) << "a failed lookup leaves the out-parameter alone";
}

TEST(SpeakerEQSection, FormatWritesTheLowestIdOfTheEntry) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  SINGLE_PARAM block{};
  ASSERT_TRUE(set->AddParam(15, "Fifteen", &block));  // index 0
  ASSERT_TRUE(set->AddParam(-1, "NoId", &block));     // index 1
  ASSERT_TRUE(set->AddParam(-2, "Minus", &block));    // index 2
  auto group = GroupOf<SINGLE_PARAM>(set.get());
  Ref<ICustomParamParser> keep;
  ICPPList* parser = ParserOf(group.get(), &keep);
  struct Case {
    int32_t index;
    int32_t len;
    const char* text;  // null: nothing written
  };
  const Case cases[] = {
      {0, 3, "15"},
      {0, 2, nullptr},  // no room for the NUL
      {1, 16, nullptr},
      {2, 16, "4294967294"},
      {3, 16, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    char buf[16];
    // The buffer is filled with '#' so that any write shows in buf[0].
    std::memset(buf, '#', sizeof buf);
    int32_t n = parser->Format(c.index, buf, c.len);
    if (!c.text) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(buf[0], '#');
      continue;
    }
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(buf, c.text);
  }
}

TEST(SpeakerEQSection, ParseSelectsByIdThenByName) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  SINGLE_PARAM block{};
  ASSERT_TRUE(set->AddParam(5, "Lobby", &block));  // index 0
  ASSERT_TRUE(set->AddParam(-1, "3", &block));     // index 1: a name of digits, no id
  ASSERT_TRUE(set->AddParam(3, "Three", &block));  // index 2
  auto group = GroupOf<SINGLE_PARAM>(set.get());
  Ref<ICustomParamParser> keep;
  ICPPList* parser = ParserOf(group.get(), &keep);
  struct Case {
    const char* text;
    int32_t len;
    int32_t index;  // -1: fails
  };
  const Case cases[] = {
      {"5", -1, 0},     {"Lobby", -1, 0}, {"3", -1, 2}, {"Three", -1, 2},
      {"77", -1, -1},   {"", -1, -1},     {"lobby", -1, -1},
      {"Lobby2", 5, 0},  // only len characters count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 42 is a sentinel showing that a failed Parse leaves index untouched.
    int32_t index = 42;
    EXPECT_EQ(parser->Parse(c.text, c.len, &index), c.index >= 0);
    EXPECT_EQ(index, c.index >= 0 ? c.index : 42);
  }
  // With no id 3 the digits are looked up as a name.
  Ref<ISpeakerEQParamSet> other = NewSet();
  ASSERT_TRUE(other->AddParam(-1, "3", &block));
  auto otherGroup = GroupOf<SINGLE_PARAM>(other.get());
  Ref<ICustomParamParser> otherKeep;
  int32_t index = -1;
  // With no id 3, the digits fall through to the name lookup and find index 0.
  EXPECT_TRUE(ParserOf(otherGroup.get(), &otherKeep)->Parse("3", -1, &index));
  EXPECT_EQ(index, 0);
}

TEST(SpeakerEQSection, ParseWithWordsReplacesOrAddsThePresetValues) {
  Ref<ISpeakerEQParamSet> set = NewSet();
  // The leading digits of "5 Lobby" give it id 5.
  ASSERT_TRUE(Parse(set.get(), Statement("1, 5 Lobby", 37, 0x10)));  // id 5, index 0
  auto group = GroupOf<SINGLE_PARAM>(set.get());
  Ref<ICustomParamParser> keep;
  ICPPList* parser = ParserOf(group.get(), &keep);
  int32_t index = -1;

  // A known id with words: every user of that preset sees the new values.
  std::string text = "5 {" + Words(37, 0x40) + "}";
  ASSERT_TRUE(parser->Parse(text.c_str(), -1, &index));
  EXPECT_EQ(index, 0);
  // The name maps to the same index, so it sees the replaced words.
  EXPECT_EQ(group->GetValues(-1, "5 Lobby", -1)->words[0], 0x40u);

  // A known name with words is checked against the custom preset's id 999.
  text = "Lobby={" + Words(37, 0x50) + "}";
  ASSERT_TRUE(Parse(set.get(), Statement("1, Lobby", 37, 0x60)));  // id 0, index 1
  // "Lobby" is found by name, but the id becomes 999, which does not map to index 1, so
  // ReplaceEntry refuses.
  EXPECT_FALSE(parser->Parse(text.c_str(), -1, &index));
  EXPECT_EQ(group->GetValues(-1, "Lobby", -1)->words[0], 0x60u);

  // An unknown word with words makes the preset of id 999, then replaces it.
  text = "Custom, {" + Words(37, 0x70) + "}";
  // "Custom" matches nothing, so the words are added under id 999 at a new index.
  ASSERT_TRUE(parser->Parse(text.c_str(), -1, &index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(group->FindById(999), 2);
  text = "Other {1, 2}";  // fewer words than the layout's: the rest are zero
  // "Other" is unknown as well; id 999 now exists, so AddEntry replaces index 2 instead of adding.
  ASSERT_TRUE(parser->Parse(text.c_str(), -1, &index));
  EXPECT_EQ(index, 2);
  const SINGLE_PARAM* custom = group->GetValues(999, nullptr, -1);
  EXPECT_EQ(custom->words[0], 1u);
  EXPECT_EQ(custom->words[1], 2u);
  EXPECT_EQ(custom->words[2], 0u);
  EXPECT_EQ(custom->words[36], 0u);

  // Bad word lists fail and change nothing.
  for (const std::string& bad :
       {"5 {" + Words(38, 1) + "}", std::string("5 {1 2}"), std::string("5 {0x1}")}) {
    SCOPED_TRACE(bad);
    // These fail at ReadHexWords: 38 words is over the limit, "1 2" lacks a separator, and "0x1"
    // is not plain hex.
    EXPECT_FALSE(parser->Parse(bad.c_str(), -1, &index));
  }
  // The failed parses left the 0x40 block in place.
  EXPECT_EQ(group->GetValues(5, nullptr, -1)->words[0], 0x40u);
  // An empty list selects without changing.
  ASSERT_TRUE(parser->Parse("5 {}", -1, &index));
  EXPECT_EQ(index, 0);
  // '#' inside the list starts a comment, as in the design text.
  text = "5 {# new values\n" + Words(37, 0x80) + "}";
  // The comment is skipped and the 37 words that follow replace the preset again.
  ASSERT_TRUE(parser->Parse(text.c_str(), -1, &index));
  EXPECT_EQ(group->GetValues(5, nullptr, -1)->words[0], 0x80u);
}

}  // namespace
