/*
 * Opens the device through the kit, checks that it has the interrupt-in, bulk-in and bulk-out
 * pipes, and starts a TransferWorker on it that shares m_queues with QueueTransaction and
 * TakeOldest. The worker reports through NotifyClient, which copies the client's callback under
 * m_notifyLock and calls it after releasing the lock. m_deviceLock guards the open device, its
 * worker and the last open error. The monitor can be started only once, and once StopMonitor has
 * run it is never started again. The destructor clears the callback first, then stops the monitor,
 * then closes the device.
 */
#include "usbtransport/orvane_usb.h"

#include <cstdio>

#include "usbtransport/yoxtel.h"

namespace yoxtel {

namespace {

// snprintf truncates the message to fit 512 bytes, so a very long path is cut short rather than
// overflowing the buffer.
std::string OpenErrorMessage(const USBOpenError& error) {
  char text[512];
  std::snprintf(text, sizeof text,
                "COrvaneUSB::OpenDeviceDriver: Error opening device %s: (0x%X) returned from "
                "CreateFile\n",
                error.path.c_str(), static_cast<unsigned>(error.code));
  return text;
}

}  // namespace

COrvaneUSB::COrvaneUSB(IUSBKit& kit, IClock& clock) : m_kit(kit), m_clock(clock) {}

COrvaneUSB::~COrvaneUSB() {
  // With the callback set to null, NotifyClient does nothing, so no code reported while the
  // monitor and worker are torn down reaches the client.
  SetNotification(nullptr, 0);
  StopMonitor();
  CloseDevice();
}

HRESULT COrvaneUSB::OpenDeviceDriver() {
  {
    std::lock_guard lock(m_deviceLock);
    // A repeated open first stops the previous worker and drops the previous device, so at most
    // one device is open at a time.
    CloseLocked();
    USBOpenError error;
    m_usb = m_kit.OpenDevice(&error);
    if (!m_usb) {
      // The stored text is replaced only when the kit filled in a path; an open that fails without
      // one leaves the previous text in place.
      if (!error.path.empty()) m_openError = OpenErrorMessage(error);
      return E_FAIL;
    }
    // A device missing any of the three pipes gets no worker, and the check below then fails the
    // open.
    const bool allPipes = m_usb->HasPipe(USBPipe::InterruptIn) &&
                          m_usb->HasPipe(USBPipe::BulkIn) && m_usb->HasPipe(USBPipe::BulkOut);
    if (allPipes) {
      m_worker = std::make_unique<TransferWorker>(m_queues, *m_usb, m_clock,
                                                  [this](int32_t code) { NotifyClient(code); });
      // If the thread cannot be created, the worker is dropped, and the open fails below just as
      // it does for missing pipes.
      if (!m_worker->Start()) m_worker.reset();
    }
    if (!m_worker) {
      m_usb.reset();
      return E_FAIL;
    }
  }
  // Outside the lock: the client may close or destroy the device from its
  // callback.
  NotifyClient(NotifyDeviceOpened);
  return S_OK;
}

void COrvaneUSB::SetSuspended(int32_t flag) { m_suspended.store(flag); }

HRESULT COrvaneUSB::Notify(int32_t code, uintptr_t context) {
  NotifyFunction function;
  {
    std::lock_guard lock(m_notifyLock);
    // The callback is copied and then called outside the lock, so a callback that calls
    // SetNotification does not deadlock on the non-recursive mutex.
    function = m_notifyFunction;
  }
  if (function) function(code, context);
  return S_OK;
}

void COrvaneUSB::NotifyClient(int32_t code) {
  NotifyFunction function;
  uintptr_t context;
  {
    std::lock_guard lock(m_notifyLock);
    function = m_notifyFunction;
    context = m_notifyContext;
  }
  if (function) function(code, context);
}

bool COrvaneUSB::IsOpen() const {
  std::lock_guard lock(m_deviceLock);
  return m_usb != nullptr;
}

std::unique_ptr<IUSBDeviceNotification> COrvaneUSB::RegisterDeviceNotification(
    std::function<void()> onChange) {
  std::lock_guard lock(m_deviceLock);
  // Passes the open device, or null when none is open; the kit decides what kind of watch a null
  // device gets.
  return m_kit.RegisterDeviceNotification(m_usb.get(), std::move(onChange));
}

std::string COrvaneUSB::OpenErrorText() const {
  std::lock_guard lock(m_deviceLock);
  return m_openError;
}

void COrvaneUSB::CloseDevice() {
  std::lock_guard lock(m_deviceLock);
  CloseLocked();
}

void COrvaneUSB::CloseLocked() {
  // The worker goes first: destroying it stops its thread, which still uses *m_usb.
  m_worker.reset();
  m_usb.reset();
}

void COrvaneUSB::SetNotification(NotifyFunction function, uintptr_t context) {
  std::lock_guard lock(m_notifyLock);
  m_notifyFunction = function;
  m_notifyContext = context;
}

void COrvaneUSB::StartMonitor() {
  // Checked before the lock: the client's callback may come back here while
  // the monitor opens the device.
  if (m_monitorStarted.exchange(true)) return;
  std::lock_guard lock(m_monitorLock);
  // A stop that came first wins, so no monitor is created after StopMonitor.
  if (m_monitorStopped) return;
  m_monitor = std::make_unique<CMonitorUSBDeviceHiddenWindow>(*this);
  m_monitor->Start();
}

void COrvaneUSB::StopMonitor() {
  std::unique_ptr<CMonitorUSBDeviceHiddenWindow> monitor;
  {
    std::lock_guard lock(m_monitorLock);
    m_monitorStopped = true;
    // The monitor is moved out under the lock and destroyed when this scope ends, after the lock
    // has been released.
    monitor = std::move(m_monitor);
  }
}

void COrvaneUSB::QueueTransaction(std::unique_ptr<USBPacket> packet) {
  std::lock_guard lock(m_queues.lock);
  m_queues.pending.push_back(std::move(packet));
}

// queue is a pointer to member that picks one of the queues, for example &PacketQueues::rx;
// records come out in the order they were appended.
std::unique_ptr<USBPacket> COrvaneUSB::TakeOldest(PacketQueue PacketQueues::*queue) {
  std::lock_guard lock(m_queues.lock);
  PacketQueue& q = m_queues.*queue;
  if (q.empty()) return nullptr;
  std::unique_ptr<USBPacket> packet = std::move(q.front());
  q.pop_front();
  return packet;
}

}  // namespace yoxtel
