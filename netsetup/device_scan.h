#pragma once
// Wistra's side of the discovery protocol: the "Scan" sweep over every local
// subnet and the reading of the replies into rows of the device list. Wistra
// sweeps once per press of "&Scan", accepts only Qex processors, Harva
// devices and KV-41 units, and reads nothing after the MAC address.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_interfaces.h"

namespace wistra {

inline constexpr uint16_t DiscoveryPort = 9010;
inline constexpr std::string_view ScanRequest = "Scan";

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

// The sweep's destinations for one interface, each "x.y.z.255": the
// interface's own octets where the mask's octet is 255, every value 0 to 255
// where it is not, first octet outermost, each ascending. A subnet wider than
// /8 would take millions of datagrams: it gets none (false, with a
// diagnostic line).
bool ForEachScanTarget(const LocalInterface& itf, const std::function<void(uint32_t)>& target);

using DatagramSend =
    std::function<bool(uint32_t address, uint16_t port, std::span<const uint8_t> data)>;

// "Scan" to `port` of every destination of every interface that is up and
// not loopback. Failed sends are not reported: the user scans again.
void SendScanRequests(const std::vector<LocalInterface>& interfaces, const DatagramSend& send,
                      uint16_t port = DiscoveryPort);

}  // namespace wistra
