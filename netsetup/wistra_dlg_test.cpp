// The main dialog against simulated devices on loopback: the sweep, one row
// per reply, the state of "&Change to...", the list's columns, the About box,
// and changes through the real address dialogs. The tests leave screenshots
// in the build folder for a person to look at.

#include "netsetup/wistra_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "netsetup/about_dlg.h"
#include "netsetup/address_dialogs.h"
#include "platform/widget_testing.h"
#include "platform/ipv4.h"
#include "platform/test_interfaces.h"
#include "tools/devsim/device_simulator.h"

namespace wistra {
namespace {

// Processes Qt events in slices of at most 10 ms until the predicate holds or the time runs out.
// It then asks the predicate once more, so a condition met on the last pass still counts.
bool RunEventsUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// A simulated device with only kind, address, MAC text and tail set; every other field keeps its
// default.
devsim::SimulatedDevice Device(devsim::DeviceKind kind, uint32_t address, const char* mac,
                               const char* tail = "") {
  devsim::SimulatedDevice device;
  device.kind = kind;
  device.address = address;
  device.mac = mac;
  device.tail = tail;
  return device;
}

// Each row as "type address mac", sorted, so the comparison does not depend on the order in which
// replies arrive.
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
  // The simulator listens on the loopback broadcast address, which a sweep over the loopback
  // subnet reaches.
  config.bindAddresses = {Ipv4(127, 0, 0, 255)};
  // Port 0 here; the dialog is later pointed at whatever discoveryPort() reports.
  config.discoveryPort = 0;
  config.devices = {
      Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 2), "00-0A-35-00-00-01"),
      Device(devsim::DeviceKind::Mirel, Ipv4(127, 0, 0, 3), "00-0A-35-00-00-02", ":v1.20"),
      Device(devsim::DeviceKind::Harva, Ipv4(127, 0, 0, 4), "00-0a-35-00-00-0f")};
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  int sweeps = 0;
  WistraDlgOptions options;
  // Sweeps are counted as calls to the interface lister, which each sweep makes.
  options.lister = [&] {
    ++sweeps;
    return LoopbackAsASubnet();
  };
  options.discoveryPort = simulator.discoveryPort();
  CWistraDlg dialog(options);
  // This is the constructor's own sweep.
  EXPECT_EQ(sweeps, 1);

  // In the sorted texts, the Mirel device shows as KV-41 and the Harva as TZ4100K, and the
  // lower-case MAC comes back in upper case.
  const std::vector<std::string> expected = {"KV-41 127.0.0.3 00-0A-35-00-00-02",
                                             "QEX 127.0.0.2 00-0A-35-00-00-01",
                                             "TZ4100K 127.0.0.4 00-0A-35-00-00-0F"};
  EXPECT_TRUE(RunEventsUntil([&] { return dialog.list()->topLevelItemCount() >= 3; }, 5000));
  EXPECT_EQ(RowTexts(dialog.list()), expected);
  EXPECT_FALSE(dialog.changeButton()->isEnabled());

  // Selecting a row from code still emits itemSelectionChanged, which enables the button.
  dialog.list()->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(dialog.changeButton()->isEnabled());
  dialog.show();
  EXPECT_TRUE(SaveScreenshot(&dialog, "wistra-main"));

  // A rescan clears the list and the button; there is no repetition of its
  // own, so the same devices come back once each.
  dialog.StartWistraScan();
  EXPECT_EQ(sweeps, 2);
  // The list is cleared at once, before any reply arrives.
  EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
  EXPECT_FALSE(dialog.changeButton()->isEnabled());
  EXPECT_TRUE(RunEventsUntil([&] { return dialog.list()->topLevelItemCount() >= 3; }, 5000));
  // Events run a further 200 ms with nothing to wait for, so any extra reply would have arrived
  // before the rows are checked.
  RunEventsUntil([] { return false; }, 200);
  EXPECT_EQ(RowTexts(dialog.list()), expected);
  EXPECT_EQ(dialog.rows().size(), 3u);
}

