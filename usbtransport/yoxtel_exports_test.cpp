/*
 * Exercises the exported C-style USB transport interface against a simulated device, a simulated
 * kit and a fake clock. Each test installs these through SetUSBEnvironment before CreateUSB. The
 * fixture builds one handle per test. Setting a callback is what makes the kit open the device,
 * and Open waits for the opened notification. Notifications go into a global log stamped with
 * fake-clock time, and tests wait on that log before draining the finished and received queues
 * through GetNextFinishedPacket and GetNextRxPacket. Further tests cover handle validation, device
 * arrival and removal, and calls that callbacks are refused.
 */
#include "usbtransport/yoxtel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "usbtransport/simulated_usb_device.h"
#include "usbtransport/usb_result.h"
#include "usbtransport/usb_transfers.h"

namespace {

using namespace yoxtel;
using sim::DeviceHead;
using sim::NotificationLog;
using sim::ReplyHead;
using sim::U16At;

// The callback is a plain function taking only a code, with no context pointer, so the log it
// fills has to be global.
NotificationLog g_log;
// Points at the current fixture's clock only between SetUp and TearDown; RecordNotification stamps
// 0 while it is null.
sim::FakeClock* g_clock = nullptr;

void RecordNotification(int32_t code) { g_log.Add(code, g_clock ? g_clock->NowMs() : 0); }

class YoxtelExportsTest : public ::testing::Test {
 protected:
  // The environment is set before CreateUSB so the new object is created against the simulated kit
  // and clock.
  void SetUp() override {
    g_log.Clear();
    g_clock = &clock;
    SetUSBEnvironment(&kit, &clock);
    handle = CreateUSB();
    ASSERT_NE(handle, nullptr);
  }
  // Destroys the object before clearing the environment it was created with; when a test has
  // already destroyed the handle, DestroyUSB returns -1, which is not checked here.
  void TearDown() override {
    DestroyUSB(handle);
    SetUSBEnvironment(nullptr, nullptr);
    g_clock = nullptr;
  }

  // Blocks until the opened notification is in the log, so later steps can count on the device
  // being open.
  void Open() {
    ASSERT_EQ(SetCallback(handle, &RecordNotification), 0);
    ASSERT_TRUE(g_log.WaitFor(NotifyDeviceOpened));
  }

  // Answers each request head with a reply that carries the same sequence, read as the 16-bit
  // value at byte 6 of the head, so every transaction finishes with the given result and data.
  void ReplyToEveryRequest(uint16_t result, std::vector<uint8_t> data = {}) {
    device.OnHead([this, result, data](const std::vector<uint8_t>& head) {
      device.QueueHead(ReplyHead(U16At(head, 6), result, data));
    });
  }

