/*
 * Checks the discovery sweep and reply parser against hand-built interfaces and datagrams.
 * Interface builds a LocalInterface from dotted text. Targets collects what ForEachScanTarget
 * hands its callback, so the sweep tests compare plain vectors of host-order addresses built with
 * Ipv4. The send test records each datagram as "address:port text" through a DatagramSend lambda
 * in place of a socket. The parser tests run table cases and compare tag, address text, version
 * and units for each accepted datagram.
 */
#include "platform/discovery_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/ipv4.h"

namespace {

// Views the string's bytes with no terminator, so the parser sees exactly text.size() bytes. When
// built from a const char* the temporary string lives to the end of the full expression, which
// covers the parse call.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The parsed texts are dereferenced unchecked, so every address and mask passed here must be valid
// dotted text.
LocalInterface Interface(const char* address, const char* mask, bool up = true, bool loopback = false) {
  LocalInterface itf;
  itf.name = "eth9";
  itf.address = *ParseIpv4(address);
  itf.netmask = *ParseIpv4(mask);
  itf.up = up;
  itf.loopback = loopback;
  return itf;
}

std::vector<uint32_t> Targets(const LocalInterface& itf) {
  std::vector<uint32_t> targets;
  ForEachScanTarget(itf, [&](uint32_t address) { targets.push_back(address); });
  return targets;
}

TEST(ScanSweep, CoversEveryBroadcastAddressOfTheSubnetInOrder) {
  std::vector<uint32_t> slash16 = Targets(Interface("10.1.2.3", "255.255.0.0"));
  ASSERT_EQ(slash16.size(), 256u);
  for (uint32_t c = 0; c < 256; ++c) EXPECT_EQ(slash16[c], Ipv4(10, 1, c, 255));

  struct Case {
    const char* address;
    const char* mask;
    std::vector<uint32_t> expected;
  };
  // The /32, /24 and /25 masks keep all three leading octets, so each yields only its own .255
  // address. An empty expected list stands for a full 256-address sweep.
  const Case cases[] = {
      {"192.168.7.9", "255.255.255.255", {Ipv4(192, 168, 7, 255)}},
      {"192.168.7.9", "255.255.255.0", {Ipv4(192, 168, 7, 255)}},
      {"192.168.7.9", "255.255.255.128", {Ipv4(192, 168, 7, 255)}},
      // Only a whole 255 octet is kept: /23 sweeps all 256 third octets.
      {"172.16.4.1", "255.255.254.0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + "/" + c.mask);
    std::vector<uint32_t> targets = Targets(Interface(c.address, c.mask));
    // Cases with an empty expected list check only the count, not the addresses.
    if (c.expected.empty()) {
      EXPECT_EQ(targets.size(), 256u);
    } else {
      EXPECT_EQ(targets, c.expected);
    }
  }

  // At /8 the second and third octets both range, giving 256 × 256 = 65536 targets. With the first
  // octet outermost and each octet ascending, index 256 is where the third octet wraps and the
  // second steps to 1, so it holds 10.1.0.255.
  std::vector<uint32_t> slash8 = Targets(Interface("10.9.8.7", "255.0.0.0"));
  ASSERT_EQ(slash8.size(), 65536u);
  EXPECT_EQ(slash8.front(), Ipv4(10, 0, 0, 255));
  EXPECT_EQ(slash8[256], Ipv4(10, 1, 0, 255));
  EXPECT_EQ(slash8.back(), Ipv4(10, 255, 255, 255));
}

// The /7 and /0 masks each log one line and call the callback zero times. That makes the 65536
// count come from the /8 call alone, and the two captured lines come from the two rejected masks.
TEST(ScanSweep, SkipsSubnetsWiderThanSlash8WithALogLine) {
  std::vector<std::string> lines;
  // SetDiagnosticSink returns the sink it replaces; it is kept so it can be put back once the
  // three calls are done.
  DiagnosticSink old = SetDiagnosticSink([&](std::string_view line) { lines.emplace_back(line); });
  int32_t targets = 0;
  auto count = [&](uint32_t) { ++targets; };
  EXPECT_FALSE(ForEachScanTarget(Interface("10.9.8.7", "254.0.0.0"), count));
  EXPECT_FALSE(ForEachScanTarget(Interface("10.9.8.7", "0.0.0.0"), count));
  EXPECT_TRUE(ForEachScanTarget(Interface("10.9.8.7", "255.0.0.0"), count));
  SetDiagnosticSink(old);
  EXPECT_EQ(targets, 65536);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("10.9.8.7"), std::string::npos);
  EXPECT_NE(lines[0].find("wider than /8"), std::string::npos);
}

// The loopback interface and the down interface send nothing. The datagrams follow the list order,
// and the /32 interface still gets its .255 address.
TEST(ScanSweep, SendsScanToPort9010OfUpNonLoopbackInterfacesOnly) {
  std::vector<LocalInterface> list = {
      Interface("127.0.0.1", "255.0.0.0", true, true),
      Interface("10.1.2.3", "255.255.255.0", false),
      Interface("192.168.0.5", "255.255.255.0"),
      Interface("172.20.1.1", "255.255.255.255"),
  };
  std::vector<std::string> sent;
  DatagramSend send = [&](uint32_t address, uint16_t port, std::span<const uint8_t> data) {
    sent.push_back(FormatIpv4(address) + ":" + std::to_string(port) + " " +
                   std::string(data.begin(), data.end()));
    return true;
  };
  SendScanRequests([&] { return list; }, send);
  EXPECT_EQ(sent, (std::vector<std::string>{"192.168.0.255:9010 Scan", "172.20.1.255:9010 Scan"}));

  sent.clear();
  // The explicit port 9011 must reach every datagram of a 256-target /16 sweep.
  SendScanRequests([] { return std::vector<LocalInterface>{Interface("10.1.2.3", "255.255.0.0")}; }, send, 9011);
  ASSERT_EQ(sent.size(), 256u);
  EXPECT_EQ(sent.front(), "10.1.0.255:9011 Scan");
  EXPECT_EQ(sent.back(), "10.1.255.255:9011 Scan");
}

// When accepted is false the remaining fields go unchecked. The address field is the expected
// AddressText, and each unit is an id with its expected version.
struct ReplyCase {
  const char* name;
  std::string datagram;
  bool accepted;
  DeviceTypeTag tag;
  std::string address;
  std::optional<std::string> version;
  std::vector<std::pair<uint32_t, std::string>> units;
};

TEST(DiscoveryReplyParser, ReadsEachTagFromTheBytesReceivedOnly) {
  using std::string_literals::operator""s;
  // The expected values record what the parser yields. A too-long octet reads as 2147483647, the
  // largest int32_t, and a garbled octet leaves the rest zero. Each XEQ entry keeps only the
  // digits-dot-digits part of its quoted text, and the list stops at the first entry without one,
  // including an unclosed quote.
  const ReplyCase cases[] = {
      {"qex", "\x02QEX192.168.0.20:00-0A-35-01-02-03", true, DeviceTypeTag::Qex, "192.168.0.20", {}, {}},
      {"harva", "\x02HARVA8x810.0.0.7:00-0a-35-01-02-03", true, DeviceTypeTag::Harva, "10.0.0.7", {}, {}},
      {"mirel v", "\x02MIREL10.0.0.8:00-0A-35-01-02-04:v1.20X", true, DeviceTypeTag::Mirel, "10.0.0.8", "v1.20", {}},
      {"mirel build", "\x02MIREL10.0.0.8:00-0A-35-01-02-04:build  42\r", true, DeviceTypeTag::Mirel, "10.0.0.8", "build_42", {}},
      {"mirel no tail", "\x02MIREL10.0.0.8:00-0A-35-01-02-04\0"s, true, DeviceTypeTag::Mirel, "10.0.0.8", std::nullopt, {}},
      {"mirel tail cut at NUL", "\x02MIREL10.0.0.8:00-0A-35-01-02-04:v1.2\0junk\0"s, true, DeviceTypeTag::Mirel, "10.0.0.8", "v1.2", {}},
      {"mirel tag only", "\x02MIREL", true, DeviceTypeTag::Mirel, "0.0.0.0", std::nullopt, {}},
      {"xeq", "\x02XEQ10.0.0.9:00-0A-35-01-02-05:1 'v2.10':2 'x'", true, DeviceTypeTag::AttachedUnitList, "10.0.0.9", {}, {{1, "2.10"}}},
      {"xeq units", "\x02XEQ10.0.0.9:00-0A-35-01-02-05: 3 unit 'KV-13 1.05':12'r07.3b'", true, DeviceTypeTag::AttachedUnitList, "10.0.0.9", {}, {{3, "1.05"}, {12, "07.3"}}},
      {"xeq unclosed quote", "\x02XEQ10.0.0.9:00-0A-35-01-02-05:1 'v2.10':2 'v3.1", true, DeviceTypeTag::AttachedUnitList, "10.0.0.9", {}, {{1, "2.10"}}},
      {"xeq no entries", "\x02XEQ10.0.0.9:00-0A-35-01-02-05", true, DeviceTypeTag::AttachedUnitList, "10.0.0.9", {}, {}},
      {"garbled address", "\x02QEX10.x.0.1:00", true, DeviceTypeTag::Qex, "10.0.0.0", {}, {}},
      {"huge octet", "\x02QEX99999999999.1.2.3:00-00-00-00-00-00", true, DeviceTypeTag::Qex, "2147483647.1.2.3", {}, {}},
      {"short qex tag", "\x02QE", false, {}, "", {}, {}},
      {"short harva tag", "\x02HARVA8", false, {}, "", {}, {}},
      {"no stx", "QEX10.0.0.1:00-00-00-00-00-00", false, {}, "", {}, {}},
      {"unknown tag", "\x02WISTRA10.0.0.1", false, {}, "", {}, {}},
      {"empty", "", false, {}, "", {}, {}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of exactly the datagram's bytes, so that ASan sees any read past it.
    std::vector<uint8_t> datagram(c.datagram.begin(), c.datagram.end());
    std::optional<DiscoveryReply> reply = ParseDiscoveryReply(datagram);
    // ASSERT_EQ returns from the whole test body, so a wrong acceptance ends all remaining cases,
    // not just this one.
    ASSERT_EQ(reply.has_value(), c.accepted);
    if (!reply) continue;
    EXPECT_EQ(reply->tag, c.tag);
    EXPECT_EQ(reply->AddressText(), c.address);
    EXPECT_EQ(reply->version, c.version);
    ASSERT_EQ(reply->units.size(), c.units.size());
    for (size_t i = 0; i < c.units.size(); ++i) {
      EXPECT_EQ(reply->units[i].unitId, c.units[i].first);
      EXPECT_EQ(reply->units[i].version, c.units[i].second);
    }
  }
}

// MAC fields are hex in either case and read as one or two digits, so "1" is 0x01 and "b5" is
// 0xB5. In the last case the address has only three octets, so the MAC is never read and stays all
// zero.
TEST(DiscoveryReplyParser, ReadsTheMacAddressAfterAWholeAddressOnly) {
  struct Case {
    const char* datagram;
    std::vector<uint8_t> mac;
  };
  const Case cases[] = {
      {"\x02QEX10.0.0.1:00-0A-b5-1-FE-7", {0x00, 0x0A, 0xB5, 0x01, 0xFE, 0x07}},
      // Each field is two digits at most: what runs on is not part of it.
      {"\x02QEX10.0.0.1:00-0A-b5-1-FE-7C5", {0x00, 0x0A, 0xB5, 0x01, 0xFE, 0x7C}},
      // The reading ends at the first field that does not match.
      {"\x02QEX10.0.1:00-0A-b5-1-FE-7", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.datagram);
    // Bytes drops the terminator here too, so the datagram ends at its last visible character.
    std::optional<DiscoveryReply> reply = ParseDiscoveryReply(Bytes(c.datagram));
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::vector<uint8_t>(reply->mac, reply->mac + 6), c.mac);
  }
}

}  // namespace
