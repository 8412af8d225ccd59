#include "usbtransport/usb_transfer_map.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace yoxtel;

// The head request goes host to device, as a vendor request to the device,
// in the library's own terms.
static_assert(kVendorOutRequestType ==
              (int{LIBUSB_ENDPOINT_OUT} | int{LIBUSB_REQUEST_TYPE_VENDOR} | int{LIBUSB_RECIPIENT_DEVICE}));

TEST(USBTransferMap, ValuesTheStackWouldMisreadNeverReachIt) {
  // A timeout of 0 would make the stack wait for ever; every other wait
  // reaches it as given, up to the largest.
  struct Timeout {
    uint32_t ms;
    unsigned int stack;
  };
  const Timeout timeouts[] = {
      {0, 1},
      {1, 1},
      {2, 2},
      {1000, 1000},
      {UINT32_MAX, UINT32_MAX},
  };
  for (const Timeout& t : timeouts) {
    SCOPED_TRACE(t.ms);
    EXPECT_EQ(StackTimeout(t.ms), t.stack);
  }

  // A size past the stack's counter would wrap round to a short length (a
  // u16 wLength) or a negative one (an int); the largest that fits passes.
  struct Case {
    size_t size;
    std::optional<int> stack;
    std::optional<uint16_t> control;
  };
  const Case cases[] = {
      {0xFFFF, 0xFFFF, 0xFFFF},
      {0x10000, 0x10000, std::nullopt},
      {static_cast<size_t>(INT_MAX), INT_MAX, std::nullopt},
      {static_cast<size_t>(INT_MAX) + 1, std::nullopt, std::nullopt},
      {SIZE_MAX, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(StackLength(c.size), c.stack);
    EXPECT_EQ(ControlLength(c.size), c.control);
  }
}

TEST(USBTransferMap, ControlOutSucceedsOnlyWithEveryByte) {
  struct Case {
    int stackResult;
    size_t length;
    bool succeeded;
  };
  const Case cases[] = {
      {64, 64, true},
      {12, 12, true},
      {0, 0, true},
      {11, 12, false},  // short
      {LIBUSB_ERROR_TIMEOUT, 12, false},
      {LIBUSB_ERROR_PIPE, 12, false},  // the device stalled the request
      {LIBUSB_ERROR_NO_DEVICE, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stackResult << " of " << c.length);
    EXPECT_EQ(ControlOutSucceeded(c.stackResult, c.length), c.succeeded);
  }
}

TEST(USBTransferMap, TransferStatusBecomesBytesOrFailure) {
  struct Case {
    int status;
    int actual;
    int32_t result;
    bool gone;
  };
  const Case cases[] = {
      {LIBUSB_TRANSFER_COMPLETED, 64, 64, false},
      {LIBUSB_TRANSFER_COMPLETED, 0, 0, false},  // a zero-length packet
      {LIBUSB_TRANSFER_COMPLETED, 4352, 4352, false},
      {LIBUSB_TRANSFER_ERROR, 10, -1, false},
      {LIBUSB_TRANSFER_TIMED_OUT, 10, -1, false},
      {LIBUSB_TRANSFER_CANCELLED, 10, -1, false},  // aborted, even with data
      {LIBUSB_TRANSFER_STALL, 0, -1, false},
      {LIBUSB_TRANSFER_NO_DEVICE, 0, -1, true},
      {LIBUSB_TRANSFER_OVERFLOW, 64, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "status " << c.status);
    EXPECT_EQ(TransferResult(c.status, c.actual), c.result);
    EXPECT_EQ(StatusMeansGone(c.status), c.gone);
  }
  EXPECT_TRUE(ErrorMeansGone(LIBUSB_ERROR_NO_DEVICE));
  EXPECT_FALSE(ErrorMeansGone(LIBUSB_ERROR_BUSY));
  EXPECT_FALSE(ErrorMeansGone(LIBUSB_SUCCESS));
}

TEST(USBTransferMap, PipesAreBoundByEndpointAddress) {
  constexpr uint8_t kBulk = LIBUSB_TRANSFER_TYPE_BULK;
  constexpr uint8_t kInterrupt = LIBUSB_TRANSFER_TYPE_INTERRUPT;
  constexpr uint8_t kIso = LIBUSB_TRANSFER_TYPE_ISOCHRONOUS;
  struct Case {
    const char* name;
    std::vector<EndpointInfo> endpoints;
    bool bulkOut, bulkIn, interruptIn;
  };
  const Case cases[] = {
      {"the device's own layout",
       {{0, 0x01, kBulk}, {0, 0x82, kBulk}, {0, 0x86, kInterrupt}},
       true, true, true},
      {"other endpoints are skipped",
       {{0, 0x02, kBulk}, {0, 0x81, kBulk}, {0, 0x86, kInterrupt}, {0, 0x01, kBulk}},
       true, false, true},
      {"no endpoints", {}, false, false, false},
      {"an isochronous endpoint carries no pipe",
       {{0, 0x01, kBulk}, {0, 0x82, kIso}, {0, 0x86, kInterrupt}},
       true, false, true},
      // The direction is part of the address: 0x06 is not 0x86.
      {"wrong direction", {{0, 0x81, kBulk}, {0, 0x02, kBulk}, {0, 0x06, kInterrupt}},
       false, false, false},
      {"higher bits of the attributes are not the type",
       {{0, 0x01, static_cast<uint8_t>(0x0C | kBulk)}}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pipes = BindPipes(c.endpoints);
    EXPECT_EQ(pipes[PipeIndex(USBPipe::BulkOut)].present, c.bulkOut);
    EXPECT_EQ(pipes[PipeIndex(USBPipe::BulkIn)].present, c.bulkIn);
    EXPECT_EQ(pipes[PipeIndex(USBPipe::InterruptIn)].present, c.interruptIn);
  }

  // Each pipe keeps the transfer type and the interface of its endpoint; an
  // interrupt endpoint at a bulk address is read as an interrupt endpoint.
  const std::vector<EndpointInfo> mixed = {
      {1, 0x86, kInterrupt}, {2, 0x82, kInterrupt}, {3, 0x01, kBulk}, {4, 0x01, kInterrupt}};
  const auto pipes = BindPipes(mixed);
  EXPECT_EQ(pipes[PipeIndex(USBPipe::InterruptIn)].interfaceNumber, 1);
  EXPECT_EQ(pipes[PipeIndex(USBPipe::InterruptIn)].transferType, kInterrupt);
  EXPECT_EQ(pipes[PipeIndex(USBPipe::BulkIn)].transferType, kInterrupt);
  EXPECT_EQ(pipes[PipeIndex(USBPipe::BulkOut)].interfaceNumber, 3);
  EXPECT_EQ(pipes[PipeIndex(USBPipe::BulkOut)].transferType, kBulk);

  EXPECT_TRUE(IsInPipe(USBPipe::BulkIn));
  EXPECT_TRUE(IsInPipe(USBPipe::InterruptIn));
  EXPECT_FALSE(IsInPipe(USBPipe::BulkOut));
}

TEST(USBTransferMap, DevicesAreNamedByBusAndAddress) {
  EXPECT_EQ(DevicePath(1, 4), "/dev/bus/usb/001/004");
  EXPECT_EQ(DevicePath(255, 127), "/dev/bus/usb/255/127");
  // The same device enumerated again gets a new address and so a new key.
  EXPECT_NE(DeviceKey(1, 4), DeviceKey(1, 5));
  EXPECT_NE(DeviceKey(1, 4), DeviceKey(4, 1));
  EXPECT_NE(DeviceKey(2, 0), DeviceKey(0, 2));
}

TEST(USBTransferMap, ScansShowArrivalsAndRemovals) {
  struct Case {
    std::vector<uint16_t> before, now, arrived, removed;
  };
  const Case cases[] = {
      {{}, {}, {}, {}},
      {{}, {0x0104}, {0x0104}, {}},
      {{0x0104}, {}, {}, {0x0104}},
      {{0x0104}, {0x0104}, {}, {}},
      // Unplugged and plugged in again between two scans: a new address.
      {{0x0104}, {0x0105}, {0x0105}, {0x0104}},
      {{0x0104, 0x0203}, {0x0203, 0x0104}, {}, {}},
      {{0x0104, 0x0203}, {0x0203, 0x0301}, {0x0301}, {0x0104}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const DeviceChanges changes = CompareScans(cases[i].before, cases[i].now);
    EXPECT_EQ(changes.arrived, cases[i].arrived);
    EXPECT_EQ(changes.removed, cases[i].removed);
  }
}

}  // namespace
