#include "programmer/protocol/built_ahead.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Item {
  size_t index = 0;
  std::string text;
};

TEST(BuiltAhead, HandsOutEveryItemInOrderAndBuildsAtMostTwoAheadOfTheOneHeld) {
  constexpr size_t kItems = BuiltAhead<Item>::kItems;
  for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{50}}) {
    SCOPED_TRACE(count);
    std::atomic<size_t> calls{0};
    std::atomic<bool> tooFarAhead{false};
    std::vector<Item*> seen;
    {
      BuiltAhead<Item> ahead(count, [&](size_t i, Item* item) {
        // Item i reuses the storage of item i - kItems, which the caller
        // gives back with its call after the one that took it.
        if (i >= kItems && calls.load() < i - kItems + 2) tooFarAhead = true;
        // Some items take longer than the caller, some not.
        if (i % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(300));
        item->index = i;
        item->text.assign(i % 5 + 1, static_cast<char>('a' + i % 26));
        return true;
      });
      for (size_t i = 0; i < count; ++i) {
        ++calls;
        Item* item = ahead.Next();
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->index, i);
        EXPECT_EQ(item->text, std::string(i % 5 + 1, static_cast<char>('a' + i % 26)));
        if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        seen.push_back(item);
      }
      EXPECT_EQ(ahead.Next(), nullptr);
      EXPECT_EQ(ahead.Next(), nullptr);
    }
    EXPECT_FALSE(tooFarAhead);
    // The storage of kItems items serves them all.
    for (size_t i = kItems; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - kItems]);
  }
}

TEST(BuiltAhead, AFailedBuildEndsTheItemsThereAfterTheOnesBuiltBefore) {
  for (size_t failing : {size_t{0}, size_t{1}, size_t{4}}) {
    SCOPED_TRACE(failing);
    std::atomic<size_t> highest{0};
    BuiltAhead<Item> ahead(10, [&](size_t i, Item* item) {
      highest = i;
      item->index = i;
      return i != failing;
    });
    for (size_t i = 0; i < failing; ++i) {
      Item* item = ahead.Next();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->index, i);
    }
    EXPECT_EQ(ahead.Next(), nullptr);
    EXPECT_EQ(ahead.Next(), nullptr);
    EXPECT_EQ(highest.load(), failing);
  }
}

TEST(BuiltAhead, ACallerThatGoesAwayEarlyStopsTheBuilder) {
  std::atomic<size_t> builds{0};
  const auto start = std::chrono::steady_clock::now();
  {
    BuiltAhead<Item> ahead(1000000, [&](size_t i, Item* item) {
      ++builds;
      item->index = i;
      return true;
    });
    ASSERT_NE(ahead.Next(), nullptr);
    // Also while the builder waits for an item to come back.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(builds.load(), BuiltAhead<Item>::kItems + 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  // And before it took anything.
  BuiltAhead<Item> untouched(1000000, [](size_t, Item*) { return true; });
}

}  // namespace
