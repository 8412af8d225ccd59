/*
 * Implements the main dialog: a list of devices found by a UDP broadcast sweep, with buttons to
 * rescan, change the selected device's address and open the About box. The constructor builds the
 * widgets, routes the scan socket's datagrams to OnScanReply and starts the first sweep. Each
 * parsed reply appends one list item and one DeviceRow, so rows_ and the list's top-level items
 * share indices. ChangeDeviceAddress relies on this when it hands the selected index to the change
 * procedure, with the dialog itself as IChangeHost. An event filter on the list's viewport refits
 * the columns whenever the viewport is resized.
 */
#include "netsetup/wistra_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "netsetup/about_dlg.h"
#include "netsetup/address_dialogs.h"
#include "netsetup/stored_network.h"
#include "platform/about_box.h"
#include "platform/dialog_support.h"
#include "platform/neighbour_cache.h"
#include "platform/program_icon.h"
#include "platform/version_resource.h"

namespace wistra {

namespace {

constexpr char kAboutEntry[] = "&About Wistra...";

// The columns' widths in the device list's layout: "Type", "IP addr" and
// "MAC addr".
constexpr std::array<int, 3> kColumnBases = {56, 74, 112};
// The total is 242; column i gets kColumnBases[i] / 242 of the viewport.
constexpr int kColumnBaseTotal = kColumnBases[0] + kColumnBases[1] + kColumnBases[2];

// Wide enough that, shared out as the bases say, every column shows the
// longest text it can hold, with a vertical scroll bar beside the rows.
int MinimumListWidth(const QTreeWidget* list) {
  // Each column needs a viewport of at least its padded text width times 242 over its base,
  // rounded up. For example, a 100-pixel text in the 56 column needs (24200 + 55) / 56 = 433
  // pixels. The largest of the three results is used.
  const QFontMetrics metrics = list->fontMetrics();
  const std::array<const char*, 3> longest = {"TZ4100K", "255.255.255.255", "DD-DD-DD-DD-DD-DD"};
  const int padding = 4 * metrics.averageCharWidth();
  int viewport = 0;
  for (size_t i = 0; i < longest.size(); ++i) {
    const int text = metrics.horizontalAdvance(QString::fromLatin1(longest[i])) + padding;
    viewport = std::max(viewport, (text * kColumnBaseTotal + kColumnBases[i] - 1) / kColumnBases[i]);
  }
  // Viewport width plus the frame on both sides plus the vertical scroll bar's width.
  return viewport + 2 * list->frameWidth() +
         list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
}

}  // namespace

CWistraDlg::CWistraDlg(WistraDlgOptions options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)) {
  setWindowTitle("Velmira network setup");
  setWindowIcon(MakeProgramIcon(ProgramIcon::kWistra));
  auto* layout = new QHBoxLayout(this);

  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({"Type", "IP addr", "MAC addr"});
  list_->setMinimumWidth(MinimumListWidth(list_));
  // Resizes of the viewport reach eventFilter, which refits the columns.
  list_->viewport()->installEventFilter(this);
  layout->addWidget(list_, 1);

  auto* buttons = new QVBoxLayout;
  scan_ = new QPushButton("&Scan", this);
  scan_->setDefault(true);
  auto* close = new QPushButton("Close", this);
  close->setVisible(false);
  change_ = new QPushButton("&Change to...", this);
  change_->setEnabled(false);
  // Scan is the default button and Change never becomes one, so Enter rescans rather than starting
  // a change.
  change_->setAutoDefault(false);
  buttons->addWidget(scan_);
  buttons->addWidget(change_);
  buttons->addWidget(close);
  buttons->addStretch();
  about_ = AddAboutEntries(this, kAboutEntry, [this] { ShowAbout(); });
  buttons->addWidget(about_);
  layout->addLayout(buttons);

  // The size of the dialog's layout in dialog units, in this font.
  const QFontMetrics metrics = fontMetrics();
  // A dialog unit is a quarter of the average character width across and an eighth of the line
  // height down. With 8 and 16 pixels this gives 462 by 330.
  resize(231 * metrics.averageCharWidth() / 4, 165 * metrics.height() / 8);

  connect(scan_, &QPushButton::clicked, this, [this] { StartWistraScan(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(change_, &QPushButton::clicked, this, [this] { ChangeDeviceAddress(); });
  // Change is enabled only while a row is selected; ClearDeviceList also disables it.
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this] { change_->setEnabled(!list_->selectedItems().isEmpty()); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem*, int) { ChangeDeviceAddress(); });

  // The callback is set before the first sweep so that replies are handled from the start; the
  // sender is not used.
  scanSocket_.SetCallback(
      [this](std::span<const uint8_t> data, const DatagramPeer&) { OnScanReply(data); });
  // The first sweep runs here in the constructor, so the interface lister is called once before
  // the dialog is shown.
  StartWistraScan();
}

// Closes the scan socket while the list that its callback fills still exists.
CWistraDlg::~CWistraDlg() { scanSocket_.Close(); }

void CWistraDlg::StartWistraScan() {
  // The socket is created on first use and kept open for later sweeps; broadcast is enabled only
  // when creation succeeds.
  if (!scanSocket_.IsOpen()) {
    if (scanSocket_.Create()) scanSocket_.SetBroadcast(true);
  }
  // The list is cleared even when no socket could be opened, so a failed rescan leaves an empty
  // list rather than stale rows.
  ClearDeviceList();
  if (!scanSocket_.IsOpen()) return;
  SendScanRequests(
      options_.lister,
      [this](uint32_t address, uint16_t port, std::span<const uint8_t> data) {
        return scanSocket_.SendTo(address, port, data);
      },
      options_.discoveryPort);
}

void CWistraDlg::OnScanReply(std::span<const uint8_t> datagram) {
  // Datagrams that do not parse are dropped. Identical replies are not merged; each becomes its
  // own row.
  std::optional<DeviceRow> row = ParseScanReply(datagram);
  if (!row) return;
  // The item is appended last, in arrival order, matching the push_back below so that the list and
  // rows_ keep the same indices.
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, QString::fromStdString(TypeText(row->kind)));
  item->setText(1, QString::fromStdString(AddressText(row->address)));
  item->setText(2, QString::fromStdString(MacColumnText(row->mac)));
  rows_.push_back(std::move(*row));
}

