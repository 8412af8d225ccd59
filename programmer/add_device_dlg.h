#pragma once
// "Add device": a device typed in by hand (switch E), as the last octet of an
// address in 192.168.0.x and a type, "QEX" or "KV-41".

#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

// The message for an octet that is no number from 0 to 255.
inline constexpr char kOctetRangeMessage[] = "Please enter an integer between 0 and 255.";

// The octet field's text as a number 0-255; false for anything else.
bool ParseOctet(const std::string& text, uint8_t* octet);

class CDlgAddDevice : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgAddDevice(QWidget* parent = nullptr);

  // After OK.
  uint8_t octet() const { return octet_; }
  int32_t typeIndex() const { return typeIndex_; }
  const std::string& typeText() const { return typeText_; }

  QLineEdit* octetEdit() const { return octetEdit_; }
  QComboBox* typeList() const { return typeList_; }

  // OK takes the fields; an octet out of range keeps the dialog open.
  void accept() override;

 private:
  uint8_t octet_ = 0;
  int32_t typeIndex_ = 0;
  std::string typeText_;
  QLineEdit* octetEdit_ = nullptr;
  QComboBox* typeList_ = nullptr;
};
