#include "programmer/version_select_dlg.h"

#include <QTimer>

CVersionList::CVersionList(CVersionSelect* dialog) : QComboBox(dialog), dialog_(dialog) {}

void CVersionList::hidePopup() {
  QComboBox::hidePopup();
  dialog_->OnPopupClosed();
}

CVersionSelect::CVersionSelect(const QRect& cell, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), cell_(cell) {
  list_ = new CVersionList(this);
  // A pick, also of the entry already shown, is the choice.
  connect(list_, &QComboBox::activated, this, [this](int index) {
    chosenText_ = list_->itemText(index).toStdString();
    chosen_ = true;
  });
}

void CVersionSelect::AddVersion(const std::string& text) { versions_.push_back(text); }

void CVersionSelect::SetCurrentVersion(const std::string& text) { current_ = text; }

std::string CVersionSelect::GetChosenVersion() const {
  if (chosen_) return chosenText_;
  // Confirmed unchanged: the entry that was preselected, not an empty text
  // that would leave the row without firmware.
  return list_->currentText().toStdString();
}

void CVersionSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  setGeometry(cell_);
  list_->setGeometry(0, 0, cell_.width(), cell_.height());
  for (const std::string& text : versions_) list_->addItem(QString::fromStdString(text));
  // The entry whose text begins with the current version.
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->itemText(i).startsWith(QString::fromStdString(current_))) {
      list_->setCurrentIndex(i);
      break;
    }
  }
  list_->show();
  list_->setFocus();
  QTimer::singleShot(0, list_, [this] { list_->showPopup(); });
}

void CVersionSelect::OnPopupClosed() {
  if (closing_) return;
  closing_ = true;
  // The pick, when there is one, is reported right after the list closes.
  QTimer::singleShot(0, this, [this] {
    if (chosen_) {
      accept();
    } else {
      reject();
    }
  });
}
