// The device list's rows without a window: the tree list's bare core filled
// by the scan cycle from simulated devices on loopback, with the firmware
// catalogs of a scratch folder and the real version query.

#include "programmer/device_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ipv4.h"
#include "platform/tcp_socket.h"
#include "platform/test_event_loop.h"
#include "platform/test_interfaces.h"
#include "programmer/pennock_test_support.h"
#include "programmer/protocol/discovery_session.h"
#include "tools/devsim/device_simulator.h"

namespace {

class RecordingHost : public IDeviceRowsHost {
 public:
  void EnableUpdate(bool on) override { updateEnabled = on; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void SetWaitCursor(bool on) override { waitCursor += on ? 1 : -1; }

  bool updateEnabled = false;
  std::vector<std::string> messages;
  int waitCursor = 0;
};

DeviceAccess QuickAccess(uint16_t commandPort) {
  DeviceAccess access;
  access.sockets = TcpSocketFactory();
  access.commandPort = commandPort;
  access.timings.versionQueryMs = 400;
  return access;
}

std::vector<std::string> Texts(const CTreeListCore& list, const CTreeListItem* row) {
  std::vector<std::string> texts;
  for (int32_t column = 0; column < kDeviceListColumnCount; ++column) {
    const char* text = list.GetItemText(row, column);
    texts.push_back(text ? text : "");
  }
  return texts;
}

// A bare list as the dialog sets it up.
struct BareList {
  BareList() { SetUpDeviceListColumns(core, 1, 1); }
  CTreeListCore core;
};

// The rows the scan cycle builds from the simulator's devices, over the
// catalogs of `files`; the first device's service answers the version query.
class ScannedRows {
 public:
  ScannedRows(devsim::SimulatorConfig config, const std::vector<std::string>& files)
      : simulator_(std::move(config)), folder_(files) {
    started_ = simulator_.Start();
    rows_ = std::make_unique<DeviceRows>(list.core, folder_.collections(),
                                         QuickAccess(simulator_.servicePort(0)), host);
    session_ = std::make_unique<DiscoverySession>(*rows_, LoopbackAsASubnet, simulator_.discoveryPort());
    rows_->BindScan(&session_->scan());
  }

  // Sweeps and waits until the list holds `count` rows.
  bool Scan(int32_t count) {
    if (!started_) return false;
    session_->scan().StartScan();
    return RunEventsUntil([&] { return list.core.GetCount() >= count; }, 5000);
  }
  DeviceRows& rows() { return *rows_; }

  BareList list;
  RecordingHost host;

 private:
  devsim::DeviceSimulator simulator_;
  bool started_ = false;
  FirmwareFolder folder_;
  std::unique_ptr<DeviceRows> rows_;
  std::unique_ptr<DiscoverySession> session_;
};

// The devices on loopback, heard at 127.0.0.255 and at their own addresses.
devsim::SimulatorConfig OnLoopback(std::vector<devsim::SimulatedDevice> devices) {
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255)};
  for (const devsim::SimulatedDevice& device : devices) config.bindAddresses.push_back(device.address);
  config.discoveryPort = 0;
  config.devices = std::move(devices);
  return config;
}

