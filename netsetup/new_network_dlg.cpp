/*
 * A modal dialog with two rows of four octet boxes: the stored address, read-only, and the new
 * address, where only network octets are editable. Callers fill a NewNetworkModel through the
 * setters before exec, exec copies the model into the boxes, and Change hands the typed text back
 * to the model. The model may refuse the text, in which case the dialog stays open. The result is
 * read afterwards through GetNewNetwork.
 */
#include "netsetup/new_network_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace wistra {

NewNetworkAddrDlg::NewNetworkAddrDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Network address");
  auto* grid = new QGridLayout(this);
  // The caption goes in column 0, the boxes in columns 1, 3, 5 and 7, and the dots in columns 2, 4
  // and 6, which is why the button row spans eight columns.
  auto row = [&](int line, const char* caption, std::array<QLineEdit*, 4>* boxes, bool readOnly) {
    grid->addWidget(new QLabel(caption, this), line, 0);
    for (int i = 0; i < 4; ++i) {
      if (i > 0) grid->addWidget(new QLabel(".", this), line, 2 * i);
      auto* box = new QLineEdit(this);
      box->setAlignment(Qt::AlignCenter);
      box->setReadOnly(readOnly);
      box->setValidator(new QIntValidator(0, 255, box));
      (*boxes)[static_cast<size_t>(i)] = box;
      grid->addWidget(box, line, 2 * i + 1);
    }
  };
  row(0, "Stored network address", &stored_, true);
  row(1, "New network address", &typed_, false);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* change = buttons->addButton("Change", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  // Cancel is the default button and Change is not auto-default, so Enter in a box activates
  // Cancel, never Change.
  change->setAutoDefault(false);
  cancel->setDefault(true);
  connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(buttons, 2, 0, 1, 8);
}

bool NewNetworkAddrDlg::SetDeviceAddress(uint32_t address) {
  model_.deviceAddress = address;
  return true;
}

bool NewNetworkAddrDlg::SetNewNetwork(uint32_t address, uint32_t mask) {
  model_.newAddress = address;
  model_.mask = mask;
  return true;
}

bool NewNetworkAddrDlg::GetNewNetwork(uint32_t* address, uint32_t* mask) const {
  *address = model_.newAddress;
  *mask = model_.mask;
  return true;
}

// The boxes are filled here rather than in the constructor, so the setters must run before exec
// for their values to show.
int NewNetworkAddrDlg::exec() {
  FillControls();
  return QDialog::exec();
}

void NewNetworkAddrDlg::FillControls() {
  for (int i = 0; i < 4; ++i) {
    QLineEdit* typed = typed_[static_cast<size_t>(i)];
    stored_[static_cast<size_t>(i)]->setText(QString::number(model_.StoredOctet(i)));
    typed->setText(QString::number(model_.NewOctet(i)));
    const bool editable = model_.IsNetworkOctet(i);
    typed->setReadOnly(!editable);
    // NoFocus keeps Tab from stopping on the host octets the user cannot edit.
    typed->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
  }
}

void NewNetworkAddrDlg::OnChange() {
  std::array<std::string, 4> typed;
  for (size_t i = 0; i < 4; ++i) {
    QLineEdit* box = typed_[i];
    // An octet above 255 is refused where it was typed.
    if (!box->isReadOnly() && !box->text().isEmpty() && !box->hasAcceptableInput()) {
      box->setFocus();
      box->selectAll();
      return;
    }
    typed[i] = box->text().toStdString();
  }
  // The model receives the raw text of all four boxes; on refusal, focus returns to the first box
  // and the dialog stays open.
  if (!model_.SetTypedOctets(typed)) {
    typed_[0]->setFocus();
    QMessageBox::warning(this, windowTitle(), "Loopback address(127.x.x.x) is not accepted");
    return;
  }
  accept();
}

}  // namespace wistra