  // Declared before device and kit because members are built in declaration order: device takes
  // the clock and kit takes the device. The clock starts at 5000 ms.
  sim::FakeClock clock{5000};
  sim::SimulatedUSBDevice device{clock};
  sim::SimulatedUSBKit kit{device};
  void* handle = nullptr;
};

// Outputs of one queue read; the -7 and 0xEEEE defaults are sentinels that show which fields a
// call left untouched, which the empty-queue checks rely on.
struct Packet {
  int32_t got = -7;
  uint32_t sequence = 0xEEEE, value = 0xEEEE, type = 0xEEEE, result = 0xEEEE;
  std::vector<uint8_t> data;
};

// Reads one packet through either getter with room for capacity bytes. The buffer holds four extra
// 0xEE bytes past capacity. data keeps only the reported length, and only when the getter returns
// 1, so capacity 4 against a 10-byte packet leaves 4 bytes.
Packet Next(decltype(&GetNextRxPacket) take, void* handle, uint32_t capacity = 64) {
  Packet p;
  p.data.assign(capacity + 4, 0xEE);
  uint32_t length = capacity;
  p.got = take(handle, &p.sequence, &p.value, &p.type, &p.result, p.data.data(), &length);
  p.data.resize(p.got == 1 ? length : 0);
  return p;
}

// Type 0x80 takes up to 52 bytes and type 0x81 takes 53 to 4096. Type 0x05 takes up to 52 bytes
// and needs value 0. A nonzero length needs a buffer. The row with type 0x80, value 0 and length
// 53 gives E_USB_LENGTH rather than E_USB_NOVALUE, so length is checked before value.
TEST_F(YoxtelExportsTest, StartTransactionChecksItsArguments) {
  struct Case {
    uint8_t type;
    uint16_t value;
    uint16_t length;
    bool data;
    int32_t expected;
  };
  const Case cases[] = {
      {0x80, 1, 52, true, S_OK},
      {0x80, 1, 0, false, S_OK},
      {0x80, 1, 53, true, E_USB_LENGTH},
      {0x80, 0, 53, true, E_USB_LENGTH},
      {0x80, 1, 3, false, E_USB_NODATA},
      {0x80, 0, 3, true, E_USB_NOVALUE},
      {0x81, 1, 53, true, S_OK},
      {0x81, 1, 4096, true, S_OK},
      {0x81, 1, 52, true, E_USB_SHORTBULK},
      {0x81, 1, 4097, true, E_USB_LENGTH},
      {0x81, 1, 100, false, E_USB_NODATA},
      {0x81, 0, 100, true, E_USB_NOVALUE},
      {0x05, 0, 52, true, S_OK},
      {0x05, 0, 0, false, S_OK},
      {0x05, 0, 53, true, E_USB_MSGLENGTH},
      {0x05, 0, 3, false, E_USB_NODATA},
      {0x05, 1, 3, true, E_USB_MSGVALUE},
      {0x03, 1, 0, false, E_USB_MSGVALUE},
  };
  // Zero-filled and larger than the biggest length in the table, 4097, so every row reads within
  // bounds.
  static const uint8_t buffer[5000] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int{c.type} << " value " << c.value
                                      << " length " << c.length);
    EXPECT_EQ(StartTransaction(handle, c.type, c.value, c.data ? buffer : nullptr, c.length, 0),
              c.expected);
  }
  // Pins the raw numbers of two error codes, as seen by a client that compares plain integers.
  EXPECT_EQ(static_cast<uint32_t>(E_USB_SHORTBULK), 0x80004009u);
  EXPECT_EQ(static_cast<uint32_t>(E_USB_MSGVALUE), 0x8000400Bu);
}

