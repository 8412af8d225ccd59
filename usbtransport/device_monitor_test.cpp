/*
 * Tests CMonitorUSBDeviceHiddenWindow in two ways. First it runs against RecordingDevice, which
 * logs every call the monitor makes as a string, so each case compares the exact sequence of calls
 * after Start, after a watch report or after a posted message. Then it runs against COrvaneUSB
 * over the simulated device and kit, checking that resume and unplug/plug reopen the device and
 * that the client is notified. Posted messages run on the monitor's own thread, so tests post a
 * Suspend marker after the action and wait for its recorded call before comparing.
 */
#include "usbtransport/device_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "usbtransport/orvane_usb.h"
#include "usbtransport/simulated_usb_device.h"
#include "usbtransport/yoxtel.h"

namespace {

using namespace yoxtel;
using Calls = std::vector<std::string>;

// The device object as the monitor sees it, recording what the monitor asks
// of it.
class RecordingDevice final : public IUSBDevice {
 public:
  // Opening succeeds only while the device is set present, and the resulting m_open decides which
  // kind of watch RegisterDeviceNotification records next.
  HRESULT OpenDeviceDriver() override {
    std::lock_guard lock(m_lock);
    AddLocked("open");
    m_open = m_present;
    return m_open ? S_OK : E_FAIL;
  }
  void SetSuspended(int32_t flag) override {
    std::lock_guard lock(m_lock);
    AddLocked("suspended " + std::to_string(flag));
  }
  HRESULT Notify(int32_t code, uintptr_t) override {
    std::lock_guard lock(m_lock);
    // Removal is recorded by name because tests look for it; any other code is recorded as its
    // number.
    AddLocked(code == NotifyDeviceRemoved ? "removed" : "notify " + std::to_string(code));
    return S_OK;
  }
  bool IsOpen() const override {
    std::lock_guard lock(m_lock);
    return m_open;
  }
  std::unique_ptr<IUSBDeviceNotification> RegisterDeviceNotification(
      std::function<void()> onChange) override {
    std::lock_guard lock(m_lock);
    // With watching disabled no watch is returned, so the monitor sees registration fail, as in
    // the "no watch" case.
    if (!m_canWatch) return nullptr;
    // The kind of watch follows the open state: an open device is watched for removal, a closed
    // one for arrival.
    AddLocked(m_open ? "watch removal" : "watch arrival");
    m_watches.push_back(onChange);
    // The newest watch becomes the live one; earlier callbacks stay in m_watches so WatchCallback
    // can still replay them.
    m_live = m_watches.size();
    // Destroying the returned handle clears m_live, which is how the monitor ending a watch shows
    // here.
    return std::make_unique<Watch>(*this);
  }

  void SetPresent(bool present) {
    std::lock_guard lock(m_lock);
    m_present = present;
  }
  void SetCanWatch(bool can) {
    std::lock_guard lock(m_lock);
    m_canWatch = can;
  }
  // What the live watch reports, as the kit's thread would.
  void FireWatch() {
    std::lock_guard lock(m_lock);
    // Nothing fires once the live watch has been destroyed; the callback runs while m_lock is
    // held.
    if (m_live != 0) m_watches[m_live - 1]();
  }
  // The callback of the count-th watch (from 1), live or not: a report that
  // was on its way when the monitor ended that watch.
  std::function<void()> WatchCallback(size_t count) {
    std::lock_guard lock(m_lock);
    // at() throws for a count past the number of watches registered so far.
    return m_watches.at(count - 1);
  }
  Calls Take() {
    std::lock_guard lock(m_lock);
    // Returns the calls so far and starts an empty record, so each case compares only what
    // followed.
    return std::exchange(m_calls, {});
  }
  // Waits (at most 10 s) until call has been recorded count times.
  bool WaitFor(const std::string& call, size_t count = 1) {
    std::unique_lock lock(m_lock);
    // AddLocked notifies m_changed on every record, which re-checks this predicate; returning
    // false after 10 s makes the test fail instead of hanging.
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
      return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), call)) >= count;
    });
  }

 private:
  class Watch final : public IUSBDeviceNotification {
   public:
    explicit Watch(RecordingDevice& device) : m_device(device) {}
    ~Watch() override {
      std::lock_guard lock(m_device.m_lock);
      // Ending this watch clears m_live, so FireWatch stops reporting.
      m_device.m_live = 0;
    }

   private:
    RecordingDevice& m_device;
  };

  void AddLocked(std::string call) {
    m_calls.push_back(std::move(call));
    m_changed.notify_all();
  }

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_present = true;
  bool m_open = false;
  bool m_canWatch = true;
  std::vector<std::function<void()>> m_watches;
  size_t m_live = 0;  // index + 1 of the live watch
  Calls m_calls;
};

