#pragma once
// The discovery protocol shared by Pennock and Wistra: "Scan" swept over the
// /24 broadcast addresses of every local IPv4 subnet, and one reply datagram
// per device telling its kind, address and MAC address. The programs differ
// only in which replies they read, which each names when it parses one.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_interfaces.h"

inline constexpr uint16_t DiscoveryPort = 9010;
inline constexpr std::string_view ScanRequest = "Scan";
inline constexpr std::string_view AttachedUnitScanRequest = "nacS";

// The reply's device-type tag, "QEX", "HARVA8x8", "MIREL" or "XEQ" on the
// wire. "XEQ" is the answer to AttachedUnitScanRequest (AttachedUnitListReply).
enum class DeviceTypeTag { Qex, Harva, Mirel, AttachedUnitList };
inline constexpr DeviceTypeTag kEveryDeviceTypeTag[] = {
    DeviceTypeTag::Qex, DeviceTypeTag::Harva, DeviceTypeTag::Mirel, DeviceTypeTag::AttachedUnitList};

struct AttachedUnit {
  uint32_t unitId = 0;
  std::string version;  // digits, a dot and digits ("1.05")
};

// One reply as read. Fields that did not parse stay 0.
struct DiscoveryReply {
  DeviceTypeTag tag = DeviceTypeTag::Qex;
  int32_t address[4] = {};
  uint8_t mac[6] = {};
  // KV-41 only: the loaded firmware version from the reply's tail.
  std::optional<std::string> version;
  // AttachedUnitList only: the entries up to the first that has no version.
  std::vector<AttachedUnit> units;

  // "%d.%d.%d.%d" of the address: the text rows are found by.
  std::string AddressText() const;
};

// Reads one datagram, never past its last byte. Nothing for an empty
// datagram, one that does not begin with 0x02, and one whose tag is not
// whole, unknown or not among `accepted`.
std::optional<DiscoveryReply> ParseDiscoveryReply(
    std::span<const uint8_t> datagram, std::span<const DeviceTypeTag> accepted = kEveryDeviceTypeTag);

// The sweep's destinations for an interface (host order): the interface's own
// first octet, the second and third octets its own where the mask's octet is
// 255 and 0 to 255 where it is not, fourth octet 255; first octet outermost,
// each ascending. A mask wider than /8 would mean millions of datagrams: such
// an interface gets none (false, with a diagnostic line).
bool ForEachScanTarget(const LocalInterface& itf, const std::function<void(uint32_t)>& target);

using DatagramSend = std::function<bool(uint32_t address, uint16_t port, std::span<const uint8_t>)>;
using InterfaceLister = std::function<std::vector<LocalInterface>()>;

// The sweep: "Scan" to `port` of every target of every listed interface that
// is up and not loopback. Failed sends are not reported; the caller sweeps
// again.
void SendScanRequests(const InterfaceLister& lister, const DatagramSend& send,
                      uint16_t port = DiscoveryPort);