// A second CreateUSB makes the first handle stale. Each export must refuse the stale handle, null
// and an unrelated pointer with -1, while the live handle keeps working until it is destroyed
// once.
TEST_F(YoxtelExportsTest, OnlyTheLiveHandleIsAccepted) {
  void* earlier = handle;
  handle = CreateUSB();
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(handle, earlier);
  uint8_t byte = 0;
  uint32_t word = 0;
  for (void* other : {earlier, static_cast<void*>(nullptr), static_cast<void*>(&byte)}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(SetCallback(other, &RecordNotification), -1);
    EXPECT_EQ(StartTransaction(other, 0x05, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(GetNextRxPacket(other, &word, &word, &word, &word, &byte, &word), -1);
    EXPECT_EQ(GetNextFinishedPacket(other, &word, &word, &word, &word, &byte, &word), -1);
    EXPECT_EQ(DestroyUSB(other), -1);
  }
  EXPECT_EQ(StartTransaction(handle, 0x05, 0, nullptr, 0, 0), 0);
  // Returns 0 because nothing has been received yet.
  EXPECT_EQ(GetNextRxPacket(handle, &word, &word, &word, &word, &byte, &word), 0);
  EXPECT_EQ(DestroyUSB(handle), 0);
  EXPECT_EQ(DestroyUSB(handle), -1);
}

TEST_F(YoxtelExportsTest, TransactionStartedBeforeOpeningIsSentOnceTheWorkerRuns) {
  ReplyToEveryRequest(0x0102, {7, 8, 9});
  const uint8_t data[2] = {0x10, 0x20};
  ASSERT_EQ(StartTransaction(handle, 0x80, 0x1234, data, 2, 1000), 0);
  // Nothing reaches the device before the callback is set; the transaction waits in the queue
  // until the device opens.
  EXPECT_TRUE(device.Heads().empty());

  Open();
  ASSERT_TRUE(g_log.WaitFor(NotifyTransactionFinished));
  const Packet p = Next(&GetNextFinishedPacket, handle);
  ASSERT_EQ(p.got, 1);
  // The finished packet's sequence is the one the device read at byte 6 of the first head it got.
  EXPECT_EQ(p.sequence, U16At(device.Heads().at(0).bytes, 6));
  EXPECT_EQ(p.value, 0x1234u);
  EXPECT_EQ(p.type, 3u);
  EXPECT_EQ(p.result, 0x0102u);
  EXPECT_EQ(p.data, (std::vector<uint8_t>{7, 8, 9}));
  // Each finished packet is handed out only once, so a second read returns 0.
  EXPECT_EQ(Next(&GetNextFinishedPacket, handle).got, 0);
}

// A finished type 0x81 transaction reports its result but copies no data into the caller's buffer.
TEST_F(YoxtelExportsTest, FinishedBulkTransactionCopiesNoData) {
  ReplyToEveryRequest(0x33);
  Open();
  std::vector<uint8_t> payload(100, 0x5A);
  ASSERT_EQ(StartTransaction(handle, 0x81, 9, payload.data(), 100, 0), 0);
  ASSERT_TRUE(g_log.WaitFor(NotifyTransactionFinished));
  const Packet p = Next(&GetNextFinishedPacket, handle);
  ASSERT_EQ(p.got, 1);
  EXPECT_EQ(p.result, 0x33u);
  EXPECT_TRUE(p.data.empty());
}

TEST_F(YoxtelExportsTest, RxPacketIsCopiedUpToTheCallersBuffer) {
  Open();
  // An inline packet with ten data bytes, then a second whose data arrive as a separate 20-byte
  // bulk block.
  device.QueueHead(DeviceHead(0x40, 0x321, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 0));
  device.QueueHead(DeviceHead(0x41, 0x322, {}, 28));
  device.QueueBulk(sim::DeviceBulkBlock(0x322, 28, std::vector<uint8_t>(20, 0xB0)));
  ASSERT_TRUE(g_log.WaitFor(NotifyRxAvailable, 2));

  // A 4-byte buffer truncates the ten inline bytes to the first four instead of failing the read.
  const Packet inlinePacket = Next(&GetNextRxPacket, handle, 4);
  ASSERT_EQ(inlinePacket.got, 1);
  EXPECT_EQ(inlinePacket.sequence, 0x321u);
  EXPECT_EQ(inlinePacket.type, 0x40u);
  EXPECT_EQ(inlinePacket.data, (std::vector<uint8_t>{1, 2, 3, 4}));

  const Packet bulkPacket = Next(&GetNextRxPacket, handle, 64);
  ASSERT_EQ(bulkPacket.got, 1);
  EXPECT_EQ(bulkPacket.sequence, 0x322u);
  EXPECT_EQ(bulkPacket.data, std::vector<uint8_t>(20, 0xB0));

  // On an empty queue the getter returns 0 and writes no output, so the sentinels survive.
  const Packet none = Next(&GetNextRxPacket, handle, 4);
  EXPECT_EQ(none.got, 0);
  EXPECT_EQ(none.sequence, 0xEEEEu);
  EXPECT_EQ(none.result, 0xEEEEu);
}

TEST_F(YoxtelExportsTest, MissingOutputsAreSkipped) {
  Open();
  device.QueueHead(DeviceHead(0x40, 0x321, {1, 2, 3}, 0, 0));
  ASSERT_TRUE(g_log.WaitFor(NotifyRxAvailable));
  // Every output pointer may be null; the packet is still taken off the queue and 1 is returned.
  EXPECT_EQ(GetNextRxPacket(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(YoxtelExportsTest, CallbackOpensTheDeviceOnce) {
  Open();
  ASSERT_EQ(SetCallback(handle, &RecordNotification), 0);
  // A repeated SetCallback does not open the device a second time.
  EXPECT_EQ(kit.Opens(), 1);
  EXPECT_EQ(g_log.CountOf(NotifyDeviceOpened), 1u);

  // Without a callback packets still arrive but nobody is told.
  ASSERT_EQ(SetCallback(handle, nullptr), 0);
  device.QueueHead(DeviceHead(0x40, 0x1, {}, 0, 0));
  // Waits for the fake clock to move 200 ms, which only a running worker does, so the head has had
  // time to be taken.
  ASSERT_TRUE(clock.WaitUntil(clock.NowMs() + 200));
  EXPECT_EQ(g_log.CountOf(NotifyRxAvailable), 0u);
  EXPECT_EQ(Next(&GetNextRxPacket, handle).got, 1);
  EXPECT_EQ(kit.Opens(), 1);
}

// With no device present, SetCallback still succeeds and the transaction is accepted but never
// finishes. Exactly one arrival watch is registered.
TEST_F(YoxtelExportsTest, NoDevicePresentLeavesTransactionsPending) {
  kit.SetPresent(false);
  ASSERT_EQ(SetCallback(handle, &RecordNotification), 0);
  EXPECT_EQ(g_log.CountOf(NotifyDeviceOpened), 0u);
  EXPECT_EQ(StartTransaction(handle, 0x05, 0, nullptr, 0, 10), 0);
  EXPECT_EQ(Next(&GetNextFinishedPacket, handle).got, 0);
  EXPECT_EQ(kit.ArrivalWatches(), 1u);
}

TEST_F(YoxtelExportsTest, DeviceIsFollowedThroughArrivalAndRemoval) {
  ReplyToEveryRequest(0x44);
  kit.SetPresent(false);
  ASSERT_EQ(SetCallback(handle, &RecordNotification), 0);
  ASSERT_EQ(StartTransaction(handle, 0x05, 0, nullptr, 0, 0), 0);

  // Plugged in: opened, and what waited is sent.
  kit.Plug();
  ASSERT_TRUE(g_log.WaitFor(NotifyDeviceOpened));
  ASSERT_TRUE(g_log.WaitFor(NotifyTransactionFinished));
  EXPECT_EQ(Next(&GetNextFinishedPacket, handle).result, 0x44u);

  // Unplugged: the client hears of it, and the device comes back.
  kit.Unplug();
  ASSERT_TRUE(g_log.WaitFor(NotifyDeviceRemoved));
  kit.Plug();
  ASSERT_TRUE(g_log.WaitFor(NotifyDeviceOpened, 2));
  ASSERT_EQ(StartTransaction(handle, 0x05, 0, nullptr, 0, 0), 0);
  ASSERT_TRUE(g_log.WaitFor(NotifyTransactionFinished, 2));
  EXPECT_EQ(kit.Opens(), 2);

  // Keeps only the open and removal codes so the check sees their order: opened, removed, opened.
  std::vector<int32_t> codes;
  for (const auto& entry : g_log.Entries()) {
    if (entry.code == NotifyDeviceOpened || entry.code == NotifyDeviceRemoved) {
      codes.push_back(entry.code);
    }
  }
  EXPECT_EQ(codes, (std::vector<int32_t>{NotifyDeviceOpened, NotifyDeviceRemoved,
                                         NotifyDeviceOpened}));
}

// The kit opens the device once, but a device lacking its bulk-in pipe is never reported as
// opened.
TEST_F(YoxtelExportsTest, DeviceWithoutAllPipesIsNotOpened) {
  device.RemovePipe(USBPipe::BulkIn);
  ASSERT_EQ(SetCallback(handle, &RecordNotification), 0);
  EXPECT_EQ(kit.Opens(), 1);
  EXPECT_EQ(g_log.CountOf(NotifyDeviceOpened), 0u);
}

TEST_F(YoxtelExportsTest, SecondCreateStopsThePreviousObject) {
  Open();
  void* second = CreateUSB();
  ASSERT_NE(second, nullptr);
  // The old worker has ended (it aborts the bulk pipe on its way out) and
  // tells nobody about what still arrives.
  EXPECT_EQ(device.Aborts(USBPipe::BulkOut), 1);
  // Read after the old worker has stopped; an unchanged clock after 50 real milliseconds shows
  // that no worker is left running.
  const uint32_t before = clock.NowMs();
  device.QueueHead(DeviceHead(0x40, 0x1, {}, 0, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(g_log.CountOf(NotifyRxAvailable), 0u);
  EXPECT_EQ(clock.NowMs(), before);  // no worker moves the clock any more
  EXPECT_EQ(SetCallback(handle, &RecordNotification), -1);
  // The new object becomes the fixture's handle so TearDown destroys it.
  handle = second;
}

// Globals because the callbacks get nothing but the notification code.
std::atomic<void*> g_destroyHandle{nullptr};
std::atomic<int32_t> g_destroyFromCallback{0};

// DestroyUSB on the worker's own object is refused with E_FAIL. Reading a queue from the callback
// is allowed, and this read consumes the packet that triggered it.
void DestroyFromCallback(int32_t code) {
  if (code == NotifyRxAvailable) {
    g_destroyFromCallback = DestroyUSB(g_destroyHandle.load());
    // Reading the queues from the callback is allowed.
    uint32_t length = 0;
    GetNextRxPacket(g_destroyHandle.load(), nullptr, nullptr, nullptr, nullptr, nullptr, &length);
  }
  RecordNotification(code);
}

TEST_F(YoxtelExportsTest, WorkerCannotDestroyItsOwnObject) {
  g_destroyHandle = handle;
  ASSERT_EQ(SetCallback(handle, &DestroyFromCallback), 0);
  ASSERT_TRUE(g_log.WaitFor(NotifyDeviceOpened));
  device.QueueHead(DeviceHead(0x40, 0x1, {}, 0, 0));
  ASSERT_TRUE(g_log.WaitFor(NotifyRxAvailable));
  EXPECT_EQ(g_destroyFromCallback.load(), E_FAIL);
  EXPECT_EQ(Next(&GetNextRxPacket, handle).got, 0);  // the callback took it
  EXPECT_EQ(DestroyUSB(handle), 0);
}

std::atomic<int32_t> g_destroyOnOpened{0};
std::atomic<int32_t> g_destroyOnRemoved{0};
std::atomic<bool> g_createdInCallback{false};

// Tries to end the device object from the monitor's notifications.
void DestroyFromMonitor(int32_t code) {
  if (code == NotifyDeviceOpened) {
    g_destroyOnOpened = DestroyUSB(g_destroyHandle.load());
    // CreateUSB from inside this callback returns null.
    g_createdInCallback = CreateUSB() != nullptr;
  }
  if (code == NotifyDeviceRemoved) g_destroyOnRemoved = DestroyUSB(g_destroyHandle.load());
  RecordNotification(code);
}

TEST_F(YoxtelExportsTest, MonitorCannotBeEndedFromItsNotifications) {
  g_destroyHandle = handle;
  // The first opening is told inside SetCallback, the removal on the
  // monitor's thread: neither can end the object.
  ASSERT_EQ(SetCallback(handle, &DestroyFromMonitor), 0);
  EXPECT_EQ(g_log.CountOf(NotifyDeviceOpened), 1u);
  EXPECT_EQ(g_destroyOnOpened.load(), E_FAIL);
  EXPECT_FALSE(g_createdInCallback.load());
  kit.Unplug();
  ASSERT_TRUE(g_log.WaitFor(NotifyDeviceRemoved));
  EXPECT_EQ(g_destroyOnRemoved.load(), E_FAIL);
  EXPECT_EQ(StartTransaction(handle, 0x05, 0, nullptr, 0, 0), 0);  // still live
  EXPECT_EQ(DestroyUSB(handle), 0);
}

}  // namespace
