#pragma once
// The device object behind the client's handle: the packet queues, the open
// device with its transfer worker, the device monitor and the path of
// notifications to the client.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "usbtransport/device_monitor.h"
#include "usbtransport/transfer_worker.h"
#include "usbtransport/usb_device.h"
#include "usbtransport/usb_packet.h"
#include "usbtransport/usb_result.h"
#include "usbtransport/usb_transfers.h"

namespace yoxtel {

class COrvaneUSB final : public IUSBDevice {
 public:
  using NotifyFunction = void (*)(int32_t code, uintptr_t context);

  COrvaneUSB(IUSBKit& kit, IClock& clock);
  ~COrvaneUSB();

  COrvaneUSB(const COrvaneUSB&) = delete;
  COrvaneUSB& operator=(const COrvaneUSB&) = delete;

  HRESULT OpenDeviceDriver() override;
  void SetSuspended(int32_t flag) override;
  HRESULT Notify(int32_t code, uintptr_t context) override;
  bool IsOpen() const override;
  std::unique_ptr<IUSBDeviceNotification> RegisterDeviceNotification(
      std::function<void()> onChange) override;

  // Stops the worker and lets the device go.
  void CloseDevice();

  // nullptr: no notification reaches the client.
  void SetNotification(NotifyFunction function, uintptr_t context);

  // The first call starts the device monitor, which opens the device; later
  // calls do nothing.
  void StartMonitor();
  // Ends the monitor for good: the object is on its way out.
  void StopMonitor();

  // Why the last opening of a present device failed; empty when none did.
  std::string OpenErrorText() const;

  // Appends a client transaction to the pending queue.
  void QueueTransaction(std::unique_ptr<USBPacket> packet);

  // Takes the oldest record of one of the queues, or nullptr when it is empty.
  std::unique_ptr<USBPacket> TakeOldest(PacketQueue PacketQueues::*queue);

 private:
  void CloseLocked();
  void NotifyClient(int32_t code);

  PacketQueues m_queues;

  IUSBKit& m_kit;
  IClock& m_clock;

  // Open device and its worker; the worker stops before the device goes.
  mutable std::mutex m_deviceLock;
  std::unique_ptr<IUSBTransfers> m_usb;
  std::unique_ptr<TransferWorker> m_worker;
  std::string m_openError;

  std::atomic<bool> m_monitorStarted{false};
  std::mutex m_monitorLock;
  bool m_monitorStopped = false;
  std::unique_ptr<CMonitorUSBDeviceHiddenWindow> m_monitor;
  std::atomic<int32_t> m_suspended{0};

  std::mutex m_notifyLock;
  NotifyFunction m_notifyFunction = nullptr;
  uintptr_t m_notifyContext = 0;
};

}  // namespace yoxtel
