#pragma once
// Watches for the arrival and removal of the device and for system suspend
// and resume, reopens the device and tells the client. No window receives
// such messages here: the monitor keeps a message queue and a thread of its
// own that works it off, with a 10 ms timer between messages.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "usbtransport/usb_device.h"

namespace yoxtel {

enum class MonitorMessage {
  DeviceArrival,         // a device of ours arrived
  DeviceRemoveComplete,  // the open device went away
  Suspend,               // the system goes to sleep
  ResumeSuspend,         // the system woke up
};

class CMonitorUSBDeviceHiddenWindow {
 public:
  explicit CMonitorUSBDeviceHiddenWindow(IUSBDevice& device);
  // Stops the thread (a message being handled is finished first) and ends
  // the device watch.
  ~CMonitorUSBDeviceHiddenWindow();

  CMonitorUSBDeviceHiddenWindow(const CMonitorUSBDeviceHiddenWindow&) = delete;
  CMonitorUSBDeviceHiddenWindow& operator=(const CMonitorUSBDeviceHiddenWindow&) = delete;

  // Opens the device on the calling thread, so that a present device is open
  // when this returns, then hands over to the monitor's thread. Returns the
  // result of that first Restart (1 or 0).
  int32_t Start();

  void Post(MonitorMessage message);

  // True on the monitor's thread, and on the thread of Start while it opens
  // the device: the client's callback runs there and must not destroy the
  // monitor under its own feet.
  static bool OnMonitorThread();

 private:
  struct Entry {
    MonitorMessage message;
    uint64_t watch;  // the device watch that posted it; 0 for other messages
  };

  int32_t Restart();
  void Handle(const Entry& entry);
  void OnTimer();
  void Run();
  void PostEntry(Entry entry);

  IUSBDevice& m_device;

  // Owned by the thread that runs the monitor (Start's, then the monitor's).
  std::unique_ptr<IUSBDeviceNotification> m_notification;
  int64_t m_bootClockAhead = 0;

  std::mutex m_lock;
  std::condition_variable m_posted;
  std::deque<Entry> m_queue;
  uint64_t m_watch = 0;  // the current device watch
  bool m_quit = false;
  std::thread m_thread;
};

// How far the boot clock, which runs on while the system sleeps, is ahead of
// the monotonic clock, which stops.
int64_t BootClockAheadMs();
// Whether the system slept between two readings of BootClockAheadMs.
bool SleptBetween(int64_t aheadBeforeMs, int64_t aheadNowMs);

}  // namespace yoxtel
