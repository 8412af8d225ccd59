/*
 * Checks the snapshot enumerators over tagged items: fetching in batches until S_FALSE, clones
 * that share one body but keep positions of their own, saturating skips, and snapshots that
 * outlive their source. Each fetch is turned into a string of tags to compare.
 */
#include "config/enumerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/step_test_support.h"

namespace {

struct IItem : IUnknown {
  virtual char Tag() = 0;
};

class Item : public RCObjectRootEx<RCObjectSingleThreadModel>, public IItem {
 public:
  explicit Item(char tag) : tag_(tag) {}
  virtual ~Item() = default;
  char Tag() override { return tag_; }

 private:
  char tag_;
};

// Each character becomes one item carrying it as its tag; a failed creation stops the case.
std::vector<Ref<IItem>> MakeItems(const std::string& tags) {
  std::vector<Ref<IItem>> items;
  for (char t : tags) {
    Ref<IItem> item;
    RequireStep(CreateObject<RCObject2<Item>>(NullStruct{}, &item, t) && item);
    items.push_back(item);
  }
  return items;
}

struct Fetch {
  HRESULT hr;
  std::string tags;
};

Fetch Next(IEnumXXX<IItem>* e, uint32_t count) {
  // Slots start null, so any slot past fetched that Next filled shows up in the check below.
  std::vector<Ref<IItem>> out(count);
  uint32_t fetched = 12345;
  HRESULT hr = e->Next(count, out.data(), &fetched);
  std::string tags;
  for (uint32_t i = 0; i < fetched; ++i) tags += out[i]->Tag();
  for (uint32_t i = fetched; i < count; ++i) EXPECT_FALSE(out[i]) << "slot " << i << " filled";
  return {hr, tags};
}

void ExpectFetch(IEnumXXX<IItem>* e, uint32_t count, HRESULT hr, const std::string& tags) {
  Fetch f = Next(e, count);
  EXPECT_EQ(f.hr, hr);
  EXPECT_EQ(f.tags, tags);
}

TEST(Enumerator, NextHandsOutWhatIsLeft) {
  std::vector<Ref<IItem>> items = MakeItems("abcde");
  Ref<IEnumXXX<IItem>> e;
  ASSERT_TRUE(CreateEnumerator(items.begin(), items.end(), &e));
  ExpectFetch(e.get(), 2, S_OK, "ab");
  ExpectFetch(e.get(), 2, S_OK, "cd");
  ExpectFetch(e.get(), 1, S_OK, "e");
  ExpectFetch(e.get(), 1, S_FALSE, "");

  std::vector<Ref<IItem>> three = MakeItems("xyz");
  ASSERT_TRUE(CreateEnumerator(three.begin(), three.end(), &e));
  ExpectFetch(e.get(), 2, S_OK, "xy");
  // Asking for two with one left still answers S_OK: a partial batch counts as a fetch.
  ExpectFetch(e.get(), 2, S_OK, "z");
  ExpectFetch(e.get(), 1, S_FALSE, "");
}

TEST(Enumerator, CloneContinuesOnItsOwn) {
  std::vector<Ref<IItem>> items = MakeItems("abcde");
  Ref<IEnumXXX<IItem>> e;
  ASSERT_TRUE(CreateEnumerator(items.begin(), items.end(), &e));
  ExpectFetch(e.get(), 1, S_OK, "a");

  Ref<IEnumXXX<IItem>> clone;
  // The clone starts at the original's position 1, so it continues with b.
  ASSERT_EQ(e->Clone(&clone), S_OK);
  ExpectFetch(clone.get(), 3, S_OK, "bcd");
  {
    SCOPED_TRACE("advancing the clone must not move the original");
    ExpectFetch(e.get(), 1, S_OK, "b");
  }
  // Reset on the Ref, not on the enumerator, drops the original, and clearing items drops the
  // source's references; the clone, now at position 4, can still fetch e.
  e.Reset();
  items.clear();
  SCOPED_TRACE("the clone keeps the shared body alive");
  ExpectFetch(clone.get(), 5, S_OK, "e");
}

TEST(Enumerator, SkipAndReset) {
  std::vector<Ref<IItem>> items = MakeItems("abc");
  Ref<IEnumXXX<IItem>> e;
  ASSERT_TRUE(CreateEnumerator(items.begin(), items.end(), &e));
  struct Step {
    uint32_t skip;
    const char* expected;
  };
  // Position 10 lies past the three items, so nothing is fetched; a skip of the maximum then tests
  // saturation.
  const Step steps[] = {{1, "b"}, {10, ""}, {0xFFFFFFFFu, ""}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.skip);
    ASSERT_EQ(e->Reset(), S_OK);
    ExpectFetch(e.get(), 0, S_FALSE, "");
    EXPECT_EQ(e->Skip(s.skip), S_OK);
    if (s.skip == 0xFFFFFFFFu) {
      // From position 0xFFFFFFFF a skip of 2 stays there; wrapping would give 1 and fetch b.
      EXPECT_EQ(e->Skip(2), S_OK);  // must not wrap back to the start
    }
    ExpectFetch(e.get(), 1, *s.expected ? S_OK : S_FALSE, s.expected);
  }
  ASSERT_EQ(e->Reset(), S_OK);
  ExpectFetch(e.get(), 1, S_OK, "a");
}

TEST(Enumerator, SnapshotOutlivesItsSource) {
  Ref<IEnumXXX<IItem>> e;
  {
    std::vector<Ref<IItem>> items = MakeItems("ab");
    // The body takes its own reference to each raw pointer, so clearing the items and leaving the
    // scope leaves the snapshot whole.
    std::vector<IItem*> raw = {items[0].get(), items[1].get()};
    ASSERT_TRUE(CreateEnumerator(raw.begin(), raw.end(), &e));
    items.clear();
  }
  ExpectFetch(e.get(), 5, S_OK, "ab");

  std::vector<IItem*> none;
  Ref<IEnumXXX<IItem>> empty;
  ASSERT_TRUE(CreateEnumerator(none.begin(), none.end(), &empty));
  ExpectFetch(empty.get(), 1, S_FALSE, "");
}

TEST(EnumBody, AnswersPresenceWithoutHandingOut) {
  std::vector<Ref<IItem>> items = MakeItems("ab");
  Ref<IEnumBody<IItem>> body;
  ASSERT_TRUE(CreateEnumBody<IItem>(items.begin(), items.end(), &body));
  EXPECT_TRUE(body->GetAt(1, nullptr));
  EXPECT_FALSE(body->GetAt(2, nullptr));
  Ref<IItem> out;
  EXPECT_TRUE(body->GetAt(0, &out));
  EXPECT_EQ(out->Tag(), 'a');
  // Three holders plus this call's own reference make 4; the Release takes that extra one back.
  EXPECT_EQ(out->AddRef(), 4u) << "held by the source, the body and out";
  out->Release();
}

}  // namespace
