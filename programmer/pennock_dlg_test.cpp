// Pennock's main dialog against simulated devices on loopback: the rows the
// scan builds, the check boxes and "&Update", "&Scan", closing, the About
// box; and the pennock and devsim programs inside network namespaces made by
// the test (never on the machine's own interfaces).

#include "programmer/pennock_dlg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ipv4.h"
#include "platform/single_instance.h"
#include "platform/test_interfaces.h"
#include "platform/widget_testing.h"
#include "programmer/add_device_dlg.h"
#include "programmer/pennock_test_support.h"
#include "programmer/protocol/device_test_support.h"
#include "programmer/treelist/tree_list_ctrl.h"
#include "programmer/version_select_dlg.h"
#include "tools/devsim/device_simulator.h"
#include "tools/devsim/network_namespace.h"
#include "tools/devsim/simulator_process.h"

// The spawned first copy of pennock inherits this process's environment, including the variables
// ScopedEnv sets.
extern char** environ;

namespace {

// A cell with no text reads as empty.
std::string Text(const CTreeListCtrl* list, const CTreeListItem* row, int32_t column) {
  const char* text = list->GetItemText(row, column);
  return text ? text : "";
}

// Every row, depth first, as "address type loaded latest status check".
std::vector<std::string> RowTexts(const CTreeListCtrl* list) {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    const CTreeListItem* row = list->GetItemByIndex(i);
    std::string line;
    for (int32_t column = 0; column < kDeviceListColumnCount; ++column) line += Text(list, row, column) + "|";
    rows.push_back(line + std::to_string(list->GetCheck(row)));
  }
  return rows;
}

// Matches column 1, the type, and returns the first match in depth-first order, or null.
CTreeListItem* RowOfType(const CTreeListCtrl* list, const char* type) {
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    CTreeListItem* row = list->GetItemByIndex(i);
    if (Text(list, row, 1) == type) return row;
  }
  return nullptr;
}

// A click on a row's check box, as the user makes it.
void ClickCheckBox(CTreeListCtrl* list, CTreeListItem* row) {
  // GetItemRect gives list coordinates that include the header. Subtracting RowsRect().top turns y
  // into viewport coordinates, and x lands mid-box after the check box's offset within column 0.
  TLRect cell;
  ASSERT_TRUE(list->GetItemRect(row, 0, &cell, false));
  const int32_t x = cell.left + list->Column0Parts(*row).checkBox + kBoxWidth / 2;
  const int32_t y = (cell.top + cell.bottom) / 2 - list->RowsRect().top;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, y));
}

devsim::SimulatorConfig TwoDevices() {
  devsim::SimulatedDevice qex;
  qex.kind = devsim::DeviceKind::Qex;
  qex.address = Ipv4(127, 0, 0, 31);
  qex.servicePort = 0;
  qex.versionRecords = "  1234\n";
  qex.units = {{3, "KV-13 1.05"}};
  devsim::SimulatedDevice kv41;
  kv41.kind = devsim::DeviceKind::Mirel;
  kv41.address = Ipv4(127, 0, 0, 32);
  kv41.tail = ":v1.100";
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 255), qex.address};
  config.discoveryPort = 0;
  config.devices = {qex, kv41};
  return config;
}

// The scan sweeps loopback as if it were a subnet, on the simulator's discovery port. Commands go
// to device 0's service port, and the version query gets 500 ms.
PennockDlgOptions LoopbackOptions(const devsim::DeviceSimulator& simulator, FirmwareFolder& folder) {
  PennockDlgOptions options;
  options.collections = folder.collections();
  options.lister = LoopbackAsASubnet;
  options.discoveryPort = simulator.discoveryPort();
  options.access.commandPort = simulator.servicePort(0);
  options.access.timings.versionQueryMs = 500;
  return options;
}

