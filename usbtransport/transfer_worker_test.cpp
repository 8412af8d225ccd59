/*
 * Drives a TransferWorker against a simulated device and a fake clock, checking the bytes it puts
 * on the wire and the records it leaves in the queues. The fixture builds a transaction with
 * MakeTransaction and pushes it onto pending under the queue lock. It then waits on the
 * notification log for the nth finished or rx notice and takes the front record of the matching
 * queue. Device behaviour is scripted per test: heads and bulk blocks queued for the worker to
 * read, callbacks that answer each head the worker sends, and failure modes for head and bulk
 * sends. Ticks recorded by the device and by the log let tests measure timeouts on the fake clock.
 */
#include "usbtransport/transfer_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/step_test_support.h"
#include "usbtransport/simulated_usb_device.h"
#include "usbtransport/yoxtel.h"

namespace {

using namespace yoxtel;
using sim::DeviceBulkBlock;
using sim::NotificationLog;
using sim::DeviceHead;
using sim::ReplyHead;
using sim::SimulatedUSBDevice;
using sim::U16At;
using sim::U32At;

// Byte offset of the sequence word in a head, matching the order in which EncodeHead writes the
// fields.
constexpr uint16_t kSeqOffset = 6;

class TransferWorkerTest : public ::testing::Test {
 protected:
  // The start tick is a parameter so that TransferTimeoutTest can begin near the wrap of the
  // 32-bit millisecond counter.
  explicit TransferWorkerTest(uint32_t clockStart = 1000) : clock(clockStart) {}

  void StartWorker() { ASSERT_TRUE(worker.Start()); }

  // Returns the sequence the record was given, so tests can match it against heads on the wire and
  // records in finished. The push takes the same lock the worker uses, since the worker thread may
  // already be running.
  uint16_t Submit(uint8_t type, uint16_t value, std::vector<uint8_t> data, uint32_t timeoutMs) {
    std::unique_ptr<USBPacket> packet;
    RequireStep(MakeTransaction(type, value, data.data(), static_cast<uint16_t>(data.size()), timeoutMs,
                                &packet) == S_OK &&
                packet);
    const uint16_t sequence = packet->sequence;
    std::lock_guard lock(queues.lock);
    queues.pending.push_back(std::move(packet));
    return sequence;
  }

  // Answers every request head with result 0x55 and no data.
  void ReplyToEveryRequest(uint16_t result = 0x55) {
    device.OnHead([this, result](const std::vector<uint8_t>& head) {
      // The worker's own acknowledges carry the reply or failed type; skipping them keeps the
      // device from answering an acknowledge.
      if (U16At(head, 2) != kTypeReply && U16At(head, 2) != kTypeFailed) {
        device.QueueHead(ReplyHead(U16At(head, kSeqOffset), result));
      }
    });
  }

  // Hands back the oldest record, or null when the queue is empty, so a missing record shows as a
  // failed ASSERT_NE rather than a crash.
  std::unique_ptr<USBPacket> Take(PacketQueue& queue) {
    std::lock_guard lock(queues.lock);
    if (queue.empty()) return nullptr;
    auto packet = std::move(queue.front());
    queue.pop_front();
    return packet;
  }

  // count is the running total of finished notices to wait for, not how many new ones; a test that
  // finishes several transactions passes 1, 2 and so on, taking one record per call.
  std::unique_ptr<USBPacket> WaitFinished(size_t count = 1) {
    if (!log.WaitFor(NotifyTransactionFinished, count)) return nullptr;
    return Take(queues.finished);
  }

  std::unique_ptr<USBPacket> WaitRx(size_t count = 1) {
    if (!log.WaitFor(NotifyRxAvailable, count)) return nullptr;
    return Take(queues.rx);
  }

  size_t QueueSize(const PacketQueue& queue) {
    std::lock_guard lock(queues.lock);
    return queue.size();
  }

