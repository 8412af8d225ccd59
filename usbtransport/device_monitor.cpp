#include "usbtransport/device_monitor.h"

#include <time.h>

#include <chrono>
#include <system_error>

#include "usbtransport/yoxtel.h"

namespace yoxtel {

namespace {

constexpr auto kTimerPeriod = std::chrono::milliseconds(10);
// Reading the two clocks one after the other costs microseconds; a sleep of
// the system lasts seconds.
constexpr int64_t kSleepThresholdMs = 1000;

thread_local bool t_onMonitorThread = false;

class MonitorThreadScope {
 public:
  MonitorThreadScope() : m_was(t_onMonitorThread) { t_onMonitorThread = true; }
  ~MonitorThreadScope() { t_onMonitorThread = m_was; }
  MonitorThreadScope(const MonitorThreadScope&) = delete;
  MonitorThreadScope& operator=(const MonitorThreadScope&) = delete;

 private:
  bool m_was;
};

int64_t ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

int64_t BootClockAheadMs() { return ClockMs(CLOCK_BOOTTIME) - ClockMs(CLOCK_MONOTONIC); }

bool SleptBetween(int64_t aheadBeforeMs, int64_t aheadNowMs) {
  return aheadNowMs - aheadBeforeMs >= kSleepThresholdMs;
}

CMonitorUSBDeviceHiddenWindow::CMonitorUSBDeviceHiddenWindow(IUSBDevice& device)
    : m_device(device) {}

CMonitorUSBDeviceHiddenWindow::~CMonitorUSBDeviceHiddenWindow() {
  {
    std::lock_guard lock(m_lock);
    m_quit = true;
  }
  m_posted.notify_all();
  if (m_thread.joinable()) m_thread.join();
  m_notification.reset();
}

bool CMonitorUSBDeviceHiddenWindow::OnMonitorThread() { return t_onMonitorThread; }

int32_t CMonitorUSBDeviceHiddenWindow::Start() {
  m_bootClockAhead = BootClockAheadMs();
  int32_t result;
  {
    MonitorThreadScope scope;
    result = Restart();
  }
  // Without its thread the monitor still holds its watch; what it posts
  // stays unhandled, as the messages of a window that never got created.
  try {
    m_thread = std::thread(&CMonitorUSBDeviceHiddenWindow::Run, this);
  } catch (const std::system_error&) {
  }
  return result;
}

void CMonitorUSBDeviceHiddenWindow::Post(MonitorMessage message) { PostEntry({message, 0}); }

void CMonitorUSBDeviceHiddenWindow::PostEntry(Entry entry) {
  {
    std::lock_guard lock(m_lock);
    m_queue.push_back(entry);
  }
  m_posted.notify_all();
}

int32_t CMonitorUSBDeviceHiddenWindow::Restart() {
  int32_t result = 1;
  m_notification.reset();
  uint64_t watch;
  {
    // Messages of the watch just ended are stale from here on.
    std::lock_guard lock(m_lock);
    watch = ++m_watch;
  }

  if (m_device.OpenDeviceDriver() != S_OK) {
    result = 0;
  } else {
    m_device.SetSuspended(0);
  }

  const MonitorMessage change =
      m_device.IsOpen() ? MonitorMessage::DeviceRemoveComplete : MonitorMessage::DeviceArrival;
  m_notification =
      m_device.RegisterDeviceNotification([this, change, watch] { PostEntry({change, watch}); });
  if (!m_notification) return 0;
  return result;
}

void CMonitorUSBDeviceHiddenWindow::Handle(const Entry& entry) {
  if (entry.watch != 0) {
    std::lock_guard lock(m_lock);
    if (entry.watch != m_watch) return;
  }
  switch (entry.message) {
    case MonitorMessage::DeviceArrival:
      // A device that is open already stays as it is.
      if (!m_device.IsOpen()) Restart();
      break;
    case MonitorMessage::DeviceRemoveComplete:
      m_device.Notify(NotifyDeviceRemoved, 0);
      // Fails to open the removed device and so watches for the next arrival.
      Restart();
      break;
    case MonitorMessage::Suspend:
      m_device.SetSuspended(1);
      break;
    case MonitorMessage::ResumeSuspend:
      if (Restart() == 1) {
        m_device.SetSuspended(0);
      } else {
        m_device.Notify(NotifyDeviceRemoved, 0);
      }
      break;
  }
}

void CMonitorUSBDeviceHiddenWindow::OnTimer() {
  // The system tells no process here that it goes to sleep; that it slept
  // shows afterwards in the clocks.
  const int64_t ahead = BootClockAheadMs();
  const bool slept = SleptBetween(m_bootClockAhead, ahead);
  m_bootClockAhead = ahead;
  if (!slept) return;
  Handle({MonitorMessage::Suspend, 0});
  Handle({MonitorMessage::ResumeSuspend, 0});
}

void CMonitorUSBDeviceHiddenWindow::Run() {
  t_onMonitorThread = true;
  auto nextTick = std::chrono::steady_clock::now() + kTimerPeriod;
  std::unique_lock lock(m_lock);
  while (!m_quit) {
    m_posted.wait_until(lock, nextTick, [&] { return m_quit || !m_queue.empty(); });
    if (m_quit) break;
    if (!m_queue.empty()) {
      const Entry entry = m_queue.front();
      m_queue.pop_front();
      lock.unlock();
      Handle(entry);
      lock.lock();
      continue;
    }
    lock.unlock();
    OnTimer();
    lock.lock();
    nextTick = std::chrono::steady_clock::now() + kTimerPeriod;
  }
}

}  // namespace yoxtel
