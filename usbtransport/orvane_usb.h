#pragma once
// The device object behind the client's handle: the packet queues, the open
// device with its transfer worker, and the path of notifications to the
// client.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "usbtransport/transfer_worker.h"
#include "usbtransport/usb_packet.h"
#include "usbtransport/usb_result.h"
#include "usbtransport/usb_transfers.h"

namespace yoxtel {

// How the device monitor reaches the device object.
class IUSBDevice {
 public:
  // (Re)opens the device and starts the worker; S_OK or E_FAIL.
  virtual HRESULT OpenDeviceDriver() = 0;
  // 1 on system suspend, 0 after a successful reopen.
  virtual void SetSuspended(int32_t flag) = 0;
  // Hands a USBNotifyCode to the client.
  virtual HRESULT Notify(int32_t code, uintptr_t context) = 0;

 protected:
  ~IUSBDevice() = default;
};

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

  bool IsOpen() const;
  // Stops the worker and lets the device go.
  void CloseDevice();

  // nullptr: no notification reaches the client.
  void SetNotification(NotifyFunction function, uintptr_t context);

  // The first call starts the device monitor, which opens the device; later
  // calls do nothing.
  void StartMonitor();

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

  std::atomic<bool> m_monitorStarted{false};
  std::atomic<int32_t> m_suspended{0};

  std::mutex m_notifyLock;
  NotifyFunction m_notifyFunction = nullptr;
  uintptr_t m_notifyContext = 0;
};

}  // namespace yoxtel