  sim::FakeClock clock;
  SimulatedUSBDevice device{clock};
  PacketQueues queues;
  NotificationLog log;
  // Last, so that it stops before what it uses goes away.
  TransferWorker worker{queues, device, clock,
                        [this](int32_t code) { log.Add(code, clock.NowMs()); }};
};

// Each case pairs the inline bytes with the head length expected on the wire: eleven fixed bytes
// plus the inline data plus one. So 0 bytes give 12, 1 gives 13 and 52 fills the whole 64-byte
// head. Type 0x05 with value 0 is a message rather than a request.
TEST_F(TransferWorkerTest, HeadGoesOutWithItsInlineData) {
  struct Case {
    uint8_t type;
    uint16_t value;
    size_t inlineBytes;
    size_t headBytes;
  };
  const Case cases[] = {
      {0x05, 0, 52, 64},
      {0x05, 0, 0, 12},
      {0x80, 9, 1, 13},
      {0x80, 9, 52, 64},
  };
  StartWorker();
  std::vector<uint16_t> sequences;
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.inlineBytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    // No reply comes and the first transaction without a timeout would hold
    // the rest back, so each one times out quickly.
    sequences.push_back(Submit(c.type, c.value, data, 20));
  }
  ASSERT_TRUE(device.WaitForHeads(std::size(cases)));
  const auto heads = device.Heads();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const std::vector<uint8_t>& h = heads[i].bytes;
    ASSERT_EQ(h.size(), c.headBytes);
    EXPECT_EQ(U16At(h, 0), 0xFACE);
    EXPECT_EQ(U16At(h, 2), c.type);
    EXPECT_EQ(U16At(h, 4), 0);
    EXPECT_EQ(U16At(h, 6), sequences[i]);
    EXPECT_EQ(U16At(h, 8), c.value);
    EXPECT_EQ(h[10], c.inlineBytes);
    // Inline bytes start right after the fixed part, at offset 11.
    for (size_t k = 0; k < c.inlineBytes; ++k) EXPECT_EQ(h[11 + k], k + 1);
  }
}

// The worker splits a reply's inline bytes into a 16-bit result and data. The cases expect fewer
// than two bytes to give result 0 with no data, and two bytes to give the little-endian result
// 0x1234. Anything past those two becomes the record's inline data. The finished record keeps the
// request's value 0x77 but takes the reply type.
TEST_F(TransferWorkerTest, ReplyCompletesItsTransaction) {
  struct Case {
    std::vector<uint8_t> replyInline;
    uint32_t result;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {{}, 0, {}},
      {{0x07}, 0, {}},
      {{0x34, 0x12}, 0x1234, {}},
      {{0x34, 0x12, 0xA, 0xB, 0xC}, 0x1234, {0xA, 0xB, 0xC}},
  };
  StartWorker();
  size_t finished = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replyInline.size());
    device.OnHead([&](const std::vector<uint8_t>& head) {
      device.QueueHead(DeviceHead(kTypeReply, U16At(head, kSeqOffset), c.replyInline), 30);
    });
    // Timeout 0, so only the reply can finish the transaction.
    const uint16_t sequence = Submit(0x80, 0x77, {1, 2, 3}, 0);
    // Pre-increment, because the log counts every finished notice across the whole loop.
    auto packet = WaitFinished(++finished);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->sequence, sequence);
    EXPECT_EQ(packet->state, kStateCompleted);
    EXPECT_EQ(packet->type, kTypeReply);
    EXPECT_EQ(packet->value, 0x77);
    EXPECT_EQ(packet->result, c.result);
    EXPECT_EQ(std::vector<uint8_t>(packet->inlineData.begin(),
                                   packet->inlineData.begin() + packet->inlineLength),
              c.data);
  }
  // Replies that match a transaction are never passed on as unsolicited rx records.
  EXPECT_EQ(log.CountOf(NotifyRxAvailable), 0u);
}

