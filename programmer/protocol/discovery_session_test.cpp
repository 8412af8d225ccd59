// Discovery end to end: the scan cycle on the event loop against simulated
// devices, on loopback with an injected interface list, and inside network
// namespaces that the test makes (never on the machine's own interfaces).

#include "programmer/protocol/discovery_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ipv4.h"
#include "platform/local_interfaces.h"
#include "platform/test_interfaces.h"
#include "platform/test_event_loop.h"
#include "tools/devsim/device_simulator.h"
#include "tools/devsim/network_namespace.h"
#include "tools/devsim/simulator_process.h"

namespace {

// The device list as the dialog fills it: a Qex or Harva row asks its device
// for the attached units.
class RecordingList : public IDeviceList {
 public:
  // Bind must come before any Qex or Harva reply, since AddDeviceRow then dereferences scan_ to
  // request that device's attached units.
  void Bind(DiscoveryScan* scan) { scan_ = scan; }

  void DeleteAllRows() override {
    rows.clear();
    topLevel.clear();
    ++clears;
  }
  void AddDeviceRow(DeviceFamily family, const std::string& address,
                    const std::optional<std::string>& version) override {
    rows.push_back(std::to_string(static_cast<int>(family)) + " " + address +
                   (version ? " " + *version : ""));
    topLevel.push_back(address);
    // topLevel already holds the address when the request goes out, so HasTopLevelRow finds the
    // parent when the unit list comes back.
    if (family == DeviceFamily::Qex || family == DeviceFamily::Harva) {
      scan_->SendAttachedUnitScanRequest(address);
    }
  }
  bool HasTopLevelRow(const std::string& address) override {
    return std::find(topLevel.begin(), topLevel.end(), address) != topLevel.end();
  }
  void AddAttachedUnitRow(const std::string& parent, uint32_t unitId,
                          const std::string& version) override {
    // Unlike the scan test's fake, no "v" is added, so expectations show the version text exactly
    // as the scan passes it.
    rows.push_back("  " + parent + " ID=" + std::to_string(unitId) + " " + version);
  }
  void UpdateButtonState() override {}

  // Replies from several devices can arrive in any order, so tests compare a sorted copy; the
  // leading two spaces sort unit rows before top-level rows.
  std::vector<std::string> Sorted() const {
    std::vector<std::string> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  std::vector<std::string> rows;
  std::vector<std::string> topLevel;
  int clears = 0;

 private:
  DiscoveryScan* scan_ = nullptr;
};

devsim::SimulatedDevice Device(devsim::DeviceKind kind, uint32_t address, const char* tail = "",
                               std::vector<devsim::AttachedUnit> units = {}) {
  devsim::SimulatedDevice device;
  device.kind = kind;
  device.address = address;
  device.tail = tail;
  device.units = std::move(units);
  return device;
}

TEST(DiscoveryOnLoopback, FindsDevicesOfEachKindAndTheUnitsBehindThem) {
  TestApplication();
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255), Ipv4(127, 0, 0, 2), Ipv4(127, 0, 0, 4)};
  // Port 0 lets the simulator pick a free port, which the session then receives through
  // discoveryPort().
  config.discoveryPort = 0;
  config.devices = {Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 2), "", {{1, "v2.10"}, {2, "x"}}),
                    Device(devsim::DeviceKind::Mirel, Ipv4(127, 0, 0, 3), ":build  42"),
                    Device(devsim::DeviceKind::Harva, Ipv4(127, 0, 0, 4), "", {{7, "KV-13 1.05"}})};
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  RecordingList list;
  // The interface list is injected, not read from the machine, so the sweep stays on loopback.
  DiscoverySession session(list, LoopbackAsASubnet, simulator.discoveryPort());
  list.Bind(&session.scan());
  session.scan().StartScan();

  // Per these expectations, unit 1's "v2.10" shows as "2.10", "KV-13 1.05" as "1.05", unit 2 gets
  // no row, and the Mirel tail ":build  42" becomes "build_42".
  const std::vector<std::string> expected = {"  127.0.0.2 ID=1 2.10", "  127.0.0.4 ID=7 1.05",
                                             "1 127.0.0.2", "2 127.0.0.3 build_42", "4 127.0.0.4"};
  // Five rows are awaited for up to 5000 ms; the device replies then have stopped timer 0.
  EXPECT_TRUE(RunEventsUntil([&] { return list.rows.size() >= expected.size(); }, 5000));
  EXPECT_EQ(list.Sorted(), expected);
  EXPECT_FALSE(session.rescanning());
}