// The KV-41 row starts checked because its file is newer than what it runs. The Qex and its unit
// are up to date and unchecked, so that one row is what enables Update.
TEST(PennockDialog, ChecksUpdateScanAndClose) {
  TestWidgetApplication();
  devsim::DeviceSimulator simulator(TwoDevices());
  ASSERT_TRUE(simulator.Start());
  // The Qex runs the newest file; the KV-41 is older than its file; the
  // KV-13 family has no file.
  FirmwareFolder folder({"qex_build_1234.frm", "kv41_v1.200.mot"});
  CPennockDlg dialog(LoopbackOptions(simulator, folder));
  CTreeListCtrl* list = dialog.list();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  // Expected in scan order, each unit right after its device.
  const std::vector<std::string> scanned = {
      "127.0.0.31|QEX|build 1234|build 1234|up-to-date|0",
      "  ID=3|KV-13|v1.5|N/A|up-to-date|0",
      "127.0.0.32|KV-41|v1.100|v1.200||1",
  };
  auto sorted = [&] {
    std::vector<std::string> rows = RowTexts(list);
    // Replies arrive in any order; a unit follows its device.
    if (!rows.empty() && rows.front().rfind("127.0.0.32", 0) == 0) std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    return rows;
  };
  // Waits up to 5 s for all three rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetCount() >= 3; }, 5000));
  EXPECT_EQ(sorted(), scanned);
  EXPECT_TRUE(dialog.updateButton()->isEnabled());
  EXPECT_TRUE(dialog.updateButton()->isDefault());
  EXPECT_FALSE(dialog.formatterButton()->isVisible());
  // A device answered, so the 5-second resweep has stopped.
  EXPECT_FALSE(dialog.session()->rescanning());
  EXPECT_TRUE(SaveScreenshot(&dialog, "pennock-main"));

  // Unchecking the only checked row leaves nothing to update.
  ClickCheckBox(list, RowOfType(list, "KV-41"));
  EXPECT_EQ(list->GetCheck(RowOfType(list, "KV-41")), 0);
  EXPECT_FALSE(dialog.updateButton()->isEnabled());

  // The unit has no firmware: checking it is refused with a message.
  // The box is titled like the window, and wide enough to show that title.
  std::string message, title;
  int width = 0, titleWidth = 0;
  ModalDriver driver({[&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) message = box->text().toStdString();
    title = modal->windowTitle().toStdString();
    width = modal->width();
    // Measured in the system title font, the same one the box's title bar would use.
    titleWidth = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(modal->windowTitle());
    modal->close();
  }});
  ClickCheckBox(list, RowOfType(list, "KV-13"));
  EXPECT_EQ(message, kNoFirmwareMessage);
  EXPECT_EQ(title, dialog.windowTitle().toStdString());
  EXPECT_GT(width, titleWidth);
  EXPECT_EQ(list->GetCheck(RowOfType(list, "KV-13")), 0);
  EXPECT_FALSE(dialog.updateButton()->isEnabled());

  // "&Scan" empties the list at once and the devices answer again.
  const size_t sweeps = simulator.requests().size();
  QTest::mouseClick(dialog.scanButton(), Qt::LeftButton);
  // The click empties the list synchronously, before any reply, and releases every held firmware;
  // rescanning resumes until a device answers.
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(dialog.rows().HeldFirmwareCount(), 0u);
  EXPECT_TRUE(dialog.session()->rescanning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetCount() >= 3; }, 5000));
  EXPECT_EQ(sorted(), scanned);
  EXPECT_GT(simulator.requests().size(), sweeps);
  EXPECT_TRUE(dialog.updateButton()->isEnabled());

  // Escape closes; closing releases what every row held.
  EXPECT_EQ(dialog.rows().HeldFirmwareCount(), 3u);
  // Escape rejects the dialog, which goes through done() and clears the list and the session.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(dialog.rows().HeldFirmwareCount(), 0u);
  EXPECT_EQ(dialog.session(), nullptr);
}