// The device answers the first transaction twice with the same sequence; once the first reply has
// completed it, the second has nothing left to pair with.
TEST_F(TransferWorkerTest, SecondReplyWithTheSameSequenceIsDropped) {
  device.OnHead([&](const std::vector<uint8_t>& head) {
    if (U16At(head, 8) != 1) return;  // only the first transaction gets replies
    const uint16_t sequence = U16At(head, kSeqOffset);
    device.QueueHead(ReplyHead(sequence, 1));
    device.QueueHead(ReplyHead(sequence, 2));
  });
  StartWorker();
  Submit(0x80, 1, {}, 0);
  auto first = WaitFinished();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->result, 1u);

  // The stray reply neither completes the next transaction nor lands in rx.
  const uint16_t next = Submit(0x80, 2, {}, 50);
  auto second = WaitFinished(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->sequence, next);
  // With a 50 ms timeout the next transaction can end only by timing out, which shows that the
  // stray reply did not complete it.
  EXPECT_EQ(second->result, static_cast<uint32_t>(kTimedOut));
  EXPECT_EQ(QueueSize(queues.rx), 0u);
}

// Hands each clock start from the parameter list to the fixture, so the timeout test runs once per
// start.
class TransferTimeoutTest : public TransferWorkerTest,
                            public ::testing::WithParamInterface<uint32_t> {
 protected:
  TransferTimeoutTest() : TransferWorkerTest(GetParam()) {}
};

TEST_P(TransferTimeoutTest, UnansweredTransactionTimesOut) {
  StartWorker();
  const uint16_t sequence = Submit(0x80, 3, {9}, 100);
  auto packet = WaitFinished();
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->sequence, sequence);
  EXPECT_EQ(packet->type, kTypeFailed);
  EXPECT_EQ(packet->state, kStateFailed);
  EXPECT_EQ(packet->result, static_cast<uint32_t>(kTimedOut));

  const uint32_t sent = device.Heads().at(0).tick;
  const uint32_t finished = log.Entries().at(0).tick;
  // Unsigned subtraction keeps the elapsed time right across the wrap. Starting at 0xFFFFFFC0, the
  // counter passes zero 64 ms in, and a finish tick past zero minus a send tick before it still
  // yields the small difference.
  const uint32_t elapsed = finished - sent;
  // The full timeout must have passed, and the worker may notice it at most 10 ms late.
  EXPECT_GT(elapsed, 100u);
  EXPECT_LE(elapsed, 110u);
}

// The second start puts the wrap of the millisecond tick inside the wait.
INSTANTIATE_TEST_SUITE_P(ClockStart, TransferTimeoutTest, ::testing::Values(1000u, 0xFFFFFFC0u));

// With timeout 0 the first transaction waits for a reply forever. The worker sends one transaction
// at a time, so the second stays in pending even after 5 s of fake time.
TEST_F(TransferWorkerTest, TransactionWithoutTimeoutHoldsLaterOnesBack) {
  StartWorker();
  Submit(0x80, 1, {}, 0);
  Submit(0x80, 2, {}, 0);
  ASSERT_TRUE(device.WaitForHeads(1));
  ASSERT_TRUE(clock.WaitUntil(clock.NowMs() + 5000));
  EXPECT_EQ(device.Heads().size(), 1u);
  EXPECT_EQ(QueueSize(queues.pending), 1u);
  EXPECT_EQ(QueueSize(queues.awaitingReply), 1u);
  EXPECT_EQ(log.CountOf(NotifyTransactionFinished), 0u);
}

// FailHeads(1) makes only the first head send fail. That transaction goes straight to finished
// with kHeadSendFailed, and the worker moves on to the second, which the device answers with 0x42.
TEST_F(TransferWorkerTest, HeadSendFailureFinishesTheTransactionAndTheNextOneGoes) {
  device.FailHeads(1);
  ReplyToEveryRequest(0x42);
  StartWorker();
  const uint16_t failed = Submit(0x80, 1, {}, 0);
  const uint16_t good = Submit(0x80, 2, {}, 0);
  auto first = WaitFinished();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->sequence, failed);
  EXPECT_EQ(first->type, kTypeFailed);
  EXPECT_EQ(first->result, static_cast<uint32_t>(kHeadSendFailed));
  auto second = WaitFinished(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->sequence, good);
  EXPECT_EQ(second->result, 0x42u);
}