TEST(DiscoveryOnLoopback, SweepsAgainEveryFiveSecondsWhileNoDeviceAnswers) {
  TestApplication();
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255)};
  config.discoveryPort = 0;
  config.devices = {Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 2))};
  // With no device answering, timer 0 keeps firing. A second request at the simulator needs one
  // tick after 5000 ms, so the wait allows 7000 ms.
  config.devices[0].answersScan = false;
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  RecordingList list;
  DiscoverySession session(list, LoopbackAsASubnet, simulator.discoveryPort());
  list.Bind(&session.scan());
  session.scan().StartScan();
  EXPECT_TRUE(RunEventsUntil([&] { return simulator.requests().size() >= 2; }, 7000));
  // Two clears: the initial StartScan and the one tick.
  EXPECT_EQ(list.clears, 2);
  EXPECT_TRUE(session.rescanning());
}

class DiscoveryInNamespaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both namespaces are joined by a veth pair; without root or iproute2 the whole fixture is
    // skipped rather than failed.
    if (!scanner_.Create("vlmdisc", "scan") || !devices_.Create("vlmdisc", "dev") ||
        !devsim::JoinByVeth(scanner_, devices_)) {
      GTEST_SKIP() << "network namespaces need root and iproute2";
    }
    ASSERT_TRUE(scanner_.Ip({"addr", "add", "10.77.1.1/16", "dev", "veth0"}));
    ASSERT_TRUE(devices_.Ip({"addr", "add", "10.77.2.10/16", "dev", "veth1"}));
    ASSERT_TRUE(devices_.Ip({"addr", "add", "10.77.2.11/16", "dev", "veth1"}));
    // An interface that is down: the sweep must leave it alone.
    ASSERT_TRUE(scanner_.Ip({"link", "add", "down0", "type", "veth", "peer", "name", "down1"}));
    // down0 gets an address but is never brought up, so it is listed as down.
    ASSERT_TRUE(scanner_.Ip({"addr", "add", "10.88.0.1/24", "dev", "down0"}));
  }

  devsim::NetworkNamespace scanner_;
  devsim::NetworkNamespace devices_;
};

TEST_F(DiscoveryInNamespaces, InterfaceListShowsMasksAndFlags) {
  devsim::NamespaceEntry inside(scanner_);
  ASSERT_TRUE(inside.entered());
  std::vector<LocalInterface> list = ListLocalInterfaces();
  std::vector<std::string> seen;
  for (const LocalInterface& itf : list) {
    seen.push_back(itf.name + " " + FormatIpv4(itf.address) + "/" + FormatIpv4(itf.netmask) +
                   (itf.up ? " up" : " down") + (itf.loopback ? " loopback" : ""));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"down0 10.88.0.1/255.255.255.0 down",
                                            "lo 127.0.0.1/255.0.0.0 up loopback",
                                            "veth0 10.77.1.1/255.255.0.0 up"}));
}

TEST_F(DiscoveryInNamespaces, FindsTwoDevicesOfDifferentKinds) {
  devsim::SimulatorProcess devices;
  ASSERT_TRUE(devices.Start(DEVSIM_BINARY,
                            {"--device", "qex,10.77.2.10,00-0A-35-00-00-01", "--unit",
                             "10.77.2.10,3,KV-13 1.05", "--device",
                             "mirel,10.77.2.11,00-0A-35-00-00-02,:v1.20"},
                            devices_.name()));

  TestApplication();
  devsim::NamespaceEntry inside(scanner_);
  ASSERT_TRUE(inside.entered());
  RecordingList list;
  // Here the real interface list and the default port are used, inside the scanner namespace.
  DiscoverySession session(list, ListLocalInterfaces);
  list.Bind(&session.scan());
  session.scan().StartScan();

  const std::vector<std::string> expected = {"  10.77.2.10 ID=3 1.05", "1 10.77.2.10",
                                             "2 10.77.2.11 v1.20"};
  EXPECT_TRUE(RunEventsUntil([&] { return list.rows.size() >= expected.size(); }, 5000));
  EXPECT_EQ(list.Sorted(), expected);
  EXPECT_FALSE(session.rescanning());
}

}  // namespace