// A click in the middle of a row's cell.
void ClickCell(CTreeListCtrl* list, CTreeListItem* row, int32_t column) {
  TLRect cell;
  ASSERT_TRUE(list->GetItemRect(row, column, &cell, false));
  const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 - list->RowsRect().top);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Answers every message box with OK and keeps its text; a progress dialog
// ends with its job.
class MessageAnswers {
 public:
  MessageAnswers()
      : driver_(std::vector<ModalDriver::Step>(8, [this](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (!box) return;
          texts.push_back(box->text().toStdString());
          box->button(QMessageBox::Ok)->click();
        })) {}
  std::vector<std::string> texts;

 private:
  ModalDriver driver_;
};

// Shows the dialog, waits for `count` rows and runs "&Update", answering
// every message with OK: the rows afterwards, sorted, and the messages.
struct UpdateOutcome {
  bool ran = false;
  std::vector<std::string> rows;
  std::vector<std::string> messages;
};
UpdateOutcome ShowAndUpdate(CPennockDlg& dialog, int32_t count, int timeoutMs) {
  UpdateOutcome outcome;
  CTreeListCtrl* list = dialog.list();
  dialog.show();
  if (!QTest::qWaitFor([&] { return list->GetCount() >= count; }, timeoutMs) ||
      !dialog.updateButton()->isEnabled()) {
    return outcome;
  }
  // The answers must be armed before the click, because the click returns only after the whole
  // run, with its progress dialogs and messages, is over.
  MessageAnswers answers;
  QTest::mouseClick(dialog.updateButton(), Qt::LeftButton);
  outcome.ran = true;
  outcome.rows = RowTexts(list);
  // Sorted, so rows from replies in any order compare alike.
  std::sort(outcome.rows.begin(), outcome.rows.end());
  outcome.messages = answers.texts;
  return outcome;
}

// The Qex of TwoDevices alone, without its unit.
devsim::SimulatorConfig OneQex() {
  devsim::SimulatorConfig config = TwoDevices();
  config.devices.pop_back();
  config.devices[0].units.clear();
  return config;
}

// A package that the simulated Qex programs.
std::string QexPackage() {
  std::vector<uint8_t> bytes = devicetest::Package({{0x60020000, devicetest::Pattern(0x100, 1)}});
  return std::string(bytes.begin(), bytes.end());
}

// The checked Qex row is programmed, marked successful and unchecked. The reboot prompt, answered
// with OK, makes the simulator log a reboot, and its flash holds the package's block.
TEST(PennockDialog, UpdateProgramsTheCheckedRowAndRebootsItOnOK) {
  TestWidgetApplication();
  devsim::DeviceSimulator simulator(OneQex());
  ASSERT_TRUE(simulator.Start());
  FirmwareFolder folder({"qex_v1.002.frm"}, {{"qex_v1.002.frm", QexPackage()}});
  PennockDlgOptions options = LoopbackOptions(simulator, folder);
  // Short timings keep the job's pauses small.
  options.access.timings = devicetest::ShortTimings();
  CPennockDlg dialog(options);
  const UpdateOutcome outcome = ShowAndUpdate(dialog, 1, 5000);
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.rows, std::vector<std::string>{"127.0.0.31|QEX|build 1234|v1.002|successful|0"});
  EXPECT_EQ(outcome.messages, std::vector<std::string>{kRebootPrompt});
  // No row is left checked, so Update is off.
  EXPECT_FALSE(dialog.updateButton()->isEnabled());
  EXPECT_TRUE(devicetest::WaitFor([&] { return simulator.state(0).log.back() == "reboot"; }));
  EXPECT_EQ(simulator.state(0).flashRecords.at(0x60020000), devicetest::Pattern(0x100, 1));
  dialog.reject();
}