// A 100-byte payload goes in a bulk request. The head carries no inline data (12 bytes on the
// wire) and announces 108: the payload plus the 8-byte block header. The block that follows holds
// the magic, the sequence, the payload length 100 and the payload.
TEST_F(TransferWorkerTest, BulkRequestSendsHeaderAndPayloadAfterTheHead) {
  ReplyToEveryRequest(0);
  StartWorker();
  std::vector<uint8_t> payload(100);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 3);
  const uint16_t sequence = Submit(0x81, 5, payload, 0);
  auto packet = WaitFinished();
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->result, 0u);
  // The finished record reports no bulk bytes, though MakeTransaction set bulkCount to the payload
  // length.
  EXPECT_EQ(packet->bulkCount, 0);

  const auto heads = device.Heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].bytes.size(), 12u);
  EXPECT_EQ(U16At(heads[0].bytes, 4), 108);
  const auto blocks = device.BulkBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<uint8_t>& b = blocks[0].bytes;
  ASSERT_EQ(b.size(), 108u);
  EXPECT_EQ(U32At(b, 0), 0x0BADFACEu);
  EXPECT_EQ(U16At(b, 4), sequence);
  EXPECT_EQ(U16At(b, 6), 100);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.end()), payload);
}

// Each case builds its own clock, device, queues and worker, shadowing the fixture's, so that one
// case's pipe mode or missing pipe cannot carry into the next. The fixture's worker is never
// started here.
TEST_F(TransferWorkerTest, FailedBulkSendFinishesTheTransaction) {
  using Mode = SimulatedUSBDevice::BulkOutMode;
  struct Case {
    const char* name;
    Mode mode;
    bool pipe;
    size_t blocksSent;
  };
  const Case cases[] = {
      {"never completes", Mode::Never, true, 1},
      {"fails", Mode::Fail, true, 1},
      {"short", Mode::Short, true, 1},
      {"no bulk out pipe", Mode::Complete, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::FakeClock clock;
    SimulatedUSBDevice device(clock);
    PacketQueues queues;
    NotificationLog log;
    device.SetBulkOut(c.mode);
    if (!c.pipe) device.RemovePipe(USBPipe::BulkOut);
    TransferWorker worker(queues, device, clock, [&](int32_t code) { log.Add(code, 0); });
    std::unique_ptr<USBPacket> packet;
    std::vector<uint8_t> payload(60, 1);
    ASSERT_EQ(MakeTransaction(0x81, 1, payload.data(), 60, 0, &packet), S_OK);
    queues.pending.push_back(std::move(packet));
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(log.WaitFor(NotifyTransactionFinished));
    // Stop waits for the thread to end, so the queues are read below without the lock.
    worker.Stop();

    ASSERT_EQ(queues.finished.size(), 1u);
    EXPECT_EQ(queues.finished[0]->type, kTypeFailed);
    EXPECT_EQ(queues.finished[0]->result, static_cast<uint32_t>(kBulkSendFailed));
    // The in-flight flag must be cleared after the failure as well.
    EXPECT_FALSE(queues.busy);
    // Without the bulk out pipe no block is written; in every other mode the single block is
    // attempted.
    EXPECT_EQ(device.BulkBlocks().size(), c.blocksSent);
  }
}

// A bulk send that never completes is given up exactly 1000 ms of fake time after the block
// reached the device, with one abort of the bulk out pipe.
TEST_F(TransferWorkerTest, StalledBulkSendIsAbortedAfterOneSecond) {
  device.SetBulkOut(SimulatedUSBDevice::BulkOutMode::Never);
  StartWorker();
  Submit(0x81, 1, std::vector<uint8_t>(60, 1), 0);
  auto packet = WaitFinished();
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->result, static_cast<uint32_t>(kBulkSendFailed));
  EXPECT_EQ(log.Entries().at(0).tick - device.BulkBlocks().at(0).tick, 1000u);
  EXPECT_EQ(device.Aborts(USBPipe::BulkOut), 1);
}

