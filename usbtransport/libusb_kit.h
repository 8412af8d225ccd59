#pragma once
// The USB kit over libusb: it finds our device by its vendor and product ids,
// claims the interfaces that carry its endpoints, runs the pipe transfers
// with libusb's asynchronous calls and watches for arrival and removal, by
// libusb's hotplug events where it offers them and otherwise by scanning the
// bus on every worker pass. One libusb context, with the thread that handles
// its events, lives while anything opened or registered through the kit
// does; the kit itself holds no thread, and must outlive what it opened and
// registered.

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

  void ReleaseContext();

  const Watch m_watch;
  // The kit counts the users of its context itself rather than keep a weak
  // reference: it holds nothing of a context that has gone.
  mutable std::mutex m_lock;
  LibusbContext* m_context = nullptr;
  size_t m_users = 0;
};

}  // namespace yoxtel
