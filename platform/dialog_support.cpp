#include "platform/dialog_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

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

bool AskOkCancel(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, parent ? parent->windowTitle() : QString(), QString::fromStdString(text),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

void CallOnThreadOf(QObject* context, const std::function<void()>& call) {
  if (QThread::currentThread() == context->thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}