// Heads queued before the worker starts are read in order. A head with another magic and a reply
// matching no transaction are dropped. The other two arrive in rx as records that carry their
// type, inline length and value.
TEST_F(TransferWorkerTest, UnsolicitedHeadsReachRx) {
  device.QueueHead(DeviceHead(0x20, 0x900, {1, 2, 3}, 0, 0));
  device.QueueHead(DeviceHead(0x21, 0x901, {4}, 0, 0, 0xBEEF));  // another magic: dropped
  device.QueueHead(ReplyHead(0x902, 0));                         // no such transaction
  device.QueueHead(DeviceHead(0x22, 0x903, {5}, 0, 6));
  StartWorker();
  auto first = WaitRx(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->sequence, 0x900);
  EXPECT_EQ(first->type, 0x20);
  EXPECT_EQ(first->inlineLength, 3);
  auto second = WaitRx(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->sequence, 0x903);
  EXPECT_EQ(second->value, 6);
  EXPECT_EQ(QueueSize(queues.rx), 0u);
  EXPECT_EQ(QueueSize(queues.finished), 0u);
}

// Each case announces a bulk length in a head and sends a block whose header states its own
// length. The worker answers each block with a 14-byte acknowledge (eleven fixed bytes, two
// inline, one spare) whose inline word is 0 when the block is accepted and 1 when it is refused. A
// block is accepted when both lengths agree and the payload fits in 4096 bytes: 28 carries 20 and
// 4104 carries exactly 4096. A 4200 block carries 4192, and a 5000 announcement is read only up to
// 4352, leaving 4344 of payload.
TEST_F(TransferWorkerTest, AnnouncedBulkBlockJoinsItsHead) {
  struct Case {
    const char* name;
    uint16_t announced;    // bulk length in the head
    uint16_t lengthField;  // in the block's header
    size_t payload;
    bool accepted;
  };
  const Case cases[] = {
      {"matching", 28, 28, 20, true},
      {"largest", 4104, 4104, 4096, true},
      {"length disagrees", 28, 20, 20, false},
      {"more than a record holds", 4200, 4200, 4192, false},
      {"more than one read takes", 5000, 5000, 4344, false},
  };
  StartWorker();
  size_t rx = 0;
  size_t heads = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case gets its own sequence, so its block pairs only with its own head.
    const auto sequence = static_cast<uint16_t>(0x500 + i);
    std::vector<uint8_t> payload(c.payload);
    for (size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<uint8_t>(k + i);
    device.QueueHead(DeviceHead(0x30, sequence, {}, c.announced));
    device.QueueBulk(DeviceBulkBlock(sequence, c.lengthField, payload), 20);
    // The worker's acknowledge is itself a head the device records, so waiting for one more head
    // waits for the verdict on this block.
    ASSERT_TRUE(device.WaitForHeads(++heads));

    const std::vector<uint8_t> ack = device.Heads().back().bytes;
    ASSERT_EQ(ack.size(), 14u);
    EXPECT_EQ(U16At(ack, 2), c.accepted ? kTypeReply : kTypeFailed);
    EXPECT_EQ(ack[10], 2);
    EXPECT_EQ(U16At(ack, 11), c.accepted ? 0 : 1);
    if (!c.accepted) continue;
    auto packet = WaitRx(++rx);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->sequence, sequence);
    EXPECT_EQ(packet->bulkCount, c.payload);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), packet->bulkBuffer.begin()));
  }
  // The refused records are gone, not left waiting.
  EXPECT_EQ(QueueSize(queues.awaitingBulk), 0u);
  EXPECT_EQ(QueueSize(queues.rx), 0u);
  EXPECT_EQ(log.CountOf(NotifyRxAvailable), rx);
  // Each read asks for the announced block, at most what the receive buffer
  // holds.
  EXPECT_EQ(device.BulkReadSizes(), (std::vector<size_t>{28, 4104, 28, 4200, 4352}));
}

