/*
 * Turns one discovery datagram into a device list row and renders the row's columns.
 * ParseDiscoveryReply, limited to kShownTags, reads the fields. This file range-checks the four
 * octets, builds the address from them with Ipv4, and writes the six MAC bytes as upper-case hex.
 */
#include "netsetup/device_scan.h"

#include <cstdio>

#include "platform/ipv4.h"

namespace wistra {

namespace {

// Wistra never asks for the attached units, so their list is no reply of its.
constexpr DeviceTypeTag kShownTags[] = {DeviceTypeTag::Qex, DeviceTypeTag::Harva,
                                        DeviceTypeTag::Mirel};

// The Mirel tag becomes Kv41, and any tag not listed becomes Qex.
DeviceKind KindOf(DeviceTypeTag tag) {
  switch (tag) {
    case DeviceTypeTag::Harva:
      return DeviceKind::Harva;
    case DeviceTypeTag::Mirel:
      return DeviceKind::Kv41;
    default:
      return DeviceKind::Qex;
  }
}

}  // namespace

std::optional<DeviceRow> ParseScanReply(std::span<const uint8_t> datagram) {
  std::optional<DiscoveryReply> reply = ParseDiscoveryReply(datagram, kShownTags);
  if (!reply) return std::nullopt;
  // An octet outside 0 to 255 would run into its neighbours in the row's address.
  for (int32_t octet : reply->address) {
    if (octet < 0 || octet > 255) return std::nullopt;
  }
  const int32_t* a = reply->address;
  const uint8_t* m = reply->mac;
  char mac[13];
  // Twelve digits plus the NUL fill mac[13]. %02X turns "00-0a-..." input into "000A...".
  std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  return DeviceRow{KindOf(reply->tag),
                   Ipv4(static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1]),
                        static_cast<uint32_t>(a[2]), static_cast<uint32_t>(a[3])),
                   mac};
}

std::string TypeText(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Qex:
      return "QEX";
    case DeviceKind::Kv41:
      return "KV-41";
    case DeviceKind::Harva:
      return "TZ4100K";
  }
  // Reached only for a value outside the enumerators, which gives an empty text.
  return {};
}

std::string AddressText(uint32_t address) { return FormatIpv4(address); }

std::string MacColumnText(const std::string& mac) {
  std::string text;
  // "000A35010203" gives "00-0A-35-01-02-03". An odd-length text ends with a one-character group,
  // because append clamps the count.
  for (size_t i = 0; i < mac.size(); i += 2) {
    if (i > 0) text.push_back('-');
    text.append(mac, i, 2);
  }
  return text;
}

}  // namespace wistra
