#include "platform/dialog_support.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QThread>

namespace {

// Room the window manager takes in a title bar beside the title: the
// window's icon and three buttons, each about two text lines wide.
int TitleBarChrome(const QFontMetrics& metrics) { return 8 * metrics.height(); }

}  // namespace

// A spacer across the box's grid is the one width its layout keeps.
void WidenForTitle(QMessageBox& box) {
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  const int wanted = metrics.horizontalAdvance(box.windowTitle()) + TitleBarChrome(metrics);
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

void ShowMessageBox(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, parent ? parent->windowTitle() : QString(), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  WidenForTitle(box);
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
  WidenForTitle(box);
  return box.exec() == QMessageBox::Ok;
}

void CallOnThreadOf(QObject* context, const std::function<void()>& call) {
  if (QThread::currentThread() == context->thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}
