#pragma once
// The decisions of the libusb binding, kept apart from the calls so that they
// can be checked without a device: which device is ours, which endpoint
// carries which pipe, what timeouts and lengths reach the stack, and how its
// outcomes become the results of IUSBTransfers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "usbtransport/usb_transfers.h"

namespace yoxtel {

// The maker's USB vendor id, as the build was given it (the cache setting
// YOXTEL_USB_VENDOR_ID). 0, the default, stands for "not known": then no
// device is ours and the library opens none.
extern const uint16_t kVendorId;
inline constexpr uint16_t kProductId = 0xA000;

// Whether a device with these ids is one the library opens.
bool IsOurDevice(uint16_t vendorId, uint16_t productId);

// bmRequestType of the head request: host to device, vendor, device.
inline constexpr uint8_t kVendorOutRequestType = 0x40;

// The stack waits for ever on a timeout of 0, which none of our callers
// means; the shortest wait it knows is 1 ms.
unsigned int StackTimeout(uint32_t timeoutMs);

// The stack counts transfer lengths in an int.
std::optional<int> StackLength(size_t size);

// The stack counts the data of a control transfer in a u16 (wLength).
std::optional<uint16_t> ControlLength(size_t size);

// A synchronous control transfer succeeded only when it moved every byte.
bool ControlOutSucceeded(int stackResult, size_t length);

// What FinishTransfer returns for a transfer that ended with this status
// (libusb_transfer_status) after moving actualLength bytes: the bytes when
// it completed, -1 when it failed, was cancelled or lost its device.
int32_t TransferResult(int status, int actualLength);

// Whether a transfer status, or an error code of a call, says that the
// device has gone.
bool StatusMeansGone(int status);
bool ErrorMeansGone(int error);

// One endpoint of the claimed configuration, as its descriptor gives it.
struct EndpointInfo {
  uint8_t interfaceNumber = 0;
  uint8_t address = 0;
  uint8_t attributes = 0;  // bmAttributes: the low two bits are the type
};

struct PipeBinding {
  bool present = false;
  uint8_t interfaceNumber = 0;
  uint8_t transferType = 0;  // libusb_transfer_type
};

inline constexpr std::array<USBPipe, 3> kPipes = {USBPipe::BulkOut, USBPipe::BulkIn,
                                                  USBPipe::InterruptIn};
size_t PipeIndex(USBPipe pipe);
bool IsInPipe(USBPipe pipe);

// Our pipes by endpoint address, first endpoint of each address winning; an
// endpoint of the control or isochronous type cannot carry one.
std::array<PipeBinding, kPipes.size()> BindPipes(std::span<const EndpointInfo> endpoints);

// A device on the bus, while it stays plugged in: the address changes on
// every new enumeration.
uint16_t DeviceKey(uint8_t bus, uint8_t address);
// The device node the stack opens.
std::string DevicePath(uint8_t bus, uint8_t address);

struct DeviceChanges {
  std::vector<uint16_t> arrived;
  std::vector<uint16_t> removed;
};
// What changed between two scans of the bus (keys in any order).
DeviceChanges CompareScans(std::span<const uint16_t> before, std::span<const uint16_t> now);

}  // namespace yoxtel