TEST(DeviceMonitor, StartOpensOnTheCallingThreadAndWatches) {
  struct Case {
    const char* name;
    bool present;
    bool canWatch;
    int32_t result;
    Calls calls;
  };
  // Start returns 1 only when the device opened and a watch was registered: "no watch" opens and
  // resumes the device yet returns 0, and "no device" sends no "suspended 0" because the open
  // failed.
  const Case cases[] = {
      {"device present", true, true, 1, {"open", "suspended 0", "watch removal"}},
      {"no device", false, true, 0, {"open", "watch arrival"}},
      {"no watch", true, false, 0, {"open", "suspended 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDevice device;
    device.SetPresent(c.present);
    device.SetCanWatch(c.canWatch);
    CMonitorUSBDeviceHiddenWindow monitor(device);
    EXPECT_EQ(monitor.Start(), c.result);
    EXPECT_EQ(device.Take(), c.calls);
    // Start runs entirely on the calling thread, which is not the monitor thread.
    EXPECT_FALSE(CMonitorUSBDeviceHiddenWindow::OnMonitorThread());
  }
}

TEST(DeviceMonitor, MessagesReopenTheDeviceAndTellTheClient) {
  enum class Action { FireWatch, PostArrival, PostSuspend, PostResume };
  struct Case {
    const char* name;
    bool presentAtStart;
    bool presentThen;
    Action action;
    Calls calls;
  };
  // Expected lists begin after Start's calls, which Take discarded; for example, "resume reopens"
  // shows the reopening's open, "suspended 0" and new removal watch, then a further "suspended 0".
  const Case cases[] = {
      {"arrival opens", false, true, Action::FireWatch, {"open", "suspended 0", "watch removal"}},
      {"arrival of a device that will not open", false, false, Action::FireWatch,
       {"open", "watch arrival"}},
      {"removal", true, false, Action::FireWatch, {"removed", "open", "watch arrival"}},
      {"removed and back before the reopening", true, true, Action::FireWatch,
       {"removed", "open", "suspended 0", "watch removal"}},
      {"arrival while open changes nothing", true, true, Action::PostArrival, {}},
      {"suspend", true, true, Action::PostSuspend, {"suspended 1"}},
      {"resume reopens", true, true, Action::PostResume,
       {"open", "suspended 0", "watch removal", "suspended 0"}},
      {"resume without the device", true, false, Action::PostResume,
       {"open", "watch arrival", "removed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDevice device;
    device.SetPresent(c.presentAtStart);
    CMonitorUSBDeviceHiddenWindow monitor(device);
    monitor.Start();
    device.Take();
    // Presence changes only after Start, so the action meets the new state.
    device.SetPresent(c.presentThen);
    switch (c.action) {
      case Action::FireWatch:
        device.FireWatch();
        break;
      case Action::PostArrival:
        monitor.Post(MonitorMessage::DeviceArrival);
        break;
      case Action::PostSuspend:
        monitor.Post(MonitorMessage::Suspend);
        break;
      case Action::PostResume:
        monitor.Post(MonitorMessage::ResumeSuspend);
        break;
    }
    // Messages are handled in order: once the marker is, so is the action.
    monitor.Post(MonitorMessage::Suspend);
    // A Suspend action records its own "suspended 1", so the marker is the second one.
    const size_t markers = c.action == Action::PostSuspend ? 2 : 1;
    ASSERT_TRUE(device.WaitFor("suspended 1", markers));
    Calls expected = c.calls;
    expected.push_back("suspended 1");
    EXPECT_EQ(device.Take(), expected);
  }
}

TEST(DeviceMonitor, ReportOfAnEndedWatchIsIgnored) {
  RecordingDevice device;
  CMonitorUSBDeviceHiddenWindow monitor(device);
  monitor.Start();
  // The resume reopens the device under a new watch; the first one's removal
  // report comes late.
  monitor.Post(MonitorMessage::ResumeSuspend);
  // Start registered the first removal watch; a second one shows that the resume has reopened the
  // device.
  ASSERT_TRUE(device.WaitFor("watch removal", 2));
  // Calling the ended first watch's callback directly mimics its report arriving after the monitor
  // destroyed it.
  device.WatchCallback(1)();
  monitor.Post(MonitorMessage::Suspend);
  ASSERT_TRUE(device.WaitFor("suspended 1"));
  const Calls calls = device.Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "removed"), 0) << ::testing::PrintToString(calls);
  // Two opens, Start's and the resume's: the late report started no third.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 2);
}

TEST(DeviceMonitor, SleepShowsAsTheBootClockRunningAhead) {
  struct Case {
    int64_t before, now;
    bool slept;
  };
  // A gap of 1000 ms or more counts as sleep: 5000 to 5999 does not, 5000 to 6000 does; a reading
  // going backwards, 7000 to 6000, does not.
  const Case cases[] = {
      {0, 0, false}, {5000, 5001, false}, {5000, 5999, false},
      {5000, 6000, true}, {0, 3600000, true}, {7000, 6000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " -> " << c.now);
    EXPECT_EQ(SleptBetween(c.before, c.now), c.slept);
  }
  // Nobody sleeps between two readings taken one after the other.
  const int64_t first = BootClockAheadMs();
  EXPECT_FALSE(SleptBetween(first, BootClockAheadMs()));
  EXPECT_GE(first, 0);
}

// Record is a plain function pointer with no context, so it reaches the current test's log through
// this global, which SetUp sets.
sim::NotificationLog* g_log = nullptr;

// The monitor over the real device object and the simulated device.
class MonitoredDeviceTest : public ::testing::Test {
 protected:
  // The monitor's notifications carry no context, as the client's callback
  // takes none.
  static void Record(int32_t code, uintptr_t) { g_log->Add(code, 0); }
  void SetUp() override {
    g_log = &log;
    object.SetNotification(&Record, 0);
  }
  // Clears the client callback at the end of each test so no notification is routed to this
  // fixture's log afterwards.
  void TearDown() override { object.SetNotification(nullptr, 0); }

  // Members are built in this order and destroyed in reverse, so object goes before the log, kit,
  // device and clock it uses.
  sim::FakeClock clock{100};
  sim::SimulatedUSBDevice device{clock};
  sim::SimulatedUSBKit kit{device};
  sim::NotificationLog log;
  COrvaneUSB object{kit, clock};
};

TEST_F(MonitoredDeviceTest, ResumeRestartsTheWorker) {
  CMonitorUSBDeviceHiddenWindow monitor(object);
  // 1 means the device opened and a watch was registered.
  ASSERT_EQ(monitor.Start(), 1);
  EXPECT_EQ(log.CountOf(NotifyDeviceOpened), 1u);

  monitor.Post(MonitorMessage::Suspend);
  monitor.Post(MonitorMessage::ResumeSuspend);
  ASSERT_TRUE(log.WaitFor(NotifyDeviceOpened, 2));
  // The old worker ended (it aborts the bulk pipe on its way out) and a new
  // one runs.
  EXPECT_EQ(device.Aborts(USBPipe::BulkOut), 1);
  EXPECT_EQ(kit.Opens(), 2);
  // Queuing a head and then seeing NotifyRxAvailable shows the new worker is reading.
  device.QueueHead(sim::DeviceHead(0x40, 0x1, {}, 0, 0));
  EXPECT_TRUE(log.WaitFor(NotifyRxAvailable));
  EXPECT_EQ(log.CountOf(NotifyDeviceRemoved), 0u);
}

TEST_F(MonitoredDeviceTest, UnplugAndPlugReopen) {
  CMonitorUSBDeviceHiddenWindow monitor(object);
  ASSERT_EQ(monitor.Start(), 1);
  EXPECT_EQ(kit.RemovalWatches(), 1u);

  kit.Unplug();
  ASSERT_TRUE(log.WaitFor(NotifyDeviceRemoved));
  // Waiting for the device to come back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The arrival watch is registered on the monitor thread some time after the removal
  // notification, so the test polls for it until the deadline.
  while (kit.ArrivalWatches() != 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(kit.ArrivalWatches(), 1u);
  EXPECT_EQ(kit.RemovalWatches(), 0u);
  EXPECT_FALSE(object.IsOpen());

  kit.Plug();
  ASSERT_TRUE(log.WaitFor(NotifyDeviceOpened, 2));
  EXPECT_TRUE(object.IsOpen());
  EXPECT_EQ(kit.Opens(), 2);
}

TEST_F(MonitoredDeviceTest, FailedOpeningLeavesItsText) {
  EXPECT_EQ(object.OpenErrorText(), "");
  // The failing open's path and code appear in the text exactly as shown below.
  kit.FailOpen(USBOpenError{"/dev/bus/usb/003/017", 0xFFFFFFFDu});
  EXPECT_EQ(object.OpenDeviceDriver(), E_FAIL);
  EXPECT_EQ(object.OpenErrorText(),
            "COrvaneUSB::OpenDeviceDriver: Error opening device /dev/bus/usb/003/017: "
            "(0xFFFFFFFD) returned from CreateFile\n");
  EXPECT_FALSE(object.IsOpen());

  // No device at all is no opening error: the text stays that of the last.
  kit.FailOpen(std::nullopt);
  kit.SetPresent(false);
  EXPECT_EQ(object.OpenDeviceDriver(), E_FAIL);
  EXPECT_NE(object.OpenErrorText().find("/dev/bus/usb/003/017"), std::string::npos);
  kit.SetPresent(true);
  EXPECT_EQ(object.OpenDeviceDriver(), S_OK);
  // Only the final, successful open notified the client; the failed ones sent nothing.
  EXPECT_EQ(log.CountOf(NotifyDeviceOpened), 1u);
}

}  // namespace