// A KV-41 firmware file that stops at a line end before its end record (a
// copy made while it was still being written) is refused before the unit
// leaves its firmware: nothing erased, nothing written, the row failed and
// no reboot offered.
TEST(PennockDialog, AKv41FileCutShortIsNotProgrammed) {
  TestWidgetApplication();
  // Removing the Qex leaves the KV-41 alone, with a service port of its own.
  devsim::SimulatorConfig config = TwoDevices();
  config.devices.erase(config.devices.begin());
  config.devices[0].servicePort = 0;
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());
  // The whole S-record file for 0x400 bytes at 0x20000. Cutting at the last "S8" keeps every line
  // before the end record, so the text stops at a line end.
  const std::string whole = devicetest::SRecordFile({{0x20000, devicetest::Pattern(0x400, 2)}}, 0x20000);
  FirmwareFolder folder({"kv41_v1.200.mot"}, {{"kv41_v1.200.mot", whole.substr(0, whole.rfind("S8"))}});
  PennockDlgOptions options = LoopbackOptions(simulator, folder);
  options.access.timings = devicetest::ShortTimings();
  // The loader is reached on the same simulated port as commands.
  options.access.loaderPort = simulator.servicePort(0);
  CPennockDlg dialog(options);
  const UpdateOutcome outcome = ShowAndUpdate(dialog, 1, 5000);
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.rows, std::vector<std::string>{"127.0.0.32|KV-41|v1.100|v1.200|failed|1"});
  EXPECT_EQ(outcome.messages, std::vector<std::string>{"Cannot load firmware file for KV-41."});
  // The row stays checked after failing, so Update stays enabled.
  EXPECT_TRUE(dialog.updateButton()->isEnabled());
  // The job connects before it reads the file, and goes no further.
  QTest::qWait(50);
  EXPECT_EQ(simulator.state(0).log, std::vector<std::string>{"connect"});
  EXPECT_FALSE(simulator.state(0).inLoader);
  dialog.reject();
}

// With two Qex files the latest cell shows v1.003, and a click on it opens a CVersionSelect with
// the files.
TEST(PennockDialog, ALatestVersionCellOffersTheOtherFiles) {
  TestWidgetApplication();
  devsim::DeviceSimulator simulator(OneQex());
  ASSERT_TRUE(simulator.Start());
  FirmwareFolder folder({"qex_v1.002.frm", "qex_v1.003.frm"});
  CPennockDlg dialog(LoopbackOptions(simulator, folder));
  CTreeListCtrl* list = dialog.list();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetCount() >= 1; }, 5000));
  CTreeListItem* row = list->GetRootItem();
  ASSERT_EQ(Text(list, row, 3), "v1.003");

  // The list opens over the cell; picking the other file ends it with OK.
  auto pick = [](const char* version, bool escape) {
    return [=](QWidget* modal) {
      auto* select = qobject_cast<CVersionSelect*>(modal);
      ASSERT_NE(select, nullptr);
      QAbstractItemView* view = select->list()->view();
      ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 3000));
      if (escape) {
        QTest::keyClick(view, Qt::Key_Escape);
        return;
      }
      view->setCurrentIndex(view->model()->index(select->list()->findText(version), 0));
      QTest::keyClick(view, Qt::Key_Return);
    };
  };
  {
    ModalDriver driver({pick("v1.002", false)});
    ClickCell(list, row, 3);
    // Exactly one modal, the selector, was handled.
    EXPECT_EQ(driver.done(), 1u);
  }
  // Choosing v1.002 changes the latest cell and the row's firmware. The row is left unchecked with
  // no status, so Update is off.
  EXPECT_EQ(RowTexts(list), std::vector<std::string>{"127.0.0.31|QEX|build 1234|v1.002||0"});
  std::string path;
  ASSERT_NE(dialog.rows().Firmware(row), nullptr);
  ASSERT_TRUE(dialog.rows().Firmware(row)->GetPath(&path));
  EXPECT_EQ(std::filesystem::path(path).filename(), "qex_v1.002.frm");
  EXPECT_FALSE(dialog.updateButton()->isEnabled());

  // Escape leaves the row as it was.
  {
    ModalDriver driver({pick("v1.003", true)});
    ClickCell(list, row, 3);
    EXPECT_EQ(driver.done(), 1u);
  }
  EXPECT_EQ(Text(list, row, 3), "v1.002");
  dialog.reject();
}

