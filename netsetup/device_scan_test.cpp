#include "netsetup/device_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/ipv4.h"

namespace wistra {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ScanReply, ReadsTheRowsWistraShows) {
  struct Case {
    std::string datagram;
    bool accepted;
    DeviceKind kind = DeviceKind::Qex;
    const char* address = "";
    const char* mac = "";
  };
  const Case cases[] = {
      {"\x02QEX192.168.0.10:00-0A-35-01-02-03", true, DeviceKind::Qex, "192.168.0.10",
       "000A35010203"},
      {"\x02HARVA8x810.1.2.3:00-0a-35-ff-0e-01", true, DeviceKind::Harva, "10.1.2.3",
       "000A35FF0E01"},
      // The KV-41 tail (its version and a final byte) is not read.
      {std::string("\x02MIREL172.16.0.5:00-0A-35-00-00-09:v1.20\0", 41), true, DeviceKind::Kv41,
       "172.16.0.5", "000A35000009"},
      // Fields that do not parse stay 0.
      {"\x02QEX192.168.0.10", true, DeviceKind::Qex, "192.168.0.10", "000000000000"},
      {"\x02QEX", true, DeviceKind::Qex, "0.0.0.0", "000000000000"},
      {"\x02QEX10.0.x.1:00-0A", true, DeviceKind::Qex, "10.0.0.0", "000000000000"},
      // Text ends at a NUL inside the datagram.
      {std::string("\x02QEX10.0.0.1\0:00-0A-35-00-00-01", 30), true, DeviceKind::Qex, "10.0.0.1",
       "000000000000"},
      // Never shown: the attached-unit answer, tags cut short, other bytes.
      {"\x02XEQ10.0.0.1:00-0A-35-00-00-01:3 'KV-13 1.05'", false},
      {"\x02QE", false},
      {"\x02HARVA8x", false},
      {"\x02MIRE", false},
      {"QEX10.0.0.1:00-0A-35-00-00-01", false},
      {"", false},
      // An octet that cannot be one would run into its neighbours.
      {"\x02QEX10.0.256.1:00-0A-35-00-00-01", false},
      {"\x02QEX10.-1.0.1:00-0A-35-00-00-01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.datagram);
    std::vector<uint8_t> datagram = Bytes(c.datagram);
    std::optional<DeviceRow> row = ParseScanReply(datagram);
    ASSERT_EQ(row.has_value(), c.accepted);
    if (!row) continue;
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(AddressText(row->address), c.address);
    EXPECT_EQ(row->mac, c.mac);
  }
}

TEST(ScanReply, RowTexts) {
  EXPECT_EQ(TypeText(DeviceKind::Qex), "QEX");
  EXPECT_EQ(TypeText(DeviceKind::Kv41), "KV-41");
  EXPECT_EQ(TypeText(DeviceKind::Harva), "TZ4100K");
  EXPECT_EQ(static_cast<int32_t>(DeviceKind::Kv41), 1);
  EXPECT_EQ(static_cast<int32_t>(DeviceKind::Harva), 2);
  EXPECT_EQ(MacColumnText("000A35010203"), "00-0A-35-01-02-03");
}

LocalInterface Interface(const char* address, const char* mask, bool up = true,
                         bool loopback = false) {
  LocalInterface itf;
  itf.name = "eth7";
  itf.address = *ParseIpv4(address);
  itf.netmask = *ParseIpv4(mask);
  itf.up = up;
  itf.loopback = loopback;
  return itf;
}

TEST(ScanSweep, SendsScanToEveryBroadcastAddressOfUsableInterfaces) {
  std::vector<std::string> sent;
  DatagramSend send = [&](uint32_t address, uint16_t port, std::span<const uint8_t> data) {
    sent.push_back(FormatIpv4(address) + ":" + std::to_string(port) + " " +
                   std::string(data.begin(), data.end()));
    return true;
  };
  SendScanRequests({Interface("192.168.7.9", "255.255.255.0"),
                    Interface("127.0.0.1", "255.0.0.0", true, true),
                    Interface("10.88.0.1", "255.255.255.0", false),
                    Interface("172.20.3.4", "255.255.255.255")},
                   send, 9010);
  EXPECT_EQ(sent, (std::vector<std::string>{"192.168.7.255:9010 Scan", "172.20.3.255:9010 Scan"}));

  sent.clear();
  SendScanRequests({Interface("10.1.2.3", "255.255.0.0")}, send, 9010);
  ASSERT_EQ(sent.size(), 256u);
  EXPECT_EQ(sent.front(), "10.1.0.255:9010 Scan");
  EXPECT_EQ(sent.back(), "10.1.255.255:9010 Scan");
}

TEST(ScanSweep, SubnetWiderThanSlash8IsNotSwept) {
  std::string logged;
  DiagnosticSink previous = SetDiagnosticSink([&](std::string_view line) { logged += line; });
  int targets = 0;
  EXPECT_FALSE(ForEachScanTarget(Interface("10.1.2.3", "254.0.0.0"), [&](uint32_t) { ++targets; }));
  SetDiagnosticSink(previous);
  EXPECT_EQ(targets, 0);
  EXPECT_NE(logged.find("wider than /8"), std::string::npos);

  EXPECT_TRUE(ForEachScanTarget(Interface("10.1.2.3", "255.0.0.0"), [&](uint32_t) { ++targets; }));
  EXPECT_EQ(targets, 65536);
}

}  // namespace
}  // namespace wistra
