/*
 * Builds the Qt windows of the simple and advanced address dialogs and ties them to the models,
 * which hold every value and decide what is accepted. DoModal puts the model's values into the
 * controls and then runs the dialog, so the interface setters must come first. "&Change" calls
 * OnChange, which reads the controls back through ReadControls and accepts only when every check
 * passes; otherwise a message or a focused box keeps the dialog open. The simple dialog keeps the
 * address in AddressDialogModel and the serial texts in SerialSettingsModel, and the advanced one
 * edits the whole address and the last three MAC octets. Messages go to the hook when one is set,
 * otherwise to a message box.
 */
#include "netsetup/address_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "netsetup/ip_address_edit.h"
#include "netsetup/new_network_dlg.h"
#include "netsetup/stored_network.h"
#include "platform/dialog_support.h"
#include "platform/version_resource.h"

namespace wistra {

namespace {

QLabel* SunkenLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// "&Change" and the default "Cancel".
QDialogButtonBox* ChangeCancelButtons(CAddrSetDlgBase* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  // "&Change" runs OnChange instead of accepting directly, so a failed check can keep the dialog
  // open. With Cancel as the default button, Enter rejects.
  QPushButton* change = buttons->addButton("&Change", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  change->setAutoDefault(false);
  cancel->setDefault(true);
  QObject::connect(change, &QPushButton::clicked, dialog, [dialog] { dialog->OnChange(); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}

void FillList(QComboBox* list, std::span<const std::string_view> entries) {
  for (std::string_view entry : entries) {
    // The size is passed explicitly because a string_view need not end in a null character.
    list->addItem(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
  }
}

// The returned views point into `storage`, so it must outlive them and must not change while they
// are used. It is cleared first so a reused vector holds only this list's entries.
std::vector<std::string_view> Entries(const QComboBox* list, std::vector<std::string>* storage) {
  storage->clear();
  for (int i = 0; i < list->count(); ++i) storage->push_back(list->itemText(i).toStdString());
  return {storage->begin(), storage->end()};
}

// Selects the first entry that begins with `text`, case ignored; leaves the
// list without a selection when none does.
void SelectWithPrefix(QComboBox* list, const std::string& text) {
  std::vector<std::string> storage;
  std::vector<std::string_view> entries = Entries(list, &storage);
  // FindEntryWithPrefix gives -1 when no entry matches, and setCurrentIndex(-1) leaves the combo
  // box with no current item.
  list->setCurrentIndex(FindEntryWithPrefix(entries, text));
}

// The selected entry's text; a list without a selection keeps what the
// device reported, so that an unchanged setting goes back unchanged.
void ReadList(const QComboBox* list, std::string* text) {
  // For example, a device reporting 115200 has no baud entry, so the text stays "115200" and
  // GetSerial returns it.
  if (list->currentIndex() >= 0) *text = list->currentText().toStdString();
}

// Selects the whole text of a box whenever it gets the focus.
class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        // Selecting is deferred to the event loop so it runs after the box has handled its own
        // focus-in. Returning false lets the event still reach the box.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
      }
    }
    return false;
  }
};

}  // namespace

int32_t CAddrSetDlgBase::DoModal() {
  FillControls();
  // exec's result is mapped to the interface's kIdOk or kIdCancel.
  return exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}

void CAddrSetDlgBase::Message(const QString& text, bool information) {
  if (message_) {
    // With a hook set, the text goes only there, and the information flag has no effect.
    message_(text);
    return;
  }
  QMessageBox box(information ? QMessageBox::Information : QMessageBox::Warning, windowTitle(),
                  text, QMessageBox::Ok, this);
  WidenForTitle(box);
  box.exec();
}

CAddrSetDlg::CAddrSetDlg(bool withSerial, QWidget* parent)
    : CAddrSetDlgBase(parent), withSerial_(withSerial) {
  setWindowTitle(withSerial ? "QEX settings" : "Address setting");
  auto* layout = new QVBoxLayout(this);

  auto* ipGroup = new QGroupBox("IP address settings", this);
  auto* ipGrid = new QGridLayout(ipGroup);
  currentAddress_ = SunkenLabel("", ipGroup);
  ipGrid->addWidget(new QLabel("Current IP Address :", ipGroup), 0, 0);
  ipGrid->addWidget(currentAddress_, 0, 1, 1, 2);

  networkPart_ = new QLineEdit(ipGroup);
  SetBoxReadOnly(networkPart_);
  networkPart_->setAlignment(Qt::AlignCenter);
  // Only the host octet can be edited; the network part is shown but takes no focus.
  networkPart_->setFocusPolicy(Qt::NoFocus);
  hostOctet_ = new QLineEdit(ipGroup);
  hostOctet_->setAlignment(Qt::AlignCenter);
  // The validator lets through only digits, including an empty text, which SetNewHostOctet reads
  // as 0 and refuses.
  hostOctet_->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), hostOctet_));
  auto* newLabel = new QLabel("New &IP Address :", ipGroup);
  newLabel->setBuddy(hostOctet_);
  auto* newAddress = new QHBoxLayout;
  newAddress->addWidget(networkPart_, 3);
  newAddress->addWidget(hostOctet_, 1);
  ipGrid->addWidget(newLabel, 1, 0);
  ipGrid->addLayout(newAddress, 1, 1);
  // Created hidden, and nothing shows it: the stored network changes by
  // editing the settings file.
  changeNetwork_ = new QPushButton("Change &Network", ipGroup);
  changeNetwork_->setVisible(false);
  connect(changeNetwork_, &QPushButton::clicked, this, [this] { OnChangeNetwork(); });
  ipGrid->addWidget(changeNetwork_, 1, 2);

  // The placeholder stays until FillControls puts the model's MAC here.
  currentMac_ = SunkenLabel("??????", ipGroup);
  ipGrid->addWidget(new QLabel("MAC Address :", ipGroup), 2, 0);
  ipGrid->addWidget(currentMac_, 2, 1, 1, 2);
  layout->addWidget(ipGroup);

  auto* serialGroup = new QGroupBox("Serial port settings", this);
  auto* serialGrid = new QGridLayout(serialGroup);
  baud_ = new QComboBox(serialGroup);
  if (withSerial) {
    FillList(baud_, SerialSettingsModel::kBaudEntries);
  } else {
    FillList(baud_, SerialSettingsModel::kBaudEntriesWithoutSerial);
  }
  bits_ = new QComboBox(serialGroup);
  FillList(bits_, SerialSettingsModel::kBitsEntries);
  parity_ = new QComboBox(serialGroup);
  FillList(parity_, SerialSettingsModel::kParityEntries);
  const char* labels[] = {"&Baud rate:", "Bit &length:", "&Parity:"};
  QComboBox* lists[] = {baud_, bits_, parity_};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(labels[i], serialGroup);
    label->setBuddy(lists[i]);
    // The lists start disabled; FillControls enables them only when the device gave serial
    // settings.
    lists[i]->setEnabled(false);
    serialGrid->addWidget(label, i, 0);
    serialGrid->addWidget(lists[i], i, 1);
  }
  layout->addWidget(serialGroup);
  // In the KV-41 form the lists are filled but never shown.
  serialGroup->setVisible(withSerial);

  layout->addWidget(ChangeCancelButtons(this));
  hostOctet_->setFocus();
}

