#pragma once
// Dialog 132, "Network address": the user edits the network octets of the
// proposed address; the stored network is written back by the caller.

#include <QDialog>
#include <array>

#include "netsetup/address_dialog_model.h"

class QLineEdit;

namespace wistra {

class NewNetworkAddrDlg : public QDialog {
  Q_OBJECT
 public:
  explicit NewNetworkAddrDlg(QWidget* parent = nullptr);

  bool SetDeviceAddress(uint32_t address);
  bool SetNewNetwork(uint32_t address, uint32_t mask);
  bool GetNewNetwork(uint32_t* address, uint32_t* mask) const;

  int exec() override;

 private:
  void FillControls();
  void OnChange();

  NewNetworkModel model_;
  std::array<QLineEdit*, 4> stored_{};
  std::array<QLineEdit*, 4> typed_{};
};

}  // namespace wistra
