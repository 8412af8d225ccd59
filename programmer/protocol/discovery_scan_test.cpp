#include "programmer/protocol/discovery_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/ipv4.h"

namespace {

using namespace std::string_literals;

struct FakeSocket : IScanSocket {
  bool IsOpen() const override { return open; }
  // Each attempt is counted, and the socket stays open only while canOpen is set, so a test can
  // simulate a socket that cannot be made.
  bool Open() override {
    ++opens;
    open = canOpen;
    return open;
  }
  // Sends are recorded even on a closed socket, so a test sees what the scan tried; the return
  // value still reports failure then.
  bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data) override {
    sent.push_back({address, port, std::string(data.begin(), data.end())});
    return open;
  }
  struct Sent {
    uint32_t address;
    uint16_t port;
    std::string data;
  };
  bool open = false;
  bool canOpen = true;
  int opens = 0;
  std::vector<Sent> sent;
};

struct FakeTimer : IScanTimer {
  void Start(int32_t ms) override { period = ms; running = true; }
  void Stop() override { running = false; }
  int32_t period = 0;
  bool running = false;
};

// Records the rows in the order the dialog would build them.
struct FakeList : IDeviceList {
  void DeleteAllRows() override {
    rows.clear();
    topLevel.clear();
    ++clears;
  }
  void AddDeviceRow(DeviceFamily family, const std::string& address,
                    const std::optional<std::string>& version) override {
    std::string row = std::to_string(static_cast<int>(family)) + " " + address;
    if (version) row += " " + *version;
    rows.push_back(row);
    // Only top-level addresses go into topLevel, so HasTopLevelRow never matches an attached-unit
    // row.
    topLevel.push_back(address);
  }
  bool HasTopLevelRow(const std::string& address) override {
    return std::find(topLevel.begin(), topLevel.end(), address) != topLevel.end();
  }
  void AddAttachedUnitRow(const std::string& parent, uint32_t unitId,
                          const std::string& version) override {
    rows.push_back("  " + parent + " ID=" + std::to_string(unitId) + " v" + version);
  }
  void UpdateButtonState() override { ++buttonUpdates; }

  std::vector<std::string> rows;
  std::vector<std::string> topLevel;
  int clears = 0;
  int buttonUpdates = 0;
};

// ParseIpv4 is dereferenced unchecked, so only well-formed address literals may be passed here.
LocalInterface Interface(const char* address, const char* mask, bool up, bool loopback) {
  LocalInterface itf;
  itf.address = *ParseIpv4(address);
  itf.netmask = *ParseIpv4(mask);
  itf.up = up;
  itf.loopback = loopback;
  return itf;
}

class DiscoveryScanTest : public ::testing::Test {
 protected:
  // The lister returns a copy of interfaces_ at each call, so a test may change the member before
  // StartScan and the sweep sees the change.
  DiscoveryScanTest()
      : scan_(socket_, timer_, list_, [this] { return interfaces_; }) {}

