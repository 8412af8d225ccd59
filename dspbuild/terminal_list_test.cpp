/*
 * Typed tests run every case for both the input and output families against the real list code.
 * They cover the enumerator's position and S_OK/S_FALSE answers, read-only lists while a clone
 * lives, and reuse of closed list objects. They also check the Remove and AddAll rules, GetEnum
 * identity and the body's return to its pool. The fixture makes three terminals named T1 to T3
 * that outlive every list it builds.
 */
#include "dspbuild/terminal_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dspbuild/terminal_test_doubles.h"
#include "framework/step_test_support.h"

namespace {

using terminal_doubles::Names;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The two families behave alike; every test runs for both.
template <class I>
struct Family;

template <>
struct Family<IInputTerminal> {
  // Index -1 as for a terminal made by name.
  static bool Terminal(const char* name, Ref<IInputTerminal>* out) {
    return CreateInputTerminal(name, -1, out);
  }
  static bool List(Ref<IInputTerminalListBuilder>* out) { return CreateInputTerminalList(out); }
};

template <>
struct Family<IOutputTerminal> {
  static bool Terminal(const char* name, Ref<IOutputTerminal>* out) {
    return CreateOutputTerminal(name, -1, out);
  }
  static bool List(Ref<IOutputTerminalListBuilder>* out) { return CreateOutputTerminalList(out); }
};

template <class I>
class TerminalListTest : public ::testing::Test {
 protected:
  using Builder = ITerminalListBuilder<I>;
  using Enum = IEnumXXX<I>;

  TerminalListTest() {
    for (const char* n : {"T1", "T2", "T3"}) {
      Ref<I> t;
      Family<I>::Terminal(n, &t);
      terminals_.push_back(t);
    }
  }

  // T(0) is the terminal named T1.
  I* T(int i) { return terminals_[static_cast<std::size_t>(i)].get(); }

  // Adds the first count terminals in order; a failed Add is reported but does not stop the test.
  Ref<Builder> NewList(int count) {
    Ref<Builder> list;
    RequireStep(Family<I>::List(&list) && list);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(list->Add(T(i)));
    return list;
  }

  static Ref<Enum> EnumOf(Builder* list) {
    Ref<Enum> e;
    RequireStep(list->GetEnum(&e) && e);
    return e;
  }

  // Reaches the body through the list object's Body, so tests can compare the bodies of different
  // lists.
  static ITerminalListHolder<I>* BodyOf(Builder* list) {
    return static_cast<TerminalList<I>*>(list)->Body();
  }

