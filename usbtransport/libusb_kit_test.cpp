// The libusb kit where no device of ours is plugged in: what it does with the
// stack's context, its event thread and its watches. Transfers need a device
// and are covered above it, with the simulated one.

#include "usbtransport/libusb_kit.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <atomic>
#include <memory>

#include "usbtransport/orvane_usb.h"
#include "usbtransport/simulated_usb_device.h"
#include "usbtransport/yoxtel.h"

namespace {

using namespace yoxtel;

class LibusbKitTest : public ::testing::TestWithParam<LibusbKit::Watch> {
 protected:
  void SetUp() override {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != LIBUSB_SUCCESS) GTEST_SKIP() << "no USB stack here";
    libusb_exit(context);
  }

  LibusbKit kit{GetParam()};
};

TEST_P(LibusbKitTest, NoDeviceOpensNothingAndKeepsNoContext) {
  USBOpenError error{"untouched", 7};
  EXPECT_EQ(kit.OpenDevice(&error), nullptr);
  EXPECT_EQ(error.path, "untouched");  // nothing was there to fail
  EXPECT_EQ(error.code, 7u);
  EXPECT_EQ(kit.OpenDevice(nullptr), nullptr);
  EXPECT_FALSE(kit.HasContext());
}

TEST_P(LibusbKitTest, WatchesShareOneContextWhileTheyLive) {
  std::atomic<int> fired{0};
  auto first = kit.RegisterDeviceNotification(nullptr, [&] { ++fired; });
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(kit.HasContext());
  const bool hotplug = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
  EXPECT_EQ(kit.Polls(), GetParam() == LibusbKit::Watch::Polling || !hotplug);

  auto second = kit.RegisterDeviceNotification(nullptr, [&] { ++fired; });
  ASSERT_NE(second, nullptr);
  // Opening while watching uses the same context and still finds nothing.
  EXPECT_EQ(kit.OpenDevice(nullptr), nullptr);
  first.reset();
  EXPECT_TRUE(kit.HasContext());
  second.reset();
  EXPECT_FALSE(kit.HasContext());
  EXPECT_EQ(fired.load(), 0);

  // A new watch brings up a new context.
  auto again = kit.RegisterDeviceNotification(nullptr, [] {});
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(kit.HasContext());
}

TEST_P(LibusbKitTest, WatchOnAnotherKitsDeviceIsRefused) {
  sim::FakeClock clock;
  sim::SimulatedUSBDevice device(clock);
  sim::SimulatedUSBKit simKit(device);
  auto opened = simKit.OpenDevice(nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(kit.RegisterDeviceNotification(opened.get(), [] {}), nullptr);
  EXPECT_FALSE(kit.HasContext());
}

sim::NotificationLog g_log;
void Record(int32_t code, uintptr_t) { g_log.Add(code, 0); }

TEST_P(LibusbKitTest, DeviceObjectWaitsForArrivalAndLetsTheStackGo) {
  g_log.Clear();
  {
    COrvaneUSB object(kit, SystemClock());
    object.SetNotification(&Record, 0);
    object.StartMonitor();
    EXPECT_FALSE(object.IsOpen());
    EXPECT_EQ(object.OpenErrorText(), "");
    // The monitor watches for arrival through the stack.
    EXPECT_TRUE(kit.HasContext());
    object.StopMonitor();
    EXPECT_FALSE(kit.HasContext());
  }
  {
    // An object on its way out starts no monitor any more.
    COrvaneUSB object(kit, SystemClock());
    object.StopMonitor();
    object.StartMonitor();
    EXPECT_FALSE(kit.HasContext());
  }
  EXPECT_TRUE(g_log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Watch, LibusbKitTest,
                         ::testing::Values(LibusbKit::Watch::Automatic, LibusbKit::Watch::Polling),
                         [](const auto& info) {
                           return info.param == LibusbKit::Watch::Polling ? "Polling"
                                                                           : "Automatic";
                         });

}  // namespace
