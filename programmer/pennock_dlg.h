#pragma once
// Pennock's main dialog: the devices the discovery scan finds, one row each
// in a tree list with the KV-13 units behind a Qex processor or Harva device
// as child rows, their loaded and latest firmware, and a check box per row
// that marks it for the Update.

#include <QDialog>
#include <memory>
#include <string>

#include "platform/activation_listener.h"
#include "platform/discovery_protocol.h"
#include "platform/local_interfaces.h"
#include "programmer/device_rows.h"
#include "programmer/formatter_dlg.h"
#include "programmer/update_run.h"
#include "programmer/firmware/srecord.h"
#include "programmer/protocol/discovery_session.h"

class CPennockApp;
class CTreeListCtrl;
class QPushButton;

struct PennockDlgOptions {
  // The command line's flags.
  bool formatterLayout = false;
  bool showFormatter = false;
  bool formatterBinary = false;
  bool manualEntry = false;
  // The application's firmware catalogs, and how they are built again once
  // the Formatter has written a package.
  FirmwareCollections collections;
  std::function<void()> reloadCollections;
  // The Formatter's settings and file dialogs.
  FormatterOptions formatter;
  // What the scan sweeps and where the devices listen.
  InterfaceLister lister = ListLocalInterfaces;
  uint16_t discoveryPort = DiscoveryPort;
  DeviceAccess access = DefaultDeviceAccess();
  // Messages to the user; empty: a modal message box.
  MessageSink messages;
  // Held by the first copy: later copies bring this dialog forward.
  const InstanceLock* instanceLock = nullptr;

  static DeviceAccess DefaultDeviceAccess();
};

class CPennockDlg : public QDialog, private IDeviceRowsHost, private IUpdateRunHost {
  Q_OBJECT
 public:
  explicit CPennockDlg(PennockDlgOptions options, QWidget* parent = nullptr);
  ~CPennockDlg() override;

  // Empties the list and sweeps every local subnet, again every 5 seconds
  // until a device answers.
  void StartScan();
  void ShowAbout();
  // "&Formatter": the Formatter in the command line's layout, then the
  // catalogs again and a new scan, so that a package just built is offered.
  void RunFormatter();
  // A later copy of the program asked for this window.
  void BringForward();
  // "&Update": programs every checked row, each in its progress dialog.
  void RunUpdate();

  CTreeListCtrl* list() const { return list_; }
  DeviceRows& rows() const { return *rows_; }
  // Null once the dialog has closed.
  DiscoverySession* session() const { return session_.get(); }
  QPushButton* formatterButton() const { return formatter_; }
  QPushButton* scanButton() const { return scan_; }
  QPushButton* updateButton() const { return update_; }
  QPushButton* aboutButton() const { return about_; }

  // Closing stops the scan and deletes every row, which releases the
  // firmware the rows hold.
  void done(int result) override;

 private:
  // IDeviceRowsHost
  void EnableUpdate(bool on) override;
  void ShowMessage(const std::string& text) override;
  void SetWaitCursor(bool on) override;
  bool ChooseVersion(const TLRect& cell, const std::vector<std::string>& versions, const std::string& current,
                     std::string* chosen) override;
  bool AskNewDevice(uint8_t* octet, std::string* typeText) override;
  // IUpdateRunHost
  int32_t RunProgressJob(JobRecord& job, const JobFunction& function) override;
  bool Confirm(const std::string& text) override;
  void Wait(int32_t milliseconds) override;

  PennockDlgOptions options_;
  CTreeListCtrl* list_ = nullptr;
  QPushButton* formatter_ = nullptr;
  QPushButton* scan_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* about_ = nullptr;
  std::unique_ptr<DeviceRows> rows_;
  std::unique_ptr<DiscoverySession> session_;
  ActivationListener activation_;
};

// The main dialog over the application's flags and catalogs, run modally.
void RunPennockDlg(CPennockApp& app);
