#pragma once
// The address dialogs of the change procedure. The simple dialog has two
// forms: with the serial-port group for Qex processors and Harva devices
// ("QEX settings") and without it for KV-41 units ("Address setting"); both
// let the user choose only the host octet inside the stored network. The
// advanced dialog takes any address but a loopback one and the last three
// octets of a new MAC address. What they accept is decided by the models.

#include <QDialog>
#include <array>
#include <functional>

#include "netsetup/address_change.h"
#include "netsetup/address_dialog_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wistra {

class IpAddressEdit;

class CAddrSetDlgBase : public QDialog, public IAddressDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

  void SetStoredNetwork(uint32_t network, uint32_t mask) override {
    model_.SetStoredNetwork(network, mask);
  }
  void SetCurrentAddress(uint32_t address, const std::string& mac) override {
    model_.SetCurrentAddress(address, mac);
  }
  void SetSerial(const SerialSettings&) override {}
  bool GetSerial(SerialSettings*) override { return false; }
  void GetNewAddress(uint32_t* address, std::string* mac) override {
    model_.GetNewAddress(address, mac);
  }
  int32_t DoModal() override;

  const AddressDialogModel& model() const { return model_; }
  // The message boxes the checks show; tests replace them.
  using MessageHook = std::function<void(const QString& text)>;
  void SetMessageHook(MessageHook hook) { message_ = std::move(hook); }

  // "&Change": reads the controls and closes with kIdOk when they pass.
  virtual void OnChange() = 0;
  // Puts the model's values into the controls.
  virtual void FillControls() = 0;

 protected:
  void Message(const QString& text, bool information = false);

  AddressDialogModel model_;
  MessageHook message_;
};

class CAddrSetDlg : public CAddrSetDlgBase {
  Q_OBJECT
 public:
  // With serial settings: the Qex form; without: the KV-41 form.
  explicit CAddrSetDlg(bool withSerial, QWidget* parent = nullptr);

  void SetSerial(const SerialSettings& serial) override { serial_.SetSerial(serial); }
  bool GetSerial(SerialSettings* serial) override { return serial_.GetSerial(serial); }

  void OnChange() override;
  void FillControls() override;

  QLineEdit* hostOctet() const { return hostOctet_; }
  QLineEdit* networkPart() const { return networkPart_; }
  QComboBox* baudList() const { return baud_; }
  QComboBox* bitsList() const { return bits_; }
  QComboBox* parityList() const { return parity_; }

 private:
  bool ReadControls();
  void OnChangeNetwork();

  bool withSerial_;
  SerialSettingsModel serial_;
  QLabel* currentAddress_ = nullptr;
  QLabel* currentMac_ = nullptr;
  QLineEdit* networkPart_ = nullptr;
  QLineEdit* hostOctet_ = nullptr;
  QPushButton* changeNetwork_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* bits_ = nullptr;
  QComboBox* parity_ = nullptr;
};

class CAdvAddrSetDlg : public CAddrSetDlgBase {
  Q_OBJECT
 public:
  explicit CAdvAddrSetDlg(QWidget* parent = nullptr);

  void OnChange() override;
  void FillControls() override;

  IpAddressEdit* newAddress() const { return newAddress_; }
  QLineEdit* newMacOctet(int index) const { return newMac_[static_cast<size_t>(index)]; }

 private:
  bool ReadControls();

  IpAddressEdit* currentAddress_ = nullptr;
  std::array<QLineEdit*, 6> currentMac_{};
  IpAddressEdit* newAddress_ = nullptr;
  std::array<QLineEdit*, 6> newMac_{};
};

}  // namespace wistra
