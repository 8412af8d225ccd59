#pragma once
// Wistra's reading of the discovery replies into rows of the device list.
// Wistra sweeps once per press of "&Scan", accepts only Qex processors, Harva
// devices and KV-41 units, and shows nothing after the MAC address.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/discovery_protocol.h"

namespace wistra {

// The row record's kind; the values are those the change procedure tests.
enum class DeviceKind : int32_t { Qex = 0, Kv41 = 1, Harva = 2 };

// One row of the device list: one reply, never merged with another.
struct DeviceRow {
  DeviceKind kind = DeviceKind::Qex;
  uint32_t address = 0;  // first octet in the top byte
  std::string mac;       // 12 upper-case hexadecimal digits
};

// Reads one datagram, never past its last byte. Nothing for an empty
// datagram, one not led by 0x02, a tag Wistra does not show ("XEQ" among
// them) or not whole, and an address with an octet outside 0 to 255. Fields
// that do not parse stay 0.
std::optional<DeviceRow> ParseScanReply(std::span<const uint8_t> datagram);

// Column texts of a row: "QEX", "KV-41" or "TZ4100K"; "a.b.c.d";
// "XX-XX-XX-XX-XX-XX".
std::string TypeText(DeviceKind kind);
std::string AddressText(uint32_t address);
std::string MacColumnText(const std::string& mac);

}  // namespace wistra
