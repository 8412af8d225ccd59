/*
 * Implements the Add device dialog: the constructor lays out the octet field and the type list,
 * and accept() parses the octet with ParseOctet before letting the dialog close. octet_,
 * typeIndex_ and typeText_ are set only by an OK that parses, so until then the getters give their
 * defaults.
 */
#include "programmer/add_device_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialog_support.h"

namespace {

constexpr const char* kDeviceTypes[] = {"QEX", "KV-41"};

}  // namespace

// Only blanks are trimmed, only digits may lie between; the check after each digit stops before
// overflow: "  7 " gives 7, "0255" gives 255, "256" fails at its third digit, "1 2" fails at the
// inner blank. On failure *octet is left untouched.
bool ParseOctet(const std::string& text, uint8_t* octet) {
  // Blanks around the number are allowed, as in any number field.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  uint32_t value = 0;
  for (size_t i = first; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (value > 255) return false;
  }
  *octet = static_cast<uint8_t>(value);
  return true;
}

CDlgAddDevice::CDlgAddDevice(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Add device");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* grid = new QGridLayout;
  octetEdit_ = new QLineEdit("0", this);
  octetEdit_->setMaxLength(8);
  typeList_ = new QComboBox(this);
  for (const char* type : kDeviceTypes) typeList_->addItem(type);
  typeList_->setCurrentIndex(0);
  grid->addWidget(new QLabel("IP address : 192.168.0.", this), 0, 0);
  grid->addWidget(octetEdit_, 0, 1);
  grid->addWidget(new QLabel("Device type :", this), 1, 0);
  grid->addWidget(typeList_, 1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddDevice::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAddDevice::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  octetEdit_->setFocus();
  octetEdit_->selectAll();
}

void CDlgAddDevice::accept() {
  uint8_t octet = 0;
  // On a bad octet the message is shown and the text reselected; returning without QDialog::accept
  // keeps the dialog open.
  if (!ParseOctet(octetEdit_->text().toStdString(), &octet)) {
    ShowMessageBox(this, kOctetRangeMessage);
    octetEdit_->setFocus();
    octetEdit_->selectAll();
    return;
  }
  octet_ = octet;
  typeIndex_ = typeList_->currentIndex();
  typeText_ = typeList_->currentText().toStdString();
  // The fields are stored before QDialog::accept, so they are ready when exec returns.
  QDialog::accept();
}
