#include "netsetup/device_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      // 2^32 + 10 must not wrap round to 10.
      {"\x02QEX4294967306.0.0.1:00-0A-35-00-00-01", false},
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

}  // namespace
}  // namespace wistra
