#pragma once
// Wistra's About box: the product version from the program's own version
// resource.

#include <QDialog>

class QLabel;

namespace wistra {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  QString versionText() const;
  // The program icon it shows.
  const QLabel* iconLabel() const { return icon_; }

 private:
  QLabel* icon_ = nullptr;
  QLabel* version_ = nullptr;
};

}  // namespace wistra
