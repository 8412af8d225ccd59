/*
 * Builds the main dialog: a tree list in a group box beside a column of Formatter, Scan, About and
 * Update buttons, then DeviceRows over that list with the dialog as host, then a DiscoverySession
 * feeding the rows, and starts the first scan from the constructor. The dialog privately
 * implements both host interfaces. DeviceRows calls back for messages, the version list, the
 * add-device dialog and the Update button's state; UpdateRun calls back for progress dialogs,
 * confirmations and pauses. In done() and the destructor the session goes before the rows.
 * RunPennockDlg fills the options from the application and runs the dialog modally.
 */
#include "programmer/pennock_dlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include "platform/about_box.h"
#include "platform/dialog_support.h"
#include "platform/program_icon.h"
#include "platform/tcp_socket.h"
#include "programmer/about_dlg.h"
#include "programmer/add_device_dlg.h"
#include "programmer/pennock_app.h"
#include "programmer/progress_dlg.h"
#include "programmer/treelist/tree_list_ctrl.h"
#include "programmer/version_select_dlg.h"

namespace {

constexpr char kAboutEntry[] = "&About Pennock...";

}  // namespace

// Only the socket factory is set; every other field keeps its default.
DeviceAccess PennockDlgOptions::DefaultDeviceAccess() {
  DeviceAccess access;
  access.sockets = TcpSocketFactory();
  return access;
}

CPennockDlg::CPennockDlg(PennockDlgOptions options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)) {
  setWindowTitle("Velmira Firmware update");
  setWindowIcon(MakeProgramIcon(ProgramIcon::kPennock));

  auto* layout = new QHBoxLayout(this);
  auto* group = new QGroupBox("Device List", this);
  auto* groupLayout = new QVBoxLayout(group);
  list_ = new CTreeListCtrl(group);
  list_->CopyParentFont();
  groupLayout->addWidget(list_);
  // Stretch factor 1: the group with the list takes any width the dialog gains.
  layout->addWidget(group, 1);

  auto* buttons = new QVBoxLayout;
  formatter_ = new QPushButton("&Formatter", this);
  // Neither Formatter nor Scan becomes the default when focused, so Enter keeps going to Update.
  formatter_->setAutoDefault(false);
  formatter_->setVisible(options_.showFormatter);
  scan_ = new QPushButton("&Scan", this);
  scan_->setAutoDefault(false);
  about_ = AddAboutEntries(this, kAboutEntry, [this] { ShowAbout(); });
  update_ = new QPushButton("&Update", this);
  update_->setDefault(true);
  // Stays off until DeviceRows turns it on through EnableUpdate.
  update_->setEnabled(false);
  buttons->addWidget(formatter_);
  buttons->addWidget(scan_);
  buttons->addStretch();
  buttons->addWidget(about_);
  buttons->addWidget(update_);
  layout->addLayout(buttons);

  connect(formatter_, &QPushButton::clicked, this, [this] { RunFormatter(); });
  connect(scan_, &QPushButton::clicked, this, [this] { StartScan(); });
  connect(update_, &QPushButton::clicked, this, [this] { RunUpdate(); });

  // The private base is reachable here, inside the class; the rows get the dialog as their host.
  IDeviceRowsHost& host = *this;
  rows_ = std::make_unique<DeviceRows>(*list_, options_.collections, options_.access, host);
  rows_->SetManualEntry(options_.manualEntry);
  // Column widths come from both the dialog's and the list's average character width.
  SetUpDeviceListColumns(*list_, fontMetrics().averageCharWidth(), list_->fontMetrics().averageCharWidth());

  // The dialog's size in dialog units, widened once so that every column
  // fits beside a vertical scroll bar.
  list_->setMinimumWidth(list_->TotalColumnWidth() + 2 * list_->frameWidth() +
                         list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_));
  // Dialog units are a quarter of the average character width across and an eighth of the line
  // height down. With a width of 7 and a height of 16 pixels, 301 by 179 gives 526 by 358 pixels.
  // expandedTo lets the minimum size hint win when it is larger; that hint includes the list's
  // minimum width set above.
  const QFontMetrics metrics = fontMetrics();
  const QSize designed(301 * metrics.averageCharWidth() / 4, 179 * metrics.height() / 8);
  resize(designed.expandedTo(minimumSizeHint()));

  // Only the first copy gets a lock, so only it listens for later copies.
  if (options_.instanceLock) activation_.Listen(*options_.instanceLock, [this] { BringForward(); });

  // The session reports to rows_, so it is made after them. BindScan hands the rows its scan, and
  // done() unbinds it.
  session_ = std::make_unique<DiscoverySession>(*rows_, options_.lister, options_.discoveryPort);
  rows_->BindScan(&session_->scan());
  // The first sweep starts during construction, so the list fills without a click.
  StartScan();
}

CPennockDlg::~CPennockDlg() {
  // The session reports to the rows, so it goes first.
  session_.reset();
  rows_.reset();
}

// session_ is null once done() has run, and Scan then does nothing.
void CPennockDlg::StartScan() {
  if (session_) session_->scan().StartScan();
}

