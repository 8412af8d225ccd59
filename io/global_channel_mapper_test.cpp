/*
 * Checks the mapper on its own and through audio cards. A table of steps drives Allocate on a
 * fresh mapper per case and compares each answer with the expected first number. The card tests
 * bind cards in order, then read back their global numbers, including for a card whose output
 * block is refused after its inputs were granted.
 */
#include "io/global_channel_mapper.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "io/io_card.h"

namespace {

Ref<IGlobalChannelMapper> MakeMapper() {
  Ref<IGlobalChannelMapper> mapper;
  // Both the call's result and a non-empty reference are required.
  RequireStep(CreateGlobalChannelMapper(&mapper) && mapper);
  return mapper;
}

// An audio card with its channel counts set, as an I/O module leaves it
// before it takes its numbers.
Ref<IIOCardAudio> MakeCard(const char* text, int32_t inputs, int32_t outputs) {
  Ref<IIOCard> card;
  Ref<IIOCardAudio> audio;
  RequireStep(CreateIOCard(160, 0, kAudioCardKind, text, &card) && card);
  RequireStep(QueryAudioCard(card.get(), &audio) && audio);
  EXPECT_TRUE(audio->SetChannelCount(kInputDirection, inputs));
  EXPECT_TRUE(audio->SetChannelCount(kOutputDirection, outputs));
  return audio;
}

// Answers -1 when the card refuses the lookup, and the expectation records that failure.
int32_t Global(IIOCardAudio* card, int32_t direction, int32_t local) {
  int32_t global = -1;
  EXPECT_TRUE(card->GetGlobalChannel(direction, local, &global));
  return global;
}

TEST(GlobalChannelMapper, HandsOutContiguousBlocksOfAtMost64) {
  struct Step {
    int32_t direction, count, first;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Each step is direction, count and expected first number. In the first case 56 + 8 fills all 64
  // numbers, so one more is refused, while a count of 0 still answers 64.
  const Case cases[] = {
      {"56 used, then 8, then 1", {{0, 56, 0}, {0, 8, 56}, {0, 1, -1}, {0, 0, 64}}},
      {"directions count apart", {{0, 8, 0}, {1, 4, 0}, {0, 8, 8}, {1, 60, 4}, {1, 1, -1}}},
      {"refused block takes nothing", {{1, 60, 0}, {1, 5, -1}, {1, 4, 60}}},
      {"every direction but 0 is outputs", {{2, 3, 0}, {-1, 3, 3}, {0, 0, 0}}},
      {"a count of 0 takes nothing", {{0, 0, 0}, {0, 0, 0}, {0, 64, 0}, {0, 0, 64}}},
      {"negative and huge counts are refused",
       {{0, -1, -1}, {0, 10, 0}, {0, INT_MAX, -1}, {0, INT_MIN, -1}, {0, 54, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new mapper per case keeps counts from carrying over between cases.
    Ref<IGlobalChannelMapper> mapper = MakeMapper();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(mapper->Allocate(s.direction, s.count), s.first) << "step " << i;
    }
  }
}

TEST(GlobalChannelMapper, CardsTakeBlocksInBindingOrder) {
  Ref<IGlobalChannelMapper> mapper = MakeMapper();
  Ref<IIOCardAudio> first = MakeCard("8IN", 8, 0);
  Ref<IIOCardAudio> second = MakeCard("ADAT_IN", 8, 0);
  Ref<IIOCardAudio> outputs = MakeCard("4OUT", 0, 4);
  // Binding order decides the blocks: the two 8-input cards take 0..7 and 8..15, and the output
  // card takes outputs 0..3.
  ASSERT_TRUE(first->AllocateGlobalChannels(8, 0, mapper.get()));
  ASSERT_TRUE(second->AllocateGlobalChannels(8, 0, mapper.get()));
  ASSERT_TRUE(outputs->AllocateGlobalChannels(0, 4, mapper.get()));
  EXPECT_EQ(Global(first.get(), kInputDirection, 0), 0);
  EXPECT_EQ(Global(second.get(), kInputDirection, 0), 8);
  EXPECT_EQ(Global(second.get(), kInputDirection, 7), 15);
  EXPECT_EQ(Global(outputs.get(), kOutputDirection, 0), 0);
  EXPECT_EQ(Global(outputs.get(), kOutputDirection, 3), 3);
  // The output card's empty input block took nothing.
  EXPECT_EQ(mapper->Allocate(kInputDirection, 0), 16);

  // A null mapper is expected to be refused.
  EXPECT_FALSE(first->AllocateGlobalChannels(0, 0, nullptr));
}

TEST(GlobalChannelMapper, RefusedOutputBlockKeepsTheInputBlock) {
  Ref<IGlobalChannelMapper> mapper = MakeMapper();
  // Leaves only 8 outputs, too few for the card's 16.
  ASSERT_EQ(mapper->Allocate(kOutputDirection, 56), 0);
  Ref<IIOCardAudio> cobranet = MakeCard("COBRANET16", 16, 16);
  // The 16 inputs are granted first, so inputs 0..15 stay taken even though the call fails on the
  // outputs.
  EXPECT_FALSE(cobranet->AllocateGlobalChannels(16, 16, mapper.get()));
  EXPECT_EQ(Global(cobranet.get(), kInputDirection, 0), 0);
  EXPECT_EQ(Global(cobranet.get(), kInputDirection, 15), 15);
  // The first output channel was never set.
  EXPECT_EQ(Global(cobranet.get(), kOutputDirection, 0), 0);

  Ref<IIOCardAudio> next = MakeCard("8IN", 8, 0);
  ASSERT_TRUE(next->AllocateGlobalChannels(8, 0, mapper.get()));
  // The next card starts after the failed card's inputs, at 16.
  EXPECT_EQ(Global(next.get(), kInputDirection, 0), 16);

  // A refused input block stops before the outputs are asked for.
  ASSERT_EQ(mapper->Allocate(kInputDirection, 40), 24);
  Ref<IIOCardAudio> full = MakeCard("4IN4OUT", 4, 4);
  EXPECT_FALSE(full->AllocateGlobalChannels(4, 4, mapper.get()));
  // Outputs still at 56 shows that the refused input block (24 + 40 = 64 used) asked for no
  // outputs.
  EXPECT_EQ(mapper->Allocate(kOutputDirection, 8), 56);
}

}  // namespace
