// The main dialog against simulated devices on loopback: the sweep, one row
// per reply, and the state of "&Change to...".

#include "netsetup/wistra_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>

#include "netsetup/about_dlg.h"
#include "netsetup/widget_test_application.h"
#include "platform/ipv4.h"
#include "tools/devsim/device_simulator.h"

namespace wistra {
namespace {

bool RunEventsUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

devsim::SimulatedDevice Device(devsim::DeviceKind kind, uint32_t address, const char* mac,
                               const char* tail = "") {
  devsim::SimulatedDevice device;
  device.kind = kind;
  device.address = address;
  device.mac = mac;
  device.tail = tail;
  return device;
}

// Loopback plays a /32 subnet, so the sweep's one datagram goes to
// 127.0.0.255, where the simulator listens.
LocalInterface Loopback() {
  LocalInterface itf;
  itf.name = "lo";
  itf.address = Ipv4(127, 0, 0, 1);
  itf.netmask = 0xFFFFFFFFu;
  itf.up = true;
  return itf;
}

std::vector<std::string> RowTexts(const QTreeWidget* list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    rows.push_back((item->text(0) + " " + item->text(1) + " " + item->text(2)).toStdString());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(WistraDialog, ScanListsEveryReplyAndSelectionEnablesChange) {
  TestWidgetApplication();
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255)};
  config.discoveryPort = 0;
  config.devices = {
      Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 2), "00-0A-35-00-00-01"),
      Device(devsim::DeviceKind::Mirel, Ipv4(127, 0, 0, 3), "00-0A-35-00-00-02", ":v1.20"),
      Device(devsim::DeviceKind::Harva, Ipv4(127, 0, 0, 4), "00-0a-35-00-00-0f")};
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  int sweeps = 0;
  WistraDlgOptions options;
  options.lister = [&] {
    ++sweeps;
    return std::vector<LocalInterface>{Loopback()};
  };
  options.discoveryPort = simulator.discoveryPort();
  CWistraDlg dialog(options);
  EXPECT_EQ(sweeps, 1);

  const std::vector<std::string> expected = {"KV-41 127.0.0.3 00-0A-35-00-00-02",
                                             "QEX 127.0.0.2 00-0A-35-00-00-01",
                                             "TZ4100K 127.0.0.4 00-0A-35-00-00-0F"};
  EXPECT_TRUE(RunEventsUntil([&] { return dialog.list()->topLevelItemCount() >= 3; }, 5000));
  EXPECT_EQ(RowTexts(dialog.list()), expected);
  EXPECT_FALSE(dialog.changeButton()->isEnabled());

  dialog.list()->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(dialog.changeButton()->isEnabled());

  // A rescan clears the list and the button; there is no repetition of its
  // own, so the same devices come back once each.
  dialog.StartWistraScan();
  EXPECT_EQ(sweeps, 2);
  EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
  EXPECT_FALSE(dialog.changeButton()->isEnabled());
  EXPECT_TRUE(RunEventsUntil([&] { return dialog.list()->topLevelItemCount() >= 3; }, 5000));
  RunEventsUntil([] { return false; }, 200);
  EXPECT_EQ(RowTexts(dialog.list()), expected);
  EXPECT_EQ(dialog.rows().size(), 3u);
}

TEST(WistraDialog, RepliesAreNeverMergedAndOthersAreIgnored) {
  TestWidgetApplication();
  WistraDlgOptions options;
  options.lister = [] { return std::vector<LocalInterface>{}; };
  CWistraDlg dialog(options);
  auto reply = [&](const std::string& text) {
    dialog.OnScanReply({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  };
  reply("\x02QEX10.1.2.3:00-0A-35-00-00-01");
  reply("\x02QEX10.1.2.3:00-0A-35-00-00-01");
  reply("\x02XEQ10.1.2.3:00-0A-35-00-00-01:3 'KV-13 1.05'");
  reply("\x02QE");
  EXPECT_EQ(RowTexts(dialog.list()), (std::vector<std::string>{"QEX 10.1.2.3 00-0A-35-00-00-01",
                                                               "QEX 10.1.2.3 00-0A-35-00-00-01"}));
  // Two rows of one address: the change procedure refuses before it sends
  // anything (its message box is the dialog's own, so it is not run here).
  EXPECT_EQ(dialog.rows().size(), 2u);
  EXPECT_EQ(dialog.rows()[0].address, dialog.rows()[1].address);
}

TEST(WistraDialog, AboutShowsTheProductVersion) {
  TestWidgetApplication();
  CAboutDlg about;
  EXPECT_EQ(about.versionText().toStdString(), "Wistra Version " WISTRA_VERSION);
}

}  // namespace
}  // namespace wistra
