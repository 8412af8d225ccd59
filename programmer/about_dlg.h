/*
 * Declares Pennock's About box, an AboutBox whose contents are fixed.
 */
#pragma once
// Pennock's About box.

#include "platform/about_box.h"

class CAboutDlg : public AboutBox {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
