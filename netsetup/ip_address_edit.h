#pragma once
// An IPv4 address field of four octet boxes, as the advanced dialog shows
// the old and the new address.

#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;

namespace wistra {

class IpAddressEdit : public QWidget {
  Q_OBJECT
 public:
  explicit IpAddressEdit(QWidget* parent = nullptr);

  void SetAddress(uint32_t address);
  // Blank boxes count 0.
  uint32_t Address() const;
  void SetReadOnly(bool readOnly);
  QLineEdit* octet(int index) const { return octets_[static_cast<size_t>(index)]; }

 signals:
  // The fourth box reached a value of 100 or more: the address is whole.
  void LastOctetComplete();

 private:
  std::array<QLineEdit*, 4> octets_{};
};

// Makes a box read-only and paints it on the window's background, so that
// it does not look like one to type in.
void SetBoxReadOnly(QLineEdit* box);

}  // namespace wistra
