/*
 * Tests for the message lists, driven through their factories and interfaces. Each test builds a
 * list, a list of lists or a dummy and checks what reading entries answers: Get and GetText fail
 * for indices outside the range and for empty entries. Other tests check that texts are copied on
 * creation, that Add leaves earlier texts readable, and how the entries appended by AssignLists
 * and AddSingleTextLists are numbered. The dummies are one shared static object each.
 */
#include "control/message_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The item as text, "<none>" when Get fails.
std::string Item(IMessageList* list, int32_t index) {
  const char* text = nullptr;
  if (!list->Get(index, &text)) return "<none>";
  return text;
}

TEST(MessageList, EntriesAndEmptyEntries) {
  const char* const texts[] = {"Sine", nullptr, "Sweep"};
  Ref<IMessageList> list;
  ASSERT_TRUE(CreateMessageList(texts, 3, &list));
  EXPECT_EQ(list->Count(), 3);
  struct Case {
    int32_t index;
    const char* text;
  };
  const Case cases[] = {{0, "Sine"}, {1, "<none>"}, {2, "Sweep"}, {-1, "<none>"}, {3, "<none>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Item(list.get(), c.index), c.text);
  }
  // With no text pointer, Get still reports whether the entry has text: true for "Sine", false for
  // the empty entry.
  EXPECT_TRUE(list->Get(0, nullptr)) << "the text pointer is optional";
  EXPECT_FALSE(list->Get(1, nullptr));
}

TEST(MessageList, AddKeepsEarlierTextsReadable) {
  Ref<IMessageListBuilder> list;
  // A null text array is accepted when the count is 0, giving an empty builder.
  ASSERT_TRUE(CreateMessageListBuilder(nullptr, 0, &list));
  EXPECT_EQ(list->Count(), 0);
  ASSERT_TRUE(list->Add("X"));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(Item(list.get(), 0), "X");
  ASSERT_TRUE(list->Add(nullptr));
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(Item(list.get(), 1), "<none>");
  ASSERT_TRUE(list->Add("Y"));
  EXPECT_EQ(Item(list.get(), 0), "X");
  EXPECT_EQ(Item(list.get(), 2), "Y");
  // Many more texts move the store; every entry still reads its own text.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(list->Add(std::to_string(i).c_str()));
  // Three entries came before the loop, so the 200th added text, "199", lands at index 3 + 199 =
  // 202.
  EXPECT_EQ(Item(list.get(), 0), "X");
  EXPECT_EQ(Item(list.get(), 202), "199");
}

TEST(MessageList, TheTextsAreCopied) {
  char text[] = "Pink";
  const char* const texts[] = {text};
  Ref<IMessageList> list;
  ASSERT_TRUE(CreateMessageList(texts, 1, &list));
  // Changing the caller's buffer after creation leaves the stored "Pink", so the list reads its
  // own copy.
  text[0] = 'X';
  EXPECT_EQ(Item(list.get(), 0), "Pink");
  // A null array with a nonzero count is refused, and so is a negative count.
  EXPECT_FALSE(CreateMessageList(nullptr, 2, &list)) << "two entries and no texts";
  EXPECT_FALSE(CreateMessageList(texts, -1, &list));
}

TEST(MessageListList, ListsOfItems) {
  const char* const texts[] = {"a0", "a1", "a2", "b0", "b1", "b2"};
  Ref<IMessageListList> lists;
  // Two lists of three items each: list 1 item 2 reads texts[1 * 3 + 2], which is "b2".
  ASSERT_TRUE(CreateMessageListList(texts, 2, 3, &lists));
  struct Case {
    int32_t list, item;
    const char* text;
  };
  // Item 3 lies past a list's end, list 2 past the last list, and list -1 is negative. A null
  // expected text means GetText must fail.
  const Case cases[] = {{0, 0, "a0"}, {1, 2, "b2"}, {1, 3, nullptr}, {2, 0, nullptr},
                        {-1, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.item));
    const char* text = nullptr;
    EXPECT_EQ(lists->GetText(c.list, c.item, &text), c.text != nullptr);
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    }
  }
  Ref<IMessageList> one;
  EXPECT_TRUE(lists->GetList(1, &one));
  ASSERT_TRUE(one);
  EXPECT_EQ(Item(one.get(), 0), "b0");
  // The variable one still held list 1 here, so the check below shows that GetList overwrites it
  // with null rather than leaving it untouched.
  EXPECT_TRUE(lists->GetList(2, &one));
  EXPECT_FALSE(one) << "no such list: nothing handed out";
}

TEST(MessageListList, AssignAndSingleTextLists) {
  Ref<MessageListListImpl> lists;
  // The implementation is made directly because AssignLists and AddSingleTextLists are not on the
  // IMessageListList interface.
  ASSERT_TRUE((CreateObject<RCObject2<MessageListListImpl, NullStruct>>(NullStruct{}, &lists)));
  const char* const texts[] = {"x", "y"};
  Ref<IMessageList> x;
  ASSERT_TRUE(CreateMessageList(texts, 1, &x));
  // Entry 1 is null, so list 1 exists but reads as empty: GetText fails, yet GetList answers true
  // and hands out null.
  const Ref<IMessageList> entries[] = {x, nullptr};
  lists->AssignLists(entries, entries + 2);
  const char* text = nullptr;
  EXPECT_TRUE(lists->GetText(0, 0, &text));
  EXPECT_FALSE(lists->GetText(1, 0, &text)) << "empty entry";
  Ref<IMessageList> got;
  EXPECT_TRUE(lists->GetList(1, &got));
  EXPECT_FALSE(got);

  // The two assigned entries occupy 0 and 1, so "x" and "y" become lists 2 and 3. Each list holds
  // one item, so item 1 fails.
  ASSERT_TRUE(lists->AddSingleTextLists(texts, texts + 2));
  EXPECT_TRUE(lists->GetText(3, 0, &text));
  EXPECT_STREQ(text, "y");
  EXPECT_FALSE(lists->GetText(3, 1, &text));
}

TEST(MessageListDummies, EmptyAndStatic) {
  Ref<IMessageList> list;
  ASSERT_TRUE(GetDummyMessageList(&list));
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->Get(0, nullptr));
  Ref<IMessageList> again;
  ASSERT_TRUE(GetDummyMessageList(&again));
  // Both calls hand out the same pointer, so there is one static dummy list.
  EXPECT_EQ(list.get(), again.get());

  Ref<IMessageListList> lists;
  ASSERT_TRUE(GetDummyMessageListList(&lists));
  const char* text = nullptr;
  EXPECT_FALSE(lists->GetText(0, 0, &text));
  Ref<IMessageList> got;
  // Unlike the real list of lists, the dummy answers false from GetList.
  EXPECT_FALSE(lists->GetList(0, &got));
}

}  // namespace