// At 9 and at 20 points, every column must fit with no horizontal scroll bar while the vertical
// one is shown. Each column from 1 on must also be wider than every sample text listed for it. The
// application font is restored at the end.
TEST(PennockDialog, WidensOnceSoEveryColumnFits) {
  TestWidgetApplication();
  const QFont original = QApplication::font();
  for (int points : {9, 20}) {
    SCOPED_TRACE(points);
    QFont font = original;
    font.setPointSize(points);
    QApplication::setFont(font);
    PennockDlgOptions options;
    // No interfaces, so the scan sends nothing.
    options.lister = [] { return std::vector<LocalInterface>{}; };
    CPennockDlg dialog(options);
    CTreeListCtrl* list = dialog.list();
    // Enough rows for the vertical scroll bar.
    for (int i = 0; i < 40; ++i) list->InsertItem("555.555.555.555");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GE(list->viewport()->width(), list->TotalColumnWidth());
    EXPECT_FALSE(list->HScroll().shown);
    EXPECT_TRUE(list->VScroll().shown);
    for (int32_t column = 1; column < kDeviceListColumnCount; ++column) {
      for (const char* sample : kDeviceListColumns[column].samples) {
        if (!sample) continue;
        EXPECT_LT(list->GetTextWidth(sample), list->GetColumnWidth(column)) << sample;
      }
    }
    dialog.reject();
  }
  QApplication::setFont(original);
}

TEST(PennockDialog, FormatterButtonOnlyWhenAsked) {
  TestWidgetApplication();
  // The button exists either way; showFormatter only decides whether it is visible.
  for (bool show : {false, true}) {
    PennockDlgOptions options;
    options.lister = [] { return std::vector<LocalInterface>{}; };
    options.showFormatter = show;
    CPennockDlg dialog(options);
    dialog.show();
    EXPECT_EQ(dialog.formatterButton()->isVisible(), show);
    EXPECT_EQ(dialog.formatterButton()->text().toStdString(), "&Formatter");
    EXPECT_FALSE(dialog.updateButton()->isEnabled());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Velmira Firmware update");
    dialog.reject();
  }
}

TEST(PennockDialog, AboutOpensFromItsButtonAndF1) {
  TestWidgetApplication();
  PennockDlgOptions options;
  options.lister = [] { return std::vector<LocalInterface>{}; };
  CPennockDlg dialog(options);
  // The program icon is set in the constructor.
  EXPECT_FALSE(dialog.windowIcon().isNull());
  dialog.show();
  EXPECT_EQ(dialog.aboutButton()->text().toStdString(), "&About Pennock...");
  // The button and F1 must open the same About box.
  EXPECT_EQ(AboutBoxesFromButtonAndF1(&dialog, dialog.aboutButton(), "pennock-about"),
            std::vector<std::string>(2, "Velmira Update / Velmira update version 1.000"));
}

class PennockInNamespaces : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!scanner_.Create("vlmpenn", "scan") || !devices_.Create("vlmpenn", "dev") ||
        !devsim::JoinByVeth(scanner_, devices_)) {
      GTEST_SKIP() << "network namespaces need root and iproute2";
    }
    ASSERT_TRUE(scanner_.Ip({"addr", "add", "10.77.1.1/16", "dev", "veth0"}));
    ASSERT_TRUE(devices_.Ip({"addr", "add", "10.77.2.10/16", "dev", "veth1"}));
    ASSERT_TRUE(devices_.Ip({"addr", "add", "10.77.2.11/16", "dev", "veth1"}));
  }

  devsim::NetworkNamespace scanner_;
  devsim::NetworkNamespace devices_;
};

