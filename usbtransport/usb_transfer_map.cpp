/*
 * Turns the libusb binding's choices into plain functions: whether a device is ours, how timeouts
 * and lengths are clamped before they reach the stack, how transfer statuses become results, which
 * endpoint carries each pipe, and how devices are keyed and compared between bus scans.
 */
#include "usbtransport/usb_transfer_map.h"

#include <libusb.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace yoxtel {

#ifndef YOXTEL_USB_VENDOR_ID
#error "the build passes YOXTEL_USB_VENDOR_ID (0 when it is not known)"
#endif
// Rejecting an id outside 0 to 0xFFFF at build time keeps the conversion below from silently
// truncating it.
static_assert(YOXTEL_USB_VENDOR_ID >= 0 && YOXTEL_USB_VENDOR_ID <= 0xFFFF,
              "a USB vendor id has 16 bits");
const uint16_t kVendorId = YOXTEL_USB_VENDOR_ID;

// With kVendorId at 0 this is false for every device, even one that reports vendor 0.
bool IsOurDevice(uint16_t vendorId, uint16_t productId) {
  // Without the maker's id no guess is made: a device that reports vendor 0
  // is not ours either.
  return kVendorId != 0 && vendorId == kVendorId && productId == kProductId;
}

unsigned int StackTimeout(uint32_t timeoutMs) {
  // 0 becomes 1 and 1000 stays 1000; the min caps the value where unsigned int is narrower than
  // uint32_t.
  return timeoutMs == 0 ? 1u : static_cast<unsigned int>(std::min<uint32_t>(timeoutMs, UINT_MAX));
}

std::optional<int> StackLength(size_t size) {
  // INT_MAX passes, while INT_MAX + 1 gives nullopt instead of wrapping to a negative length.
  if (size > static_cast<size_t>(INT_MAX)) return std::nullopt;
  return static_cast<int>(size);
}

std::optional<uint16_t> ControlLength(size_t size) {
  // 0xFFFF passes; 0x10000 gives nullopt instead of wrapping to 0.
  if (size > UINT16_MAX) return std::nullopt;
  return static_cast<uint16_t>(size);
}

bool ControlOutSucceeded(int stackResult, size_t length) {
  // A negative libusb error code fails, and so does a short count such as 11 of 12.
  return stackResult >= 0 && static_cast<size_t>(stackResult) == length;
}

int32_t TransferResult(int status, int actualLength) {
  // Only a completed transfer yields bytes, including a zero-length one; a cancelled transfer that
  // moved 10 bytes still gives -1.
  if (status != LIBUSB_TRANSFER_COMPLETED || actualLength < 0) return -1;
  return actualLength;
}

bool StatusMeansGone(int status) { return status == LIBUSB_TRANSFER_NO_DEVICE; }

bool ErrorMeansGone(int error) { return error == LIBUSB_ERROR_NO_DEVICE; }

// The slots follow the order of kPipes, which is the order that BindPipes uses to index its
// result.
size_t PipeIndex(USBPipe pipe) {
  switch (pipe) {
    case USBPipe::BulkOut:
      return 0;
    case USBPipe::BulkIn:
      return 1;
    case USBPipe::InterruptIn:
      return 2;
  }
  return 0;
}

bool IsInPipe(USBPipe pipe) {
  return (static_cast<uint8_t>(pipe) & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
}

// Only the first endpoint at a pipe's exact address is looked at: if its type, taken from the low
// two bits, is control or isochronous, the pipe stays absent even when a later endpoint at that
// address would fit.
std::array<PipeBinding, kPipes.size()> BindPipes(std::span<const EndpointInfo> endpoints) {
  std::array<PipeBinding, kPipes.size()> bindings{};
  for (USBPipe pipe : kPipes) {
    const auto match = std::find_if(endpoints.begin(), endpoints.end(), [&](const EndpointInfo& e) {
      return e.address == static_cast<uint8_t>(pipe);
    });
    if (match == endpoints.end()) continue;
    const uint8_t type = match->attributes & LIBUSB_TRANSFER_TYPE_MASK;
    if (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT) continue;
    bindings[PipeIndex(pipe)] = PipeBinding{true, match->interfaceNumber, type};
  }
  return bindings;
}

uint16_t DeviceKey(uint8_t bus, uint8_t address) {
  // Bus 1, address 4 gives 0x0104.
  return static_cast<uint16_t>((bus << 8) | address);
}

std::string DevicePath(uint8_t bus, uint8_t address) {
  char path[32];
  // Bus 1, address 4 gives /dev/bus/usb/001/004.
  std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", unsigned{bus}, unsigned{address});
  return path;
}

// Each key is found by a linear search, so a key that appears twice in now and not in before is
// listed twice in arrived; for example, before {0x0104, 0x0203} and now {0x0203, 0x0301} give
// arrived {0x0301} and removed {0x0104}.
DeviceChanges CompareScans(std::span<const uint16_t> before, std::span<const uint16_t> now) {
  DeviceChanges changes;
  for (uint16_t key : now) {
    if (std::find(before.begin(), before.end(), key) == before.end()) changes.arrived.push_back(key);
  }
  for (uint16_t key : before) {
    if (std::find(now.begin(), now.end(), key) == now.end()) changes.removed.push_back(key);
  }
  return changes;
}

}  // namespace yoxtel