// Before the real block for 0x700 arrive a block with no payload and a block for a sequence no
// head announced; neither gets an acknowledge. Head 0x702 is read later and its block never comes,
// so its record stays in awaitingBulk.
TEST_F(TransferWorkerTest, StrayAndTinyBulkBlocksAreIgnored) {
  device.QueueHead(DeviceHead(0x30, 0x700, {}, 28));
  device.QueueBulk({0xCE, 0xFA, 0xAD, 0x0B, 0x00, 0x07, 28, 0});         // header only
  device.QueueBulk(DeviceBulkBlock(0x701, 28, std::vector<uint8_t>(20)));  // no such head
  device.QueueHead(DeviceHead(0x30, 0x702, {}, 28), 30);
  device.QueueBulk(DeviceBulkBlock(0x700, 28, std::vector<uint8_t>(20, 7)), 40);
  StartWorker();
  auto packet = WaitRx();
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->sequence, 0x700);
  EXPECT_EQ(packet->bulkBuffer[19], 7);
  ASSERT_TRUE(device.WaitForHeads(1));
  const auto heads = device.Heads();
  ASSERT_EQ(heads.size(), 1u);  // one positive acknowledge, nothing for the others
  EXPECT_EQ(U16At(heads[0].bytes, 2), kTypeReply);
  EXPECT_EQ(QueueSize(queues.awaitingBulk), 1u);  // 0x702 still waits for its block
}

// Two heads announce blocks before either block arrives; each block still pairs with its own head,
// in order.
TEST_F(TransferWorkerTest, BlocksAnnouncedBackToBackAreBothRead) {
  device.QueueHead(DeviceHead(0x30, 0x600, {}, 18));
  device.QueueHead(DeviceHead(0x30, 0x601, {}, 18));
  device.QueueBulk(DeviceBulkBlock(0x600, 18, std::vector<uint8_t>(10, 1)), 50);
  device.QueueBulk(DeviceBulkBlock(0x601, 18, std::vector<uint8_t>(10, 2)), 50);
  StartWorker();
  auto first = WaitRx(1);
  auto second = WaitRx(2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->sequence, 0x600);
  EXPECT_EQ(first->bulkBuffer[0], 1);
  EXPECT_EQ(second->sequence, 0x601);
  EXPECT_EQ(second->bulkBuffer[0], 2);
}

// With the interrupt read armed and nothing to read, Stop runs its forty waiting passes before
// aborting. The fake clock therefore advances at least 400 ms and less than 1000 ms. The bulk out
// pipe is aborted once as well.
TEST_F(TransferWorkerTest, StopWaitsFortyPassesForAnOutstandingRead) {
  StartWorker();
  ASSERT_TRUE(clock.WaitUntil(clock.NowMs() + 50));
  const uint32_t requested = clock.NowMs();
  worker.Stop();
  const uint32_t took = clock.NowMs() - requested;
  EXPECT_GE(took, 400u);
  EXPECT_LT(took, 1000u);
  EXPECT_EQ(device.Aborts(USBPipe::InterruptIn), 1);
  EXPECT_EQ(device.Aborts(USBPipe::BulkOut), 1);
}

// Removing the interrupt pipe leaves no read outstanding, so Stop ends without the waiting passes
// and aborts nothing on that pipe.
TEST_F(TransferWorkerTest, StopWithoutOutstandingReadEndsInTheSamePass) {
  device.RemovePipe(USBPipe::InterruptIn);  // no read can be armed
  StartWorker();
  ASSERT_TRUE(clock.WaitUntil(clock.NowMs() + 50));
  const uint32_t requested = clock.NowMs();
  worker.Stop();
  EXPECT_LT(clock.NowMs() - requested, 200u);
  EXPECT_EQ(device.Aborts(USBPipe::InterruptIn), 0);
  // A stopped worker can be started again.
  EXPECT_TRUE(worker.Start());
}

}  // namespace