TEST(DeviceRows, EachDeviceShowsItsVersionsAndIsCheckedWhenItsFirmwareIsOlder) {
  TestApplication();
  struct Case {
    const char* name;
    devsim::DeviceKind kind;
    const char* records;  // Qex and Harva: the answer to the version query
    bool silent;          // Qex and Harva: connected, never answering
    const char* tail;     // KV-41: the reply's version tail
    std::vector<std::string> files;
    std::vector<std::string> columns;  // address, type, loaded, latest, status
    int32_t check;
  };
  const Case cases[] = {
      {"same build as the file", devsim::DeviceKind::Qex, "  1234\n", false, "", {"qex_build_1234.frm"},
       {"127.0.0.11", "QEX", "build 1234", "build 1234", "up-to-date"}, 0},
      {"older than the file", devsim::DeviceKind::Qex, "  1234\n", false, "", {"qex_v1.002.frm"},
       {"127.0.0.11", "QEX", "build 1234", "v1.002", ""}, 1},
      {"a silent device", devsim::DeviceKind::Qex, "  1234\n", true, "", {"qex_v1.002.frm"},
       {"127.0.0.11", "QEX", "[Unknown]", "v1.002", ""}, 1},
      {"blanks for a version", devsim::DeviceKind::Qex, "      \n", false, "", {"qex_v1.002.frm"},
       {"127.0.0.11", "QEX", "[Unknown]", "v1.002", ""}, 1},
      {"no files", devsim::DeviceKind::Qex, "  1234\n", false, "", {},
       {"127.0.0.11", "QEX", "build 1234", "N/A", "up-to-date"}, 0},
      {"Harva's second record", devsim::DeviceKind::Harva, "Vx.yyy\nv1.003\n", false, "",
       {"tz4100_v1.003.frm", "qex_v9.000.frm"},
       {"127.0.0.11", "TZ4100K", "v1.003", "v1.003", "up-to-date"}, 0},
      {"KV-41 without a tail", devsim::DeviceKind::Mirel, "", false, "", {"kv41_v1.200.mot"},
       {"127.0.0.11", "KV-41", "[Unknown]", "v1.200", ""}, 1},
      {"KV-41 build", devsim::DeviceKind::Mirel, "", false, ":build  42", {"kv41_v1.200.mot"},
       {"127.0.0.11", "KV-41", "build 42", "v1.200", ""}, 1},
      // With nothing to program the row starts unchecked: checked, it would
      // fail the Update.
      {"KV-41 without a tail or files", devsim::DeviceKind::Mirel, "", false, "", {},
       {"127.0.0.11", "KV-41", "[Unknown]", "N/A", ""}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devsim::SimulatedDevice device;
    device.kind = c.kind;
    device.address = Ipv4(127, 0, 0, 11);
    device.tail = c.tail;
    if (c.kind != devsim::DeviceKind::Mirel) {
      device.servicePort = 0;
      device.versionRecords = c.records;
      if (c.silent) device.faults.silentAfterCommands = 0;
    }
    ScannedRows scanned(OnLoopback({device}), c.files);
    ASSERT_TRUE(scanned.Scan(1));
    const BareList& list = scanned.list;
    const RecordingHost& host = scanned.host;
    CTreeListItem* row = list.core.GetRootItem();
    EXPECT_EQ(Texts(list.core, row), c.columns);
    EXPECT_EQ(list.core.GetCheck(row), c.check);
    EXPECT_EQ(host.updateEnabled, c.check != 0);
    EXPECT_EQ(host.waitCursor, 0);
    // Without files the row holds the stand-in of no firmware.
    EXPECT_EQ(scanned.rows().HeldFirmwareCount(), 1u);
    EXPECT_EQ(list.core.GetCount(), 1);
  }
}

TEST(DeviceRows, UnitsBehindADeviceBecomeItsChildRows) {
  TestApplication();
  devsim::SimulatedDevice harva;
  harva.kind = devsim::DeviceKind::Harva;
  harva.address = Ipv4(127, 0, 0, 12);
  harva.servicePort = 0;
  harva.versionRecords = "  3788\n";
  harva.units = {{7, "KV-13 1.05"}, {9, "KV-13 1.06"}};
  ScannedRows scanned(OnLoopback({harva}), {"tz4100_build_3788.frm", "kv13_v1.06.hex"});
  ASSERT_TRUE(scanned.Scan(3));
  const BareList& list = scanned.list;
  CTreeListItem* parent = list.core.GetRootItem();
  EXPECT_EQ(Texts(list.core, parent),
            (std::vector<std::string>{"127.0.0.12", "TZ4100K", "build 3788", "build 3788", "up-to-date"}));
  EXPECT_EQ(list.core.GetCheck(parent), 0);
  EXPECT_NE(list.core.GetItemState(parent, TLIF_EXPANDED), 0u);
  CTreeListItem* older = list.core.GetChildItem(parent);
  CTreeListItem* same = list.core.GetNextSiblingItem(older);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(Texts(list.core, older), (std::vector<std::string>{"  ID=7", "KV-13", "v1.5", "v1.6", ""}));
  EXPECT_EQ(list.core.GetCheck(older), 1);
  EXPECT_EQ(Texts(list.core, same), (std::vector<std::string>{"  ID=9", "KV-13", "v1.6", "v1.6", "up-to-date"}));
  EXPECT_EQ(list.core.GetCheck(same), 0);
  EXPECT_EQ(DeviceFamilyOf(list.core, older), DeviceFamily::Wrendal);
  // Only the unit under an up-to-date device is to be programmed.
  EXPECT_TRUE(scanned.host.updateEnabled);
  EXPECT_EQ(scanned.rows().HeldFirmwareCount(), 3u);
}

TEST(DeviceRows, FamilyOfATypeText) {
  struct Case {
    const char* text;
    DeviceFamily family;
  };
  const Case cases[] = {
      {"QEX", DeviceFamily::Qex},        {"qex", DeviceFamily::Qex},
      {"TZ4100K", DeviceFamily::Harva},  {"HARVA8x8", DeviceFamily::Harva},
      {"KV-41", DeviceFamily::Mirel},    {"kv-13", DeviceFamily::Wrendal},
      {"KV41", DeviceFamily::None},      {"QEX ", DeviceFamily::None},
      {"", DeviceFamily::None},          {"HARVA", DeviceFamily::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DeviceFamilyOfType(c.text), c.family);
  }
  // Each family's own type text reads back as that family.
  for (DeviceFamily family :
       {DeviceFamily::Qex, DeviceFamily::Harva, DeviceFamily::Mirel, DeviceFamily::Wrendal}) {
    EXPECT_EQ(DeviceFamilyOfType(DeviceTypeText(family)), family);
  }
}

// Rows a KV-41 reply builds need no network: the version is in the reply.
class KV41Rows : public ::testing::Test {
 protected:
  KV41Rows() : folder_({"kv41_v1.200.mot", "kv13_v1.06.hex"}), rows_(list_.core, folder_.collections(), {}, host_) {}

  CTreeListItem* Add(const char* address, const char* version) {
    rows_.AddDeviceRow(DeviceFamily::Mirel, address, std::string(version));
    rows_.UpdateButtonState();
    CTreeListItem* row = list_.core.GetRootItem();
    while (list_.core.GetNextSiblingItem(row)) row = list_.core.GetNextSiblingItem(row);
    return row;
  }
  // What the list sends when the user toggled a check box.
  void Toggle(CTreeListItem* row) {
    list_.core.SetCheck(row, list_.core.GetCheck(row) == 0);
    TLNMITEM record;
    record.code = TLNM_CHECKCHANGED;
    record.item = row;
    rows_.OnNotify(record);
  }

  FirmwareFolder folder_;
  BareList list_;
  RecordingHost host_;
  DeviceRows rows_;
};

TEST_F(KV41Rows, TheUpdateButtonFollowsTheChecksAtAnyDepth) {
  CTreeListItem* current = Add("10.0.0.1", "v1.200");
  CTreeListItem* older = Add("10.0.0.2", "v1.100");
  EXPECT_EQ(list_.core.GetCheck(current), 0);
  EXPECT_TRUE(host_.updateEnabled);
  Toggle(older);
  EXPECT_FALSE(host_.updateEnabled);

  // A checked unit deep in the tree is enough.
  rows_.AddAttachedUnitRow("10.0.0.1", 3, "1.05");
  rows_.UpdateButtonState();
  EXPECT_TRUE(host_.updateEnabled);
  Toggle(list_.core.GetChildItem(current));
  EXPECT_FALSE(host_.updateEnabled);
  Toggle(older);
  EXPECT_TRUE(host_.updateEnabled);
  EXPECT_TRUE(host_.messages.empty());

  rows_.AddAttachedUnitRow("10.0.0.9", 4, "1.05");
  EXPECT_EQ(list_.core.GetCount(), 3);
}

TEST_F(KV41Rows, ARowWithoutFirmwareCannotBeChecked) {
  CTreeListItem* row = Add("10.0.0.1", "v1.200");
  rows_.SetFirmware(row, nullptr);
  Toggle(row);
  EXPECT_EQ(host_.messages, std::vector<std::string>{kNoFirmwareMessage});
  EXPECT_EQ(list_.core.GetCheck(row), 0);
  EXPECT_FALSE(host_.updateEnabled);

  // The stand-in of no firmware has no file either.
  FirmwareFolder empty({});
  Ref<IFirmwareInfo> none;
  ASSERT_TRUE(empty.collections()(DeviceFamily::Mirel)->GetLatest(&none));
  rows_.SetFirmware(row, none);
  Toggle(row);
  EXPECT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(list_.core.GetCheck(row), 0);
}

TEST_F(KV41Rows, DeletedRowsReleaseTheirFirmware) {
  CTreeListItem* row = Add("10.0.0.1", "v1.100");
  rows_.AddAttachedUnitRow("10.0.0.1", 3, "1.05");
  Add("10.0.0.2", "v1.100");
  ASSERT_EQ(rows_.HeldFirmwareCount(), 3u);
  Ref<IFirmwareInfo> held(rows_.Firmware(row));
  ASSERT_TRUE(held);

  list_.core.DeleteItem(row);
  EXPECT_EQ(rows_.HeldFirmwareCount(), 1u);
  rows_.DeleteAllRows();
  EXPECT_EQ(rows_.HeldFirmwareCount(), 0u);
  EXPECT_FALSE(host_.updateEnabled);
  // What a row held stays valid for whoever else holds it.
  std::string path;
  EXPECT_TRUE(held->GetPath(&path));
}

TEST(DeviceListColumns, EveryColumnShowsItsWidestTextAndTheFirstItsBoxes) {
  BareList list;
  EXPECT_EQ(list.core.GetStyle(), kDeviceListStyle);
  ASSERT_EQ(list.core.GetColumnCount(), kDeviceListColumnCount);
  EXPECT_EQ(list.core.GetColumnEditType(0), 1);
  EXPECT_EQ(list.core.GetCount(), 0);
  for (int32_t column = 0; column < kDeviceListColumnCount; ++column) {
    SCOPED_TRACE(column);
    const DeviceListColumn& info = kDeviceListColumns[column];
    EXPECT_STREQ(list.core.GetColumnText(column), info.caption);
    EXPECT_EQ(list.core.GetColumnFormat(column), info.format);
    int32_t room = list.core.GetColumnWidth(column);
    if (column == 0) {
      // The tree button and the check box stand before the address.
      CTreeListItem* row = list.core.InsertItem("10.0.0.1");
      room -= list.core.Column0Parts(*row).text;
      EXPECT_GE(list.core.Column0Parts(*row).text, kCellMargin + kTreeIndent + kBoxWidth);
      list.core.DeleteItem(row);
    }
    for (const char* sample : info.samples) {
      if (!sample) continue;
      EXPECT_LT(list.core.GetTextWidth(sample), room) << sample;
    }
  }
}

}  // namespace