void CAddrSetDlg::FillControls() {
  currentAddress_->setText(QString::fromStdString(model_.CurrentAddressText()));
  currentMac_->setText(QString::fromStdString(model_.CurrentMacText()));
  networkPart_->setText(QString::fromStdString(model_.NewNetworkPartText()));
  hostOctet_->setText(QString::fromStdString(model_.NewHostOctetText()));
  // Without settings from the device the default texts "38400", "8" and "None" are selected.
  SelectWithPrefix(baud_, serial_.baudText);
  SelectWithPrefix(bits_, serial_.bitsText);
  SelectWithPrefix(parity_, serial_.parityText);
  for (QComboBox* list : {baud_, bits_, parity_}) list->setEnabled(serial_.hasSerial);
}

bool CAddrSetDlg::ReadControls() {
  // The host octet is checked first; when it fails, the serial texts are not read and the dialog
  // stays open with the box selected.
  if (!model_.SetNewHostOctet(hostOctet_->text().toStdString())) {
    hostOctet_->setFocus();
    hostOctet_->selectAll();
    Message(kInvalidHostOctetMessage);
    return false;
  }
  ReadList(baud_, &serial_.baudText);
  ReadList(bits_, &serial_.bitsText);
  ReadList(parity_, &serial_.parityText);
  return true;
}

void CAddrSetDlg::OnChange() {
  if (!ReadControls()) return;
  if (model_.IsInStoredNetwork()) {
    accept();
    return;
  }
  Message(QString::fromStdString(model_.OutsideNetworkMessage()), true);
  model_.MoveIntoStoredNetwork();
  FillControls();
}

void CAddrSetDlg::OnChangeNetwork() {
  NewNetworkAddrDlg dialog(this);
  dialog.SetDeviceAddress(model_.currentIp);
  dialog.SetNewNetwork(model_.newIp, model_.storedMask);
  if (dialog.exec() != QDialog::Accepted) return;
  uint32_t address = 0;
  uint32_t mask = 0;
  dialog.GetNewNetwork(&address, &mask);
  model_.newIp = address;
  // The stored network is taken from the new address and the mask already stored, then written to
  // the settings file only when a path for it is found.
  model_.storedNetwork = address & model_.storedMask;
  FillControls();
  if (std::optional<std::string> path = GetSettingsPath(OwnExecutablePath())) {
    WriteStoredNetwork(*path, model_.newIp, model_.storedMask);
  }
}

