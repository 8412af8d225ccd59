// Scan reply datagrams as Wistra reads them into device rows.

#include <cstdint>
#include <span>

#include "netsetup/device_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto row = wistra::ParseScanReply(std::span<const uint8_t>(data, size))) {
    (void)wistra::TypeText(row->kind);
    (void)wistra::AddressText(row->address);
    (void)wistra::MacColumnText(row->mac);
  }
  return 0;
}