// The devsim program runs in the device namespace, and this thread enters the scanner namespace,
// so the default lister sweeps the veth subnet. The Qex's "  0777" shows as build 777 and the
// unit's 1.05 as v1.5. Only the Qex, whose file differs from what it runs, is checked.
TEST_F(PennockInNamespaces, ListsAQexWithItsUnitAndAKV41OfTheDeviceProgram) {
  devsim::SimulatorProcess devices;
  ASSERT_TRUE(devices.Start(DEVSIM_BINARY,
                            {"--services", "--device", "qex,10.77.2.10", "--version", "10.77.2.10,  0777\\n",
                             "--unit", "10.77.2.10,3,KV-13 1.05", "--device", "mirel,10.77.2.11,,:v1.100"},
                            devices_.name()));

  TestWidgetApplication();
  FirmwareFolder folder({"qex_v1.002.frm", "kv41_v1.100.mot", "kv13_v1.05.hex"});
  devsim::NamespaceEntry inside(scanner_);
  ASSERT_TRUE(inside.entered());
  PennockDlgOptions options;
  options.collections = folder.collections();
  CPennockDlg dialog(options);
  CTreeListCtrl* list = dialog.list();
  // Up to 8 s, since the sweep runs over a real interface pair.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetCount() >= 3; }, 8000));
  std::vector<std::string> rows = RowTexts(list);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"  ID=3|KV-13|v1.5|v1.5|up-to-date|0",
                                            "10.77.2.10|QEX|build 777|v1.002||1",
                                            "10.77.2.11|KV-41|v1.100|v1.100|up-to-date|0"}));
  EXPECT_TRUE(dialog.updateButton()->isEnabled());
  dialog.reject();
}

// Inside the namespace, where the new row's request for attached units
// (to 192.168.0.0) reaches no network.
TEST_F(PennockInNamespaces, AClickBesideTheRowsAddsADeviceByHand) {
  TestWidgetApplication();
  devsim::NamespaceEntry inside(scanner_);
  ASSERT_TRUE(inside.entered());
  FirmwareFolder folder({"kv41_v1.200.mot"});
  PennockDlgOptions options;
  options.collections = folder.collections();
  options.lister = [] { return std::vector<LocalInterface>{}; };
  options.manualEntry = true;
  CPennockDlg dialog(options);
  CTreeListCtrl* list = dialog.list();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // No interface means no answer, so the resweep keeps running.
  EXPECT_TRUE(dialog.session()->rescanning());

  // 300 is refused with a message and the dialog stays; 0 is taken.
  std::string message;
  bool openAfterRange = false;
  QPointer<CDlgAddDevice> add;
  // First modal: the add dialog, given an out-of-range octet and accepted once its own loop runs.
  // Second modal: the range message, which is closed. The same add dialog, still open, then gets 0
  // and the second type and is accepted.
  ModalDriver driver({[&](QWidget* modal) {
                        add = qobject_cast<CDlgAddDevice*>(modal);
                        ASSERT_NE(add, nullptr);
                        add->octetEdit()->setText("300");
                        // A zero timer defers the accept into the add dialog's own event loop,
                        // after the step has returned.
                        QTimer::singleShot(0, add, [&] { add->accept(); });
                      },
                      [&](QWidget* modal) {
                        if (auto* box = qobject_cast<QMessageBox*>(modal)) message = box->text().toStdString();
                        modal->close();
                        QTimer::singleShot(0, add, [&] {
                          openAfterRange = add->isVisible();
                          add->octetEdit()->setText("0");
                          add->typeList()->setCurrentIndex(1);
                          add->accept();
                        });
                      }});
  // The click lands 10 pixels above the bottom of an empty viewport, below every row, which is
  // where a new device is asked for.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 10));
  EXPECT_EQ(driver.done(), 2u);
  EXPECT_EQ(message, kOctetRangeMessage);
  EXPECT_TRUE(openAfterRange);
  EXPECT_EQ(RowTexts(list), std::vector<std::string>{"192.168.0.0|KV-41|N/A|v1.200||1"});
  EXPECT_FALSE(dialog.session()->rescanning());
  EXPECT_TRUE(dialog.updateButton()->isEnabled());
  dialog.reject();
}