ChangeOutcome CWistraDlg::ChangeDeviceAddress() {
  QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // -1 stands for no selection. Otherwise this is the item's position among the top-level items,
  // which is also its position in rows_.
  int32_t index = selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
  // Works on a copy, so the advanced flag is set for this call without touching options_.
  ChangeOptions change = options_.change;
  change.advanced = options_.advanced;
  return wistra::ChangeDeviceAddress(rows_, index, *this, change);
}

void CWistraDlg::ShowAbout() {
  CAboutDlg about(this);
  about.exec();
}

bool CWistraDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) FitColumns();
  // The base result is returned, so the event still reaches the viewport.
  return QDialog::eventFilter(watched, event);
}

void CWistraDlg::FitColumns() {
  const int width = list_->viewport()->width();
  // Nothing is done while the viewport has no width yet, such as before it is laid out.
  if (width <= 0) return;
  int used = 0;
  for (size_t i = 0; i + 1 < kColumnBases.size(); ++i) {
    // Integer division rounds the first two columns down. At 500 pixels they get 28000 / 242 = 115
    // and 37000 / 242 = 152, leaving 233 for the last.
    const int column = width * kColumnBases[i] / kColumnBaseTotal;
    list_->setColumnWidth(static_cast<int>(i), column);
    used += column;
  }
  // The last column takes what rounding left, so nothing scrolls sideways.
  list_->setColumnWidth(static_cast<int>(kColumnBases.size()) - 1, width - used);
}

std::unique_ptr<IAddressDialog> CWistraDlg::CreateAddressDialog(AddressDialogForm form) {
  switch (form) {
    case AddressDialogForm::Advanced:
      return std::make_unique<CAdvAddrSetDlg>(this);
    case AddressDialogForm::WithSerial:
      return std::make_unique<CAddrSetDlg>(true, this);
    case AddressDialogForm::WithoutSerial:
      return std::make_unique<CAddrSetDlg>(false, this);
  }
  // Reached only for a value outside the three named forms.
  return nullptr;
}

void CWistraDlg::ShowMessage(const std::string& text) { ShowMessageBox(this, text); }

void CWistraDlg::SetWaitCursor(bool on) { ShowWaitCursor(on); }

void CWistraDlg::ClearDeviceList() {
  list_->clear();
  rows_.clear();
  change_->setEnabled(false);
}

void CWistraDlg::ForgetNeighbour(uint32_t address) { FlushNeighbourEntry(address); }

// Blocks the GUI thread for the whole pause; no events are processed meanwhile.
void CWistraDlg::Pause(int32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TcpClient::Pump CWistraDlg::Pump() {
  // Painting and socket notices go on; clicks wait until the procedure ends.
  return [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

std::string CWistraDlg::SettingsPath() {
  // Returns an empty path when none can be derived from the executable's location.
  return GetSettingsPath(OwnExecutablePath()).value_or(std::string());
}

}  // namespace wistra