  // The sender address reaches OnDiscoveryReply, which only compares it with the reported address
  // to decide whether to log; the port is fixed.
  void Reply(const std::string& text, const char* from) {
    scan_.OnDiscoveryReply({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                           DatagramPeer{*ParseIpv4(from), 9010});
  }

  std::vector<LocalInterface> interfaces_ = {
      Interface("127.0.0.1", "255.0.0.0", true, true),
      Interface("10.1.2.3", "255.255.0.0", true, false),
      Interface("192.168.9.1", "255.255.255.0", false, false),
  };
  FakeSocket socket_;
  FakeTimer timer_;
  FakeList list_;
  // Declared last, so socket_, timer_ and list_ already exist when its constructor binds
  // references to them.
  DiscoveryScan scan_;
};

TEST_F(DiscoveryScanTest, StartScanClearsRestartsTheTimerAndSweeps) {
  list_.AddDeviceRow(DeviceFamily::Qex, "10.1.0.9", std::nullopt);
  scan_.StartScan();
  EXPECT_EQ(socket_.opens, 1);
  EXPECT_TRUE(list_.rows.empty());
  EXPECT_TRUE(timer_.running);
  EXPECT_EQ(timer_.period, 5000);
  ASSERT_EQ(socket_.sent.size(), 256u);
  for (uint32_t c = 0; c < 256; ++c) {
    EXPECT_EQ(socket_.sent[c].address, Ipv4(10, 1, c, 255));
    EXPECT_EQ(socket_.sent[c].port, 9010);
    EXPECT_EQ(socket_.sent[c].data, "Scan");
  }

  // The next tick sweeps again on the same socket.
  scan_.StartScan();
  // The second scan finds the socket already open and does not reopen it, and adds another 256
  // sends, 512 in all.
  EXPECT_EQ(socket_.opens, 1);
  EXPECT_EQ(socket_.sent.size(), 512u);
  EXPECT_EQ(list_.clears, 2);
}

// When the socket cannot be opened, the list is still cleared and the timer still started, so the
// next tick can retry; nothing is sent.
TEST_F(DiscoveryScanTest, WithoutASocketTheListIsClearedAndTheTimerStillRuns) {
  socket_.canOpen = false;
  list_.AddDeviceRow(DeviceFamily::Qex, "10.1.0.9", std::nullopt);
  scan_.StartScan();
  EXPECT_TRUE(list_.rows.empty());
  EXPECT_TRUE(timer_.running);
  EXPECT_TRUE(socket_.sent.empty());
}

TEST_F(DiscoveryScanTest, DeviceRepliesStopTheTimerAndAttachedUnitsFollowTheirDevice) {
  scan_.StartScan();
  Reply("\x02XEQ10.1.0.7:00-0A-35-00-00-01:1 'v2.10'", "10.1.0.7");  // no row yet: dropped
  EXPECT_TRUE(timer_.running);
  EXPECT_EQ(list_.buttonUpdates, 0);

  Reply("\x02QEX10.1.0.7:00-0A-35-00-00-01", "10.1.0.7");
  EXPECT_FALSE(timer_.running);
  // Of the three units in this list, the expected rows keep only unit 1.
  Reply("\x02XEQ10.1.0.7:00-0A-35-00-00-01:1 'v2.10':2 'x':3 'v3.3'", "10.1.0.7");
  Reply("\x02HARVA8x810.1.0.8:00-0A-35-00-00-02", "10.1.0.8");
  // The s literal keeps the trailing NUL inside the datagram.
  Reply("\x02MIREL10.1.0.9:00-0A-35-00-00-03:v1.20\0"s, "10.1.0.9");
  Reply("\x02MIREL10.1.0.10:00-0A-35-00-00-04:build  42\0"s, "10.1.0.10");
  // A truncated reply does not parse and adds neither a row nor a button update.
  Reply("\x02QE", "10.1.0.11");
  Reply("\x02QEX10.1.0.7:00-0A-35-00-00-01", "10.1.0.7");  // a second answer is a second row

  const std::vector<std::string> expected = {
      "1 10.1.0.7", "  10.1.0.7 ID=1 v2.10", "4 10.1.0.8", "2 10.1.0.9 v1.20",
      "2 10.1.0.10 build_42", "1 10.1.0.7"};
  EXPECT_EQ(list_.rows, expected);
  // Six replies parsed after the device row existed, and each ended in UpdateButtonState; the
  // truncated one did not.
  EXPECT_EQ(list_.buttonUpdates, 6);
}

// The attached-unit branch never calls timer_.Stop, so a unit list alone leaves the rescan
// running.
TEST_F(DiscoveryScanTest, AttachedUnitListAloneDoesNotStopTheTimer) {
  list_.AddDeviceRow(DeviceFamily::Qex, "10.1.0.7", std::nullopt);
  timer_.running = true;
  Reply("\x02XEQ10.1.0.7:00-0A-35-00-00-01:4 'v1.1'", "10.1.0.7");
  EXPECT_TRUE(timer_.running);
  EXPECT_EQ(list_.rows.back(), "  10.1.0.7 ID=4 v1.1");
}

TEST_F(DiscoveryScanTest, AReplyFromAnotherAddressIsListedAndLogged) {
  std::vector<std::string> lines;
  // The previous sink is put back afterwards, so logging in later tests is unaffected.
  DiagnosticSink old = SetDiagnosticSink([&](std::string_view line) { lines.emplace_back(line); });
  Reply("\x02QEX10.1.0.7:00-0A-35-00-00-01", "10.1.0.200");
  Reply("\x02QEX10.1.0.8:00-0A-35-00-00-01", "10.1.0.8");
  SetDiagnosticSink(old);
  EXPECT_EQ(list_.rows, (std::vector<std::string>{"1 10.1.0.7", "1 10.1.0.8"}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("10.1.0.200"), std::string::npos);
  EXPECT_NE(lines[0].find("10.1.0.7"), std::string::npos);
}

TEST_F(DiscoveryScanTest, AttachedUnitScanRequestGoesOnlyToAnAddress) {
  EXPECT_TRUE(scan_.SendAttachedUnitScanRequest("10.1.0.7"));
  // The address parses before the socket is made, so the two rejected texts below never open or
  // send.
  EXPECT_EQ(socket_.opens, 1);  // made on first use
  // Address texts built from replies that did not parse must not reach the
  // socket layer, which could read them as a broadcast or a host name.
  EXPECT_FALSE(scan_.SendAttachedUnitScanRequest("2147483647.1.2.3"));
  EXPECT_FALSE(scan_.SendAttachedUnitScanRequest("-1.0.0.0"));
  ASSERT_EQ(socket_.sent.size(), 1u);
  EXPECT_EQ(socket_.sent[0].address, Ipv4(10, 1, 0, 7));
  EXPECT_EQ(socket_.sent[0].port, 9010);
  EXPECT_EQ(socket_.sent[0].data, "nacS");
}

}  // namespace
