/*
 * Tests the work and delay allocators through their interfaces. Each case makes a fresh allocator
 * with Work() or Delay(), issues a sequence of requests, and checks the addresses handed out, the
 * trace text caught by LogCapture, and what ZeroFill asks of a RecordingDspMemory. The next free
 * work address is probed with NextWork, and refusals are checked to leave both the caller's
 * address and the next free address as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "framework/step_test_support.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

Ref<IWorkMemoryAllocator> Work() {
  Ref<IWorkMemoryAllocator> work;
  RequireStep(CreateWorkMemoryAllocator(&work) && work);
  return work;
}

Ref<IDelayMemoryAllocator> Delay() {
  Ref<IDelayMemoryAllocator> delay;
  RequireStep(CreateDelayMemoryAllocator(&delay) && delay);
  return delay;
}

// The next free work address: a 4-aligned request of nothing lands on it.
uint32_t NextWork(IWorkMemoryAllocator* work) {
  uint32_t address = 0;
  // Every work allocation ends on a multiple of 4, so a 4-aligned, zero-size request starts
  // exactly at the next free byte and moves it by nothing; probing therefore never disturbs the
  // cases that follow.
  EXPECT_TRUE(work->Allocate(0, false, &address));
  return address;
}

TEST(WorkMemoryAllocator, AlignsStartAndSize) {
  struct Request {
    uint32_t size;
    bool align8;
    uint32_t expected;
  };
  // Sizes are rounded up to the alignment as well as the start. For "5 then 8 aligned", 5 becomes
  // 8, ending at 0x2A008, where the 8-aligned 8 fits. For "4 then 8-aligned 1", the start is
  // pushed from 0x2A004 to 0x2A008, and the 1 rounds to 8, ending at 0x2A010.
  struct Case {
    const char* name;
    std::vector<Request> requests;
    uint32_t next;
  } cases[] = {
      {"5 then 8 aligned", {{5, false, 0x2A000}, {8, true, 0x2A008}}, 0x2A010},
      {"4 then 8-aligned 1", {{4, false, 0x2A000}, {1, true, 0x2A008}}, 0x2A010},
      {"odd sizes 4-aligned", {{1, false, 0x2A000}, {3, false, 0x2A004}, {6, false, 0x2A008}}, 0x2A010},
      {"empty requests take nothing", {{0, true, 0x2A000}, {0, false, 0x2A000}}, 0x2A000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IWorkMemoryAllocator> work = Work();
    for (const Request& r : c.requests) {
      uint32_t address = 0;
      ASSERT_TRUE(work->Allocate(r.size, r.align8, &address));
      EXPECT_EQ(address, r.expected);
    }
    EXPECT_EQ(NextWork(work.get()), c.next);
  }
}

// The logged figures are end addresses against WorkMemoryEnd (196608). 0x2A000 plus 0x6001 rounded
// to 0x6004 gives 196612. After 4 bytes, the 8-aligned start 0x2A008 plus 0x6000 gives 196616.
// After 8 bytes, 0xFFFFFFFF rounds to 2^32 and the end is 4295139336, which is refused rather than
// wrapped.
TEST(WorkMemoryAllocator, RefusesPastTheArenaAndChangesNothing) {
  struct Case {
    const char* name;
    uint32_t first;  // taken before the request
    uint32_t size;
    bool align8;
    bool ok;
    const char* log;
  } cases[] = {
      {"ends exactly at the top", 0, 0x6000, false, true, ""},
      {"one byte more", 0, 0x6001, false, false,
       "Not enough work memory! (196612Bytes required / 196608Bytes available)\n"},
      {"alignment pushes it over", 4, 0x5FFC, true, false,
       "Not enough work memory! (196616Bytes required / 196608Bytes available)\n"},
      {"a huge request does not wrap", 8, 0xFFFFFFFF, false, false,
       "Not enough work memory! (4295139336Bytes required / 196608Bytes available)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IWorkMemoryAllocator> work = Work();
    uint32_t address = 0;
    if (c.first) {
      ASSERT_TRUE(work->Allocate(c.first, false, &address));
    }
    // Each first request here is a multiple of 4, so the next free address is simply the base plus
    // it.
    const uint32_t before = c.first ? 0x2A000 + c.first : 0x2A000;
    LogCapture log;
    // A sentinel value, so that a refusal which wrote the address would show.
    address = 0x12345678;
    EXPECT_EQ(work->Allocate(c.size, c.align8, &address), c.ok);
    EXPECT_EQ(log.Text(), c.log);
    if (!c.ok) {
      EXPECT_EQ(address, 0x12345678u) << "a refusal hands nothing out";
      EXPECT_EQ(NextWork(work.get()), before);
    }
  }
}

// A request of 1 rounds to 4, so b is 0x80000004. A request of 6 rounds to 8, so c is 0x8000000C.
// A zero request takes nothing. From 0x8000000C, 0x7FFFFFF0 ends at 0xFFFFFFFC. A further 8 would
// pass 2^32, while 4 ends exactly on it and is allowed. After that, any nonzero request fails.
TEST(DelayMemoryAllocator, RoundsToWordsAndRefusesWhatTheDspCannotAddress) {
  Ref<IDelayMemoryAllocator> delay = Delay();
  int32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(delay->Allocate(1, &a));
  ASSERT_TRUE(delay->Allocate(6, &b));
  ASSERT_TRUE(delay->Allocate(0, &c));
  EXPECT_EQ(static_cast<uint32_t>(a), 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(b), 0x80000004u);
  EXPECT_EQ(static_cast<uint32_t>(c), 0x8000000Cu);

  // Refused requests must leave this value at 7.
  int32_t untouched = 7;
  EXPECT_FALSE(delay->Allocate(-4, &untouched));
  // Up to the last DSP address, then no further.
  ASSERT_TRUE(delay->Allocate(0x7FFFFFF0, &c));
  EXPECT_EQ(static_cast<uint32_t>(c), 0x8000000Cu);
  EXPECT_FALSE(delay->Allocate(8, &untouched));
  ASSERT_TRUE(delay->Allocate(4, &c));
  EXPECT_EQ(static_cast<uint32_t>(c), 0xFFFFFFFCu);
  EXPECT_FALSE(delay->Allocate(1, &untouched));
  EXPECT_EQ(untouched, 7);
}

// With nothing handed out, the traced end is next - 1, one below the base (0x00029FFF or
// 0x7FFFFFFF), and Fill is not called at all.
TEST(DspMemoryAllocators, ZeroFillClearsWhatWasHandedOut) {
  struct Case {
    const char* name;
    bool delay;
    std::vector<uint32_t> sizes;
    uint32_t used;
    const char* log;
  } cases[] = {
      {"work, nothing", false, {}, 0, "Filling ZERO to DSP memory(0002A000 - 00029FFF)... done!!\n"},
      {"work, 5 and 8", false, {5, 8}, 16, "Filling ZERO to DSP memory(0002A000 - 0002A00F)... done!!\n"},
      {"delay, nothing", true, {}, 0, "Filling ZERO to DSP memory(80000000 - 7FFFFFFF)... done!!\n"},
      {"delay, 1 and 6", true, {1, 6}, 12, "Filling ZERO to DSP memory(80000000 - 8000000B)... done!!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IWorkMemoryAllocator> work = Work();
    Ref<IDelayMemoryAllocator> delay = Delay();
    for (uint32_t size : c.sizes) {
      uint32_t w = 0;
      int32_t d = 0;
      ASSERT_TRUE(c.delay ? delay->Allocate(static_cast<int32_t>(size), &d) : work->Allocate(size, false, &w));
    }
    Ref<RecordingDspMemory> memory = RecordingDspMemory::Create();
    const uint32_t base = c.delay ? DelayMemoryBase : WorkMemoryBase;
    // A nonzero word at the base makes a fill visibly clear it, and an empty case visibly leave
    // it.
    memory->SetWord(base, 0xFFFFFFFF);
    LogCapture log;
    EXPECT_EQ(c.delay ? delay->ZeroFill(memory.get()) : work->ZeroFill(memory.get()), c.used);
    EXPECT_EQ(log.Text(), c.log);
    auto fills = memory->Fills();
    if (c.used == 0) {
      EXPECT_TRUE(fills.empty()) << "nothing handed out, nothing filled";
      EXPECT_EQ(memory->Word(base), 0xFFFFFFFFu);
      continue;
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].address, base);
    EXPECT_EQ(fills[0].size, c.used);
    EXPECT_EQ(fills[0].value, 0);
    EXPECT_EQ(memory->Word(base), 0u);
  }
}

}  // namespace