// Order: stop the session, unbind the scan, delete every row so their firmware is released, stop
// listening for later copies, then close.
void CPennockDlg::done(int result) {
  session_.reset();
  rows_->BindScan(nullptr);
  rows_->DeleteAllRows();
  activation_.Close();
  QDialog::done(result);
}

void CPennockDlg::ShowAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CPennockDlg::RunFormatter() {
  // The dialog's own message sink fills in when the Formatter options have none.
  FormatterOptions formatterOptions = options_.formatter;
  if (!formatterOptions.messages) formatterOptions.messages = options_.messages;
  {
    // The inner scope destroys the Formatter before the catalogs are rebuilt and the scan
    // restarts.
    CDlgFormatter formatter(std::move(formatterOptions), this);
    formatter.SetSh2aLayout(options_.formatterLayout);
    formatter.SetBootImageLayout(options_.formatterBinary);
    formatter.exec();
  }
  // With no reload hook the catalogs stay as they were, but a new scan still runs.
  if (options_.reloadCollections) options_.reloadCollections();
  StartScan();
}

void CPennockDlg::BringForward() {
  if (isMinimized()) showNormal();
  // An open About box or message stays in front of the dialog.
  QWidget* front = QApplication::activeModalWidget();
  if (!front) front = this;
  front->raise();
  front->activateWindow();
}

void CPennockDlg::RunUpdate() {
  // No sweep may clear the rows while they are programmed.
  if (session_) session_->scan().StopRescan();
  // This copy of the access redirects messages for this run only. Each text is passed by reference
  // to the dialog's thread, which holds only because the worker waits for the box.
  DeviceAccess access = options_.access;
  // The jobs' messages come from their worker: shown in a box all the same,
  // the worker waiting for the user.
  access.messages = [this](const std::string& text) { CallOnThreadOf(this, [this, &text] { ShowMessage(text); }); };
  IUpdateRunHost& host = *this;
  // Run returns once the checked rows have been handled, each job in a modal progress dialog.
  UpdateRun run(*list_, *rows_, std::move(access), host);
  run.Run();
}

// Hands the job and its function to a modal progress dialog and returns its DoModal result.
int32_t CPennockDlg::RunProgressJob(JobRecord& job, const JobFunction& function) {
  CProgressDlg progress(this);
  progress.SetJob(&job, function);
  return progress.DoModal();
}

bool CPennockDlg::Confirm(const std::string& text) { return AskOkCancel(this, text); }

// Negative times become zero, and the sleep blocks the dialog's own thread.
void CPennockDlg::Wait(int32_t milliseconds) {
  // The devices restart meanwhile; the window waits with them, as it did
  // for each job.
  QThread::msleep(static_cast<unsigned long>(milliseconds < 0 ? 0 : milliseconds));
}

// The cell comes in list coordinates and is turned into screen coordinates so that the selector
// opens over it. On anything but OK, false is returned and *chosen is left as it was.
bool CPennockDlg::ChooseVersion(const TLRect& cell, const std::vector<std::string>& versions,
                                const std::string& current, std::string* chosen) {
  const TLPoint topLeft = list_->ClientToScreenPoint({cell.left, cell.top});
  CVersionSelect select(QRect(topLeft.x, topLeft.y, cell.Width(), cell.Height()), this);
  for (const std::string& version : versions) select.AddVersion(version);
  select.SetCurrentVersion(current);
  if (select.exec() != QDialog::Accepted) return false;
  *chosen = select.GetChosenVersion();
  return true;
}

// On cancel nothing is written to octet or typeText.
bool CPennockDlg::AskNewDevice(uint8_t* octet, std::string* typeText) {
  CDlgAddDevice add(this);
  if (add.exec() != QDialog::Accepted) return false;
  *octet = add.octet();
  *typeText = add.typeText();
  return true;
}

void CPennockDlg::EnableUpdate(bool on) { update_->setEnabled(on); }

// A sink from the options takes every message instead of a box.
void CPennockDlg::ShowMessage(const std::string& text) {
  if (options_.messages) {
    options_.messages(text);
    return;
  }
  // Over the progress dialog while a job runs.
  QWidget* front = QApplication::activeModalWidget();
  ShowMessageBox(front ? front : this, text);
}

void CPennockDlg::SetWaitCursor(bool on) { ShowWaitCursor(on); }

// The lambdas hold app by reference, which is valid because exec() runs the dialog to its end
// inside this function. Lister, port and device access keep the option defaults.
void RunPennockDlg(CPennockApp& app) {
  PennockDlgOptions options;
  const CCommandLineInfoEx& line = app.commandLine();
  options.formatterLayout = line.m_bFormatterLayout;
  options.showFormatter = line.m_bShowFormatter;
  options.formatterBinary = line.m_bFormatterBinary;
  options.manualEntry = line.m_bManualEntry;
  options.collections = [&app](DeviceFamily family) { return app.collection(family); };
  options.reloadCollections = [&app] { app.ReloadFirmwareCollections(); };
  options.formatter.profilePath = app.profile().path();
  options.instanceLock = app.instanceLock();
  CPennockDlg dialog(options);
  dialog.exec();
}