CAdvAddrSetDlg::CAdvAddrSetDlg(QWidget* parent) : CAddrSetDlgBase(parent) {
  setWindowTitle("Address settings (advanced mode)");
  auto* layout = new QVBoxLayout(this);
  auto* selectAll = new SelectAllOnFocus(this);

  // Builds six boxes joined by "-" labels. The first three, the maker's prefix, are always
  // read-only, and the other three are editable only when `editableTail` is true. Each box is wide
  // enough for three zeros plus a margin.
  auto macRow = [&](QWidget* group, std::array<QLineEdit*, 6>* boxes, bool editableTail) {
    auto* row = new QHBoxLayout;
    for (size_t i = 0; i < boxes->size(); ++i) {
      if (i > 0) row->addWidget(new QLabel("-", group));
      auto* box = new QLineEdit(group);
      box->setAlignment(Qt::AlignCenter);
      box->setFixedWidth(box->fontMetrics().horizontalAdvance("000") + 12);
      if (!editableTail || i < 3) {
        SetBoxReadOnly(box);
        box->setFocusPolicy(Qt::NoFocus);
      }
      (*boxes)[i] = box;
      row->addWidget(box);
    }
    row->addStretch();
    return row;
  };

  auto* oldGroup = new QGroupBox("Old Settings", this);
  auto* oldGrid = new QGridLayout(oldGroup);
  currentAddress_ = new IpAddressEdit(oldGroup);
  currentAddress_->SetReadOnly(true);
  oldGrid->addWidget(new QLabel("IP Address", oldGroup), 0, 0);
  oldGrid->addWidget(currentAddress_, 0, 1);
  oldGrid->addWidget(new QLabel("MAC Address", oldGroup), 1, 0);
  oldGrid->addLayout(macRow(oldGroup, &currentMac_, false), 1, 1);
  layout->addWidget(oldGroup);

  auto* newGroup = new QGroupBox("New Settings", this);
  auto* newGrid = new QGridLayout(newGroup);
  newAddress_ = new IpAddressEdit(newGroup);
  newGrid->addWidget(new QLabel("IP Address", newGroup), 0, 0);
  newGrid->addWidget(newAddress_, 0, 1);
  newGrid->addWidget(new QLabel("MAC Address", newGroup), 1, 0);
  newGrid->addLayout(macRow(newGroup, &newMac_, true), 1, 1);
  layout->addWidget(newGroup);
  layout->addWidget(ChangeCancelButtons(this));

  // Typing aids: a whole address or MAC octet moves on to the next field.
  connect(newAddress_, &IpAddressEdit::LastOctetComplete, this,
          [this] { focusNextChild(); });
  // Only the editable octets get select-on-focus and move on after two characters. textEdited
  // fires only on the user's typing, so FillControls filling the boxes never moves the focus.
  for (size_t i = 3; i < newMac_.size(); ++i) {
    QLineEdit* box = newMac_[i];
    box->installEventFilter(selectAll);
    connect(box, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (text.size() >= 2) focusNextChild();
    });
  }
  newAddress_->octet(0)->setFocus();
}

void CAdvAddrSetDlg::FillControls() {
  currentAddress_->SetAddress(model_.currentIp);
  newAddress_->SetAddress(model_.newIp);
  for (size_t i = 0; i < 6; ++i) {
    currentMac_[i]->setText(QString::fromStdString(model_.currentMac[i]));
    newMac_[i]->setText(QString::fromStdString(model_.newMac[i]));
  }
}

// The loopback check comes first and shows a message, while a bad MAC octet only focuses and
// selects its box. All six boxes are read, the read-only prefix included, and the model changes
// only when every check passes.
bool CAdvAddrSetDlg::ReadControls() {
  uint32_t address = newAddress_->Address();
  if (IsLoopbackAddress(address)) {
    newAddress_->octet(0)->setFocus();
    Message(kLoopbackRefusedMessage);
    return false;
  }
  std::array<std::string, 6> mac;
  for (size_t i = 0; i < newMac_.size(); ++i) {
    mac[i] = newMac_[i]->text().toStdString();
    if (!IsMacOctetText(mac[i])) {
      newMac_[i]->setFocus();
      newMac_[i]->selectAll();
      return false;
    }
  }
  model_.newIp = address;
  model_.newMac = mac;
  return true;
}

void CAdvAddrSetDlg::OnChange() {
  if (ReadControls()) accept();
}

}  // namespace wistra
