#pragma once
// Wistra's About box: the product version from the program's own version
// resource.

#include "platform/about_box.h"

namespace wistra {

class CAboutDlg : public AboutBox {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace wistra
