/*
 * Tests for the message buffer and the memory stream. Buffers are wrapped in
 * RCObject2WithoutDeleting so they can live on the stack. Append follows the writer protocol: ask
 * for the area, refuse if the text does not fit, copy, then commit. The tests check capacities,
 * refused commits, the reserved terminator byte, bounds in the caller's memory, and the stream's
 * all-or-nothing writes and clone positions.
 */
#include "config/message_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/memory_stream.h"

namespace {

using Buffer = RCObject2WithoutDeleting<TmpMsgBufImpl>;

// Writes text the way every writer does: ask, write what fits, commit.
bool Append(IMessageBuffer* buf, const std::string& text) {
  char* area = nullptr;
  int32_t free = buf->GetWriteArea(&area);
  // A text longer than the free area is refused before anything is copied or committed.
  if (free < static_cast<int32_t>(text.size())) return false;
  std::memcpy(area, text.data(), text.size());
  return buf->Commit(static_cast<int32_t>(text.size()));
}

TEST(TmpMsgBufImpl, OffersTheRestOfItsCapacityAfterEachCommit) {
  // 50 bytes fits in the inline area.
  Buffer buf(50);
  char* start = nullptr;
  EXPECT_EQ(buf.GetWriteArea(&start), 50);
  EXPECT_TRUE(buf.Commit(20));
  char* area = nullptr;
  EXPECT_EQ(buf.GetWriteArea(&area), 30);
  EXPECT_EQ(area, start + 20);
  EXPECT_EQ(buf.GetLength(), 20u);
  EXPECT_EQ(buf.GetKind(), kRenderControlPanel);
  EXPECT_FALSE(buf.IsSpecial());
}

TEST(TmpMsgBufImpl, RefusesCommitsBeyondTheFreeArea) {
  struct Case {
    int32_t first;
    bool accepted;
    int32_t freeAfter;
  };
  // Committing exactly 10 fills the buffer and 11 is refused. -1 and INT32_MIN fail the sign
  // check, and 0 succeeds but changes nothing.
  const Case cases[] = {
      {10, true, 0}, {11, false, 10}, {-1, false, 10}, {0, true, 10}, {INT32_MIN, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Buffer buf(10);
    EXPECT_EQ(buf.Commit(c.first), c.accepted);
    EXPECT_EQ(buf.GetWriteArea(nullptr), c.freeAfter);
  }
  Buffer full(10);
  ASSERT_TRUE(full.Commit(10));
  EXPECT_FALSE(full.Commit(1)) << "a full buffer must not let its free count wrap";
  EXPECT_EQ(full.GetWriteArea(nullptr), 0);
}

TEST(TmpMsgBufImpl, AFullBufferStillHoldsItsTerminator) {
  // The sizes straddle kInlineSize: 1, 99 and 100 use the inline area, while 101 and 300 take a
  // heap block.
  for (uint32_t size : {1u, 99u, 100u, 101u, 300u}) {
    SCOPED_TRACE(size);
    Buffer buf(size);
    EXPECT_EQ(buf.GetWriteArea(nullptr), static_cast<int32_t>(size));
    const std::string text(size, 'x');
    ASSERT_TRUE(Append(&buf, text));
    EXPECT_FALSE(Append(&buf, "y"));
    EXPECT_EQ(buf.GetLength(), size);
    EXPECT_EQ(std::string(buf.GetText()), text);
  }
}

TEST(TmpMsgBufImpl, PiecesAppendInOrder) {
  Buffer buf(51);
  EXPECT_TRUE(Append(&buf, "GAIN"));
  EXPECT_TRUE(Append(&buf, "=-3.0"));
  EXPECT_TRUE(Append(&buf, ";"));
  EXPECT_STREQ(buf.GetText(), "GAIN=-3.0;");
}

TEST(TmpMsgBufImpl, CallersMemoryKeepsItsLastByteForTheTerminator) {
  char memory[12];
  std::memset(memory, '#', sizeof memory);
  {
    // Only 8 of the 12 bytes are handed over, so the last 4 can show nothing was written past the
    // block.
    Buffer buf(memory, 8);
    char* area = nullptr;
    EXPECT_EQ(buf.GetWriteArea(&area), 7);
    EXPECT_EQ(area, memory);
    ASSERT_TRUE(Append(&buf, "abcdefg"));
    EXPECT_STREQ(buf.GetText(), "abcdefg");
  }
  EXPECT_EQ(std::string(memory + 8, 4), "####") << "nothing may be written past the block";

  // With size 0 the buffer writes nowhere in the caller's memory and falls back to an inline area
  // with no room.
  Buffer none(memory, 0);
  EXPECT_EQ(none.GetWriteArea(nullptr), 0);
  EXPECT_STREQ(none.GetText(), "");
  // Still the 'a' written earlier, which shows the zero-size buffer's terminator went into its own
  // inline area.
  EXPECT_EQ(memory[0], 'a');
}

TEST(MemoryStream, WritesWholeOrNotAtAll) {
  char memory[8] = {};
  Ref<ISequentialStreamX> s;
  ASSERT_TRUE(CreateMemoryStream(memory, sizeof memory, &s));

  uint32_t written = 0;
  EXPECT_TRUE(s->Write("12345", 5, &written));
  EXPECT_EQ(written, 5u);
  written = 99;
  // After "12345" only 3 of 8 bytes remain, so this write is refused whole and written keeps 99.
  EXPECT_FALSE(s->Write("abcde", 5, &written));
  EXPECT_EQ(written, 99u);
  EXPECT_EQ(s->GetSize(), 5u);
  EXPECT_TRUE(s->Write("678", 3, nullptr));
  EXPECT_EQ(s->GetSize(), 8u);
  EXPECT_EQ(std::string(memory, 8), "12345678");
  // The memory is full, so even one byte is refused.
  EXPECT_FALSE(s->Write("9", 1, nullptr));

  EXPECT_TRUE(s->Rewind());
  // Rewind moves the position back to the start, so the size reads 0 again.
  EXPECT_EQ(s->GetSize(), 0u);
  char back[4];
  EXPECT_FALSE(s->Read(back, sizeof back, nullptr));
  EXPECT_TRUE(s->Flush());
}

TEST(MemoryStream, CloneStartsAtTheSamePlaceAndMovesOnItsOwn) {
  char memory[8] = {};
  Ref<ISequentialStreamX> s;
  ASSERT_TRUE(CreateMemoryStream(memory, sizeof memory, &s));
  ASSERT_TRUE(s->Write("ab", 2, nullptr));

  Ref<ISequentialStreamX> copy;
  ASSERT_TRUE(s->Clone(&copy));
  // The clone begins at the original's position of 2, and its writes do not move the original.
  EXPECT_EQ(copy->GetSize(), 2u);
  EXPECT_TRUE(copy->Write("cdef", 4, nullptr));
  EXPECT_EQ(copy->GetSize(), 6u);
  EXPECT_EQ(s->GetSize(), 2u);
  EXPECT_EQ(std::string(memory, 6), "abcdef");
}

TEST(MemoryStream, RefusesMissingMemory) {
  Ref<ISequentialStreamX> s;
  // Refused when memory is null but the size is not zero; s is left empty.
  EXPECT_FALSE(CreateMemoryStream(nullptr, 8, &s));
  EXPECT_FALSE(s);
  // Null memory with size 0 is accepted and gives a stream that takes only empty writes.
  ASSERT_TRUE(CreateMemoryStream(nullptr, 0, &s));
  EXPECT_FALSE(s->Write("a", 1, nullptr));
  EXPECT_TRUE(s->Write(nullptr, 0, nullptr));
}

}  // namespace