TEST(WistraDialog, RepliesAreNeverMergedAndOthersAreIgnored) {
  TestWidgetApplication();
  WistraDlgOptions options;
  // With no interfaces, the constructor's sweep sends nothing, and only the replies fed in below
  // appear.
  options.lister = [] { return std::vector<LocalInterface>{}; };
  CWistraDlg dialog(options);
  auto reply = [&](const std::string& text) {
    dialog.OnScanReply({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  };
  // The two identical replies give two rows, while the reply with another type tag and the
  // truncated one give none.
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

TEST(WistraDialog, ColumnsShareTheListAsTheLayoutsWidthsRelate) {
  TestWidgetApplication();
  WistraDlgOptions options;
  options.lister = [] { return std::vector<LocalInterface>{}; };
  CWistraDlg dialog(options);
  dialog.show();
  QTreeWidget* list = dialog.list();
  const QHeaderView* header = list->header();
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    QCoreApplication::processEvents();
    const int width = list->viewport()->width();
    // The three sections fill the viewport exactly, which is why no horizontal scroll bar may
    // show.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), width);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // 56 : 74 : 112, to the pixel that rounding gives.
    EXPECT_NEAR(header->sectionSize(0), width * 56 / 242, 1);
    EXPECT_NEAR(header->sectionSize(1), width * 74 / 242, 1);
    // The longest texts fit their columns.
    const QFontMetrics metrics = list->fontMetrics();
    EXPECT_LT(metrics.horizontalAdvance("TZ4100K"), header->sectionSize(0));
    EXPECT_LT(metrics.horizontalAdvance("255.255.255.255"), header->sectionSize(1));
    EXPECT_LT(metrics.horizontalAdvance("DD-DD-DD-DD-DD-DD"), header->sectionSize(2));
  };
  check("empty at start");
  auto reply = [&](const std::string& text) {
    dialog.OnScanReply({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  };
  // Enough rows for the vertical scroll bar.
  for (int i = 0; i < 40; ++i) reply("\x02HARVA8x8255.255.255.25" + std::to_string(i % 5) + ":DD-DD-DD-DD-DD-DD");
  check("with a vertical scroll bar");
  // 150 pixels wider, so the viewport resize refits the columns.
  dialog.resize(dialog.width() + 150, dialog.height());
  check("wider");
}

TEST(WistraDialog, AboutShowsTheProductVersionAndTheIcon) {
  TestWidgetApplication();
  CAboutDlg about;
  // WISTRA_VERSION is a string macro joined to the literal before it.
  EXPECT_EQ(about.versionText().toStdString(), "Wistra Version " WISTRA_VERSION);
  EXPECT_FALSE(about.iconLabel()->pixmap().isNull());
  EXPECT_FALSE(about.windowIcon().isNull());
}

TEST(WistraDialog, AboutOpensFromItsButtonAndF1) {
  TestWidgetApplication();
  WistraDlgOptions options;
  options.lister = [] { return std::vector<LocalInterface>{}; };
  CWistraDlg dialog(options);
  EXPECT_FALSE(dialog.windowIcon().isNull());
  dialog.show();
  EXPECT_EQ(dialog.aboutButton()->text().toStdString(), "&About Wistra...");
  // Both ways of opening the box, the button and F1, must show the same title and version text.
  EXPECT_EQ(AboutBoxesFromButtonAndF1(&dialog, dialog.aboutButton(), "wistra-about"),
            std::vector<std::string>(2, "Velmira Wistra / Wistra Version " WISTRA_VERSION));
}

// The log of device `index` once it holds `count` entries: the last command
// may still be on its way, since nothing answers it.
std::vector<std::string> LogOf(const devsim::DeviceSimulator& simulator, size_t index,
                               size_t count) {
  // Polls every 5 ms for up to 2 seconds while events run. Once time is up, a shorter log is
  // returned as it stands.
  QElapsedTimer clock;
  clock.start();
  std::vector<std::string> log = simulator.state(index).log;
  while (log.size() < count && clock.elapsed() < 2000) {
    QTest::qWait(5);
    log = simulator.state(index).log;
  }
  return log;
}

// The rows' order follows the replies' arrival; the row of a type is found
// by its text.
bool SelectRow(QTreeWidget* list, const char* type) {
  // Selects the first row whose type column matches; returns false when none does.
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (list->topLevelItem(i)->text(0) == type) {
      list->topLevelItem(i)->setSelected(true);
      return true;
    }
  }
  return false;
}

TEST(WistraDialog, ChangeThroughTheSimpleDialogKeepsTheDevicesOwnMacPrefix) {
  TestWidgetApplication();
  devsim::SimulatedDevice kv41 =
      Device(devsim::DeviceKind::Mirel, Ipv4(127, 0, 0, 21), "02-4B-7E-00-00-09", ":v1.20");
  // Port 0 for the device's service socket; the port in use is read back through servicePort().
  kv41.servicePort = 0;
  // Firmware that takes the address only with a MAC address, and reports
  // its serial settings.
  devsim::SimulatedDevice harva =
      Device(devsim::DeviceKind::Harva, Ipv4(127, 0, 0, 22), "0E-91-C4-00-00-04");
  harva.servicePort = 0;
  harva.versionRecords = "  3788\n  3788\n";
  harva.serialSettings = "9600,8,E";
  harva.takesAddressAlone = false;
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255)};
  config.discoveryPort = 0;
  config.devices = {kv41, harva};
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  struct Case {
    const char* type;
    size_t device;
    const char* screenshot;
    const char* octet;
    std::vector<std::string> log;
    const char* mac;
    uint32_t address;
  };
  // KV-41 gets host octet 9 and TZ4100K gets 22. The expected logs carry the new MAC and the new
  // address in hex, and each device keeps its own three-byte MAC prefix.
  const Case cases[] = {
      {"KV-41", 0, "address-dialog-131", "9",
       {"connect", "AC", "P", "connect", "AC", "N 024B7E000009 C0A80009", "B00000000"},
       "024B7E000009", Ipv4(192, 168, 0, 9)},
      {"TZ4100K", 1, "address-dialog-129", "22",
       {"V", "GSer", "n C0A80016", "N 0E91C4000004 C0A80016", "SSer9600,8,E", "reboot"},
       "0E91C4000004", Ipv4(192, 168, 0, 22)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    WistraDlgOptions options;
    options.lister = LoopbackAsASubnet;
    options.discoveryPort = simulator.discoveryPort();
    // The loader port is the first device's service port, and the command port is the second
    // device's.
    options.change.loaderPort = simulator.servicePort(0);
    options.change.commandPort = simulator.servicePort(1);
    // A fresh dialog is made for each case, and each one runs its own sweep of both devices.
    CWistraDlg dialog(options);
    dialog.show();
    ASSERT_TRUE(RunEventsUntil([&] { return dialog.list()->topLevelItemCount() >= 2; }, 5000));
    ASSERT_TRUE(SelectRow(dialog.list(), c.type));

    bool screenshot = false;
    std::string message;
    // Handlers for the modal windows, in the order they open. The first fills in the address
    // dialog's octet and confirms it; the second keeps the text of the result message box and
    // closes it.
    ModalDriver driver({
        [&](QWidget* modal) {
          auto* address = qobject_cast<CAddrSetDlg*>(modal);
          // Any other modal is closed so the procedure cannot wait on it.
          if (!address) {
            modal->close();
            return;
          }
          screenshot = SaveScreenshot(address, c.screenshot);
          address->hostOctet()->setText(c.octet);
          address->OnChange();
        },
        [&](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (box) message = box->text().toStdString();
          modal->close();
        },
    });
    // Runs the whole procedure synchronously while the driver answers the modals as they open.
    EXPECT_EQ(dialog.ChangeDeviceAddress(), ChangeOutcome::kChanged);
    // Checks that both handlers ran.
    EXPECT_EQ(driver.done(), 2u);
    EXPECT_TRUE(screenshot);
    EXPECT_EQ(message, kChangeSuccessMessage);
    // The log is polled because the last command gets no answer and may still be on its way.
    EXPECT_EQ(LogOf(simulator, c.device, c.log.size()), c.log);
    EXPECT_EQ(simulator.state(c.device).newMac, c.mac);
    EXPECT_EQ(simulator.state(c.device).newAddress, c.address);
  }
}

TEST(WistraDialog, AdvancedDialogShowsTheDevicesOwnPrefixReadOnly) {
  TestWidgetApplication();
  devsim::SimulatedDevice qex = Device(devsim::DeviceKind::Qex, Ipv4(127, 0, 0, 23), "0E-91-C4-00-00-07");
  qex.servicePort = 0;
  qex.versionRecords = "  1234\n  1234\n";
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255)};
  config.discoveryPort = 0;
  config.devices = {qex};
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  WistraDlgOptions options;
  // Advanced mode makes the change procedure open CAdvAddrSetDlg.
  options.advanced = true;
  options.lister = LoopbackAsASubnet;
  options.discoveryPort = simulator.discoveryPort();
  options.change.commandPort = simulator.servicePort(0);
  CWistraDlg dialog(options);
  dialog.show();
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.list()->topLevelItemCount() >= 1; }, 5000));
  dialog.list()->topLevelItem(0)->setSelected(true);

  std::vector<std::string> prefix;
  bool readOnly = true;
  bool screenshot = false;
  // A single handler reads the three prefix octets and whether they are read-only, then closes the
  // dialog without confirming.
  ModalDriver driver({[&](QWidget* modal) {
    if (auto* advanced = qobject_cast<CAdvAddrSetDlg*>(modal)) {
      for (int i = 0; i < 3; ++i) {
        prefix.push_back(advanced->newMacOctet(i)->text().toStdString());
        readOnly = readOnly && advanced->newMacOctet(i)->isReadOnly();
      }
      screenshot = SaveScreenshot(advanced, "address-dialog-130");
    }
    modal->close();
  }});
  // Closing the dialog without confirming counts as a cancel.
  EXPECT_EQ(dialog.ChangeDeviceAddress(), ChangeOutcome::kCancelled);
  // The prefix shown is the device's own, taken from its MAC 0E-91-C4-00-00-07.
  EXPECT_EQ(prefix, (std::vector<std::string>{"0E", "91", "C4"}));
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(screenshot);
}

}  // namespace
}  // namespace wistra