// Sets an environment variable for the life of this object.
class ScopedEnv {
 public:
  // name must outlive the object; the tests pass string literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // Puts back the earlier value, or removes the variable when there was none.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Both devices are checked and updated in one run, with the pauses cut short, and only one reboot
// prompt is expected.
TEST_F(PennockInNamespaces, UpdatesAndRebootsAQexAndAKV41OfTheDeviceProgram) {
  devsim::SimulatorProcess devices;
  ASSERT_TRUE(devices.Start(DEVSIM_BINARY,
                            {"--services", "--device", "qex,10.77.2.10", "--device", "mirel,10.77.2.11,,:v1.100"},
                            devices_.name()));

  TestWidgetApplication();
  FirmwareFolder folder({"qex_v1.002.frm", "kv41_v1.200.mot"},
                        {{"qex_v1.002.frm", QexPackage()},
                         {"kv41_v1.200.mot",
                          devicetest::SRecordFile({{0x20000, devicetest::Pattern(0x100, 3)}}, 0x20000)}});
  devsim::NamespaceEntry inside(scanner_);
  ASSERT_TRUE(inside.entered());
  PennockDlgOptions options;
  options.collections = folder.collections();
  options.access.timings.enterLoaderPauseMs = 50;
  options.access.timings.reconnectPauseMs = 200;
  options.access.timings.loaderSettleMs = 50;
  options.access.timings.afterRebootMs = 0;
  CPennockDlg dialog(options);
  const UpdateOutcome outcome = ShowAndUpdate(dialog, 2, 8000);
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.rows, (std::vector<std::string>{"10.77.2.10|QEX|build 1234|v1.002|successful|0",
                                                    "10.77.2.11|KV-41|v1.100|v1.200|successful|0"}));
  EXPECT_EQ(outcome.messages, std::vector<std::string>{kRebootPrompt});
  dialog.reject();

  // Stopping the program first makes its output complete before the log is searched. Each expected
  // entry must be a whole line.
  devices.Stop();
  const std::string& log = devices.output();
  for (const char* entry : {"log 10.77.2.10 P 08C00000 60020000 00000100", "log 10.77.2.10 reboot",
                            "log 10.77.2.11 F 00210000 00020000 00000100", "log 10.77.2.11 B00000000"}) {
    EXPECT_NE(log.find(std::string(entry) + "\n"), std::string::npos) << entry << "\n" << log;
  }
}

// A real pennock process runs in the scanner namespace with private runtime and config folders and
// the offscreen platform. A second process started the same way must exit with 0 within 5 s, while
// the first keeps running.
TEST_F(PennockInNamespaces, ASecondCopyEndsAtOnce) {
  ScratchFolder home;
  ::chmod(home.path().c_str(), 0700);
  ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());
  ScopedEnv config("XDG_CONFIG_HOME", home.path().string());
  ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");

  std::vector<std::string> argv = {"ip", "netns", "exec", scanner_.name(), PENNOCK_BINARY};
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  pid_t first = -1;
  ASSERT_EQ(::posix_spawnp(&first, raw[0], nullptr, nullptr, raw.data(), environ), 0);

  // The first copy listens once its dialog stands.
  const std::string socket = ActivationSocketPath(home.path().string(), CPennockApp::kInstanceName);
  // Polls for the activation socket for up to 10 s.
  QElapsedTimer clock;
  clock.start();
  while (!std::filesystem::exists(socket) && clock.elapsed() < 10000) QTest::qWait(20);
  EXPECT_TRUE(std::filesystem::exists(socket));

  clock.restart();
  EXPECT_EQ(devsim::RunCommand(argv), 0);
  EXPECT_LT(clock.elapsed(), 5000);

  // The first copy still runs.
  int status = 0;
  // With WNOHANG, 0 means the first copy has not exited; after this check it is terminated and
  // reaped.
  EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);
  ::kill(first, SIGTERM);
  ::waitpid(first, &status, 0);
}

}  // namespace
