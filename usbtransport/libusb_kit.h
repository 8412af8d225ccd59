#pragma once
// The USB kit over libusb: it finds our device by its vendor and product ids,
// claims the interfaces that carry its endpoints, runs the pipe transfers
// with libusb's asynchronous calls and watches for arrival and removal, by
// libusb's hotplug events where it offers them and otherwise by scanning the
// bus on every worker pass. One libusb context, with the thread that handles
// its events, lives while anything opened or registered through the kit
// does; the kit itself holds no thread.

#include <memory>
#include <mutex>

#include "usbtransport/usb_transfers.h"

namespace yoxtel {

class LibusbContext;

class LibusbKit final : public IUSBKit {
 public:
  enum class Watch { Automatic, Polling };

  explicit LibusbKit(Watch watch = Watch::Automatic) : m_watch(watch) {}

  std::unique_ptr<IUSBTransfers> OpenDevice(USBOpenError* error) override;
  std::unique_ptr<IUSBDeviceNotification> RegisterDeviceNotification(
      IUSBTransfers* device, std::function<void()> onChange) override;

  // Whether a libusb context is alive, and whether it watches by scanning.
  bool HasContext() const;
  bool Polls() const;

 private:
  std::shared_ptr<LibusbContext> AcquireContext();

  const Watch m_watch;
  mutable std::mutex m_lock;
  std::weak_ptr<LibusbContext> m_context;
};

}  // namespace yoxtel
