#pragma once
// What the library needs from the USB stack, kept small enough that the stack
// binding and a simulated device can both stand behind it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace yoxtel {

// The device's pipes, by endpoint address.
enum class USBPipe : uint8_t {
  BulkOut = 0x01,      // bulk blocks to the device
  BulkIn = 0x82,       // bulk blocks from the device
  InterruptIn = 0x86,  // packet heads from the device
};

// Transfers on one opened device. Each pipe carries at most one asynchronous
// transfer at a time: it is begun, waited for (or only tested, with a wait of
// 0), then finished, or aborted and finished. Its buffer must stay valid until
// it is finished. One thread drives the asynchronous transfers; ControlOut may
// come from another.
class IUSBTransfers {
 public:
  virtual ~IUSBTransfers() = default;

  virtual bool HasPipe(USBPipe pipe) const = 0;

  // Vendor request, host to device, recipient device, on the control
  // endpoint; true when every byte went out within timeoutMs.
  virtual bool ControlOut(uint8_t request, uint16_t value, uint16_t index,
                          std::span<const uint8_t> data, uint32_t timeoutMs) = 0;

  virtual bool BeginRead(USBPipe pipe, std::span<uint8_t> buffer) = 0;
  virtual bool BeginWrite(USBPipe pipe, std::span<const uint8_t> data) = 0;

  // True once the outstanding transfer has ended (done, failed or aborted);
  // waits at most waitMs for that.
  virtual bool WaitTransfer(USBPipe pipe, uint32_t waitMs) = 0;

  // Takes the ended transfer off the pipe: the bytes it moved, or -1 when it
  // failed or was aborted.
  virtual int32_t FinishTransfer(USBPipe pipe) = 0;

  // Cancels the pipe's outstanding transfer, if any, and returns once it has
  // ended, so that FinishTransfer can follow at once.
  virtual void AbortPipe(USBPipe pipe) = 0;
};

// Why a device of ours that is present could not be opened: where the stack
// reaches it and the stack's error code.
struct USBOpenError {
  std::string path;
  uint32_t code = 0;
};

// A watch on device arrival or removal. Dropping it ends the watch: once the
// destructor has returned, its callback is not running and is not called
// again.
class IUSBDeviceNotification {
 public:
  virtual ~IUSBDeviceNotification() = default;
};

// Finds and opens the device with its pipes, and tells when it comes and goes.
class IUSBKit {
 public:
  virtual ~IUSBKit() = default;

  // nullptr when no device of ours is present or it cannot be opened; in the
  // second case *error (when given) says why.
  virtual std::unique_ptr<IUSBTransfers> OpenDevice(USBOpenError* error) = 0;

  // With a device this kit opened: onChange runs once that device has gone
  // (at once when it is gone already). Without one: onChange runs when a
  // device of ours arrives. It runs at most once, possibly on a thread of the
  // kit, and must neither block nor drop the watch. nullptr when the stack
  // cannot watch.
  virtual std::unique_ptr<IUSBDeviceNotification> RegisterDeviceNotification(
      IUSBTransfers* device, std::function<void()> onChange) = 0;
};

// Millisecond ticks that wrap at 2^32, and the worker's sleep.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

IClock& SystemClock();

// The kit and clock that device objects made from now on use; nullptr
// restores the library's own.
void SetUSBEnvironment(IUSBKit* kit, IClock* clock);
IUSBKit& CurrentUSBKit();
IClock& CurrentClock();

}  // namespace yoxtel
