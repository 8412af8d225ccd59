/*
 * Builds a row of four validated octet boxes separated by dots, and converts between them and a
 * 32-bit address whose most significant byte is the first box. Read-only mode reuses
 * SetBoxReadOnly, which also repaints the background; leaving it restores a default palette.
 */
#include "netsetup/ip_address_edit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace wistra {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (size_t i = 0; i < octets_.size(); ++i) {
    if (i > 0) layout->addWidget(new QLabel(".", this));
    auto* box = new QLineEdit(this);
    box->setValidator(new QIntValidator(0, 255, box));
    box->setMaxLength(3);
    box->setAlignment(Qt::AlignCenter);
    // The width fits four digit advances plus margin, while the maximum length of 3 caps the
    // digits.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance("0000") + 12);
    layout->addWidget(box);
    octets_[i] = box;
  }
  // textEdited fires only on user edits, so SetAddress never emits LastOctetComplete. A value of
  // 100 or more already has three digits, so it cannot grow further.
  connect(octets_[3], &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.toUInt() >= 100) emit LastOctetComplete();
  });
}

void IpAddressEdit::SetAddress(uint32_t address) {
  for (size_t i = 0; i < octets_.size(); ++i) {
    // For 0xC0A80009, box 0 shifts by 24 and gives 192, and box 3 shifts by 0 and gives 9.
    octets_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFFu));
  }
}

uint32_t IpAddressEdit::Address() const {
  uint32_t address = 0;
  for (QLineEdit* box : octets_) address = (address << 8) | (box->text().toUInt() & 0xFFu);
  return address;
}

void IpAddressEdit::SetReadOnly(bool readOnly) {
  for (QLineEdit* box : octets_) {
    if (readOnly) {
      SetBoxReadOnly(box);
    } else {
      box->setReadOnly(false);
      // A default-constructed palette undoes the background that SetBoxReadOnly set.
      box->setPalette(QPalette());
    }
  }
}

void SetBoxReadOnly(QLineEdit* box) {
  box->setReadOnly(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  box->setPalette(palette);
}

}  // namespace wistra
