#pragma once
// Wistra's main dialog: the devices that answer the discovery sweep, one row
// per reply, and the change procedure for the selected row.

#include <QDialog>
#include <memory>
#include <vector>

#include "netsetup/address_change.h"
#include "netsetup/device_scan.h"
#include "platform/return_sock.h"

class QPushButton;
class QTreeWidget;

namespace wistra {

struct WistraDlgOptions {
  bool advanced = false;
  InterfaceLister lister = ListLocalInterfaces;
  uint16_t discoveryPort = DiscoveryPort;
  ChangeOptions change;
};

class CWistraDlg : public QDialog, private IChangeHost {
  Q_OBJECT
 public:
  explicit CWistraDlg(WistraDlgOptions options, QWidget* parent = nullptr);
  ~CWistraDlg() override;

  // Clears the list and sweeps every local subnet once.
  void StartWistraScan();
  // The change procedure for the selected row.
  ChangeOutcome ChangeDeviceAddress();
  void ShowAbout();

  // One datagram from the scan socket.
  void OnScanReply(std::span<const uint8_t> datagram);

  QTreeWidget* list() const { return list_; }
  QPushButton* changeButton() const { return change_; }
  QPushButton* aboutButton() const { return about_; }
  const std::vector<DeviceRow>& rows() const { return rows_; }

 private:
  // IChangeHost
  std::unique_ptr<IAddressDialog> CreateAddressDialog(AddressDialogForm form) override;
  void ShowMessage(const std::string& text) override;
  void SetWaitCursor(bool on) override;
  void ClearDeviceList() override;
  void ForgetNeighbour(uint32_t address) override;
  void Pause(int32_t milliseconds) override;
  TcpClient::Pump Pump() override;
  std::string SettingsPath() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The three columns share the list's width as the widths of the device
  // list's layout relate.
  void FitColumns();

  WistraDlgOptions options_;
  CReturnSock scanSocket_;
  QTreeWidget* list_ = nullptr;
  QPushButton* scan_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* about_ = nullptr;
  // The row records, in the list's order.
  std::vector<DeviceRow> rows_;
};

}  // namespace wistra
