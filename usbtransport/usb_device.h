#pragma once
// How the device monitor reaches the device object.

#include <cstdint>
#include <functional>
#include <memory>

#include "usbtransport/usb_result.h"
#include "usbtransport/usb_transfers.h"

namespace yoxtel {

class IUSBDevice {
 public:
  // (Re)opens the device and starts the worker; S_OK or E_FAIL.
  virtual HRESULT OpenDeviceDriver() = 0;
  // 1 on system suspend, 0 after a successful reopen.
  virtual void SetSuspended(int32_t flag) = 0;
  // Hands a USBNotifyCode to the client.
  virtual HRESULT Notify(int32_t code, uintptr_t context) = 0;
  virtual bool IsOpen() const = 0;
  // Watches for the removal of the open device, or for the arrival of one
  // when none is open (IUSBKit::RegisterDeviceNotification).
  virtual std::unique_ptr<IUSBDeviceNotification> RegisterDeviceNotification(
      std::function<void()> onChange) = 0;

 protected:
  ~IUSBDevice() = default;
};

}  // namespace yoxtel
