#include "platform/dialog_support.h"

#include <QApplication>
#include <QMessageBox>

void ShowMessageBox(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, parent ? parent->windowTitle() : QString(), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.exec();
}

void ShowWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}