  std::vector<Ref<I>> terminals_;
};

using Families = ::testing::Types<IInputTerminal, IOutputTerminal>;
TYPED_TEST_SUITE(TerminalListTest, Families);

TYPED_TEST(TerminalListTest, NextFetchesFromThePositionAndAnswersSFalseOnlyAtTheEnd) {
  struct Step {
    const char* op;  // "next", "skip", "reset", "peek" (Next without an array)
    uint32_t n;
    HRESULT hr;
    std::vector<std::string> got;
    uint32_t fetched;
  };
  // The skip-past case reaches the cap from position 2 with 0xFFFFFFFF, which only a sum wider
  // than 32 bits keeps at the end; the peek case moves to position 2 without an array, so the next
  // Next yields only T3.
  struct Case {
    const char* what;
    int size;
    std::vector<Step> steps;
  } cases[] = {
      {"two, then the last one, then the end",
       3,
       {{"next", 2, S_OK, {"T1", "T2"}, 2}, {"next", 2, S_OK, {"T3"}, 1}, {"next", 1, S_FALSE, {}, 0}}},
      {"empty list", 0, {{"next", 1, S_FALSE, {}, 0}}},
      {"skip is capped at the end", 3, {{"skip", 5, S_OK, {}, 0}, {"next", 1, S_FALSE, {}, 0}}},
      {"skip then next", 3, {{"skip", 1, S_OK, {}, 0}, {"next", 5, S_OK, {"T2", "T3"}, 2}}},
      {"skip past the end of the count",
       3,
       {{"skip", 2, S_OK, {}, 0}, {"skip", 0xFFFFFFFFu, S_OK, {}, 0}, {"next", 1, S_FALSE, {}, 0}}},
      {"count 0 inside the list", 3, {{"next", 0, S_OK, {}, 0}, {"next", 1, S_OK, {"T1"}, 1}}},
      {"without an array the position still moves",
       3,
       {{"peek", 2, S_OK, {}, 2}, {"next", 3, S_OK, {"T3"}, 1}}},
      {"reset", 3, {{"next", 3, S_OK, {"T1", "T2", "T3"}, 3}, {"reset", 0, S_OK, {}, 0},
                    {"next", 1, S_OK, {"T1"}, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = this->NewList(c.size);
    auto e = this->EnumOf(list.get());
    for (const auto& s : c.steps) {
      SCOPED_TRACE(s.op);
      std::string op = s.op;
      if (op == "skip") {
        EXPECT_EQ(e->Skip(s.n), s.hr);
      } else if (op == "reset") {
        EXPECT_EQ(e->Reset(), s.hr);
      } else {
        // One more slot than asked for, so a write past count would show as an extra name; null
        // slots are skipped when names are gathered.
        std::vector<Ref<TypeParam>> out(s.n + 1);
        // Preset so the test sees that fetched is written, including 0 on S_FALSE.
        uint32_t fetched = 77;
        EXPECT_EQ(e->Next(s.n, op == "peek" ? nullptr : out.data(), &fetched), s.hr);
        EXPECT_EQ(fetched, s.fetched);
        std::vector<std::string> got;
        for (auto& t : out)
          if (t) got.emplace_back(t->GetName());
        EXPECT_EQ(got, s.got);
      }
    }
  }
}

// The clone is a second open list on the body, so Add and Remove are refused until it is released;
// then T1 is removed from T1, T2, T3.
TYPED_TEST(TerminalListTest, AnAliveCloneMakesTheListReadOnly) {
  auto list = this->NewList(2);
  auto e = this->EnumOf(list.get());
  Ref<IEnumXXX<TypeParam>> clone;
  ASSERT_EQ(e->Clone(&clone), S_OK);

  EXPECT_FALSE(list->Add(this->T(2)));
  EXPECT_FALSE(list->Remove(this->T(0)));
  EXPECT_THAT(Names(e.get()), ElementsAre("T1", "T2"));

  clone = nullptr;
  EXPECT_TRUE(list->Add(this->T(2)));
  EXPECT_TRUE(list->Remove(this->T(0)));
  EXPECT_THAT(Names(e.get()), ElementsAre("T2", "T3"));
}

TYPED_TEST(TerminalListTest, ACloneStartsAtTheFirstElement) {
  auto list = this->NewList(3);
  auto e = this->EnumOf(list.get());
  // Position 1 on the original does not carry over to the clone, which opens at 0.
  ASSERT_EQ(e->Skip(1), S_OK);
  Ref<IEnumXXX<TypeParam>> clone;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  Ref<TypeParam> got;
  ASSERT_EQ(clone->Next(1, &got, nullptr), S_OK);
  EXPECT_STREQ(got->GetName(), "T1");
  ASSERT_EQ(e->Next(1, &got, nullptr), S_OK);
  EXPECT_STREQ(got->GetName(), "T2") << "the original keeps its own position";
}

// The original stays open, so closing the clone keeps the free chain and the next Clone takes the
// same object, reset from position 2 to 0.
TYPED_TEST(TerminalListTest, AReleasedCloneIsReusedAtPositionZero) {
  auto list = this->NewList(3);
  auto e = this->EnumOf(list.get());
  Ref<IEnumXXX<TypeParam>> clone;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  IEnumXXX<TypeParam>* first = clone.get();
  clone->Skip(2);
  clone = nullptr;

  ASSERT_EQ(e->Clone(&clone), S_OK);
  EXPECT_EQ(clone.get(), first) << "the waiting list object should be reused";
  Ref<TypeParam> got;
  ASSERT_EQ(clone->Next(1, &got, nullptr), S_OK);
  EXPECT_STREQ(got->GetName(), "T1");
}

// The list is T1, T2, T1: Remove of the unlisted T3 and of null fail, and removing T1 takes only
// the first, leaving T2, T1.
TYPED_TEST(TerminalListTest, RemoveErasesTheFirstEqualEntry) {
  auto list = this->NewList(2);
  ASSERT_TRUE(list->Add(this->T(0)));
  EXPECT_FALSE(list->Remove(this->T(2)));
  EXPECT_FALSE(list->Remove(nullptr));
  EXPECT_TRUE(list->Remove(this->T(0)));
  EXPECT_THAT(Names(this->EnumOf(list.get()).get()), ElementsAre("T2", "T1"));
  EXPECT_FALSE(list->Add(nullptr));
}

TYPED_TEST(TerminalListTest, AddAllAppendsAnotherListButNotItself) {
  auto source = this->NewList(2);
  auto list = this->NewList(0);
  ASSERT_TRUE(list->Add(this->T(2)));
  auto sourceEnum = this->EnumOf(source.get());
  sourceEnum->Skip(1);  // AddAll reads a clone from the start
  EXPECT_TRUE(list->AddAll(sourceEnum.get()));
  EXPECT_THAT(Names(this->EnumOf(list.get()).get()), ElementsAre("T3", "T1", "T2"));

  // Appending the list to itself fails because the clone AddAll makes lifts the open count to two,
  // and the list is left as it was.
  EXPECT_FALSE(list->AddAll(this->EnumOf(list.get()).get()));
  EXPECT_THAT(Names(this->EnumOf(list.get()).get()), ElementsAre("T3", "T1", "T2"));
  EXPECT_FALSE(list->AddAll(nullptr));

  auto empty = this->NewList(0);
  // An empty source adds nothing and still succeeds.
  EXPECT_TRUE(list->AddAll(this->EnumOf(empty.get()).get()));
}

// Both calls answer the same object, so the position is shared: a takes T1 and b then takes T2.
TYPED_TEST(TerminalListTest, GetEnumIsTheListItself) {
  auto list = this->NewList(3);
  auto a = this->EnumOf(list.get());
  auto b = this->EnumOf(list.get());
  EXPECT_EQ(a.get(), b.get());
  Ref<TypeParam> got;
  a->Next(1, &got, nullptr);
  b->Next(1, &got, nullptr);
  EXPECT_STREQ(got->GetName(), "T2");
}

TYPED_TEST(TerminalListTest, TheBodyGoesBackToItsPoolWhenTheLastListGoes) {
  auto list = this->NewList(2);
  auto e = this->EnumOf(list.get());
  Ref<IEnumXXX<TypeParam>> clone;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  ITerminalListHolder<TypeParam>* body = this->BodyOf(list.get());

  // The clone alone keeps the body and its terminals.
  list = nullptr;
  // Closing the original puts it on the free chain while the clone keeps the open count at one.
  e = nullptr;
  EXPECT_THAT(Names(clone.get()), ElementsAre("T1", "T2"));
  // The open count reaches zero, so the free chain is dropped and the body goes back to its pool.
  clone = nullptr;

  // Bodies come from a free list: the next list gets the freed block.
  auto next = this->NewList(0);
  // Holds only if the pool hands the just-freed block to the next body.
  EXPECT_EQ(this->BodyOf(next.get()), body);
  EXPECT_THAT(Names(this->EnumOf(next.get()).get()), IsEmpty());
}

}  // namespace
