#include "platform/widget_testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "platform/about_box.h"

// The font configuration library keeps caches for the life of the process
// that the leak checker would report at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

QApplication& TestWidgetApplication() {
  static int argc = 1;
  static char name[] = "velmira-widget-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

ModalDriver::ModalDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start(20);
}

void ModalDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || next_ >= steps_.size()) return;
  // A window the driver already acted on may still be closing; a new one may
  // come up at the same address, so the mark is on the object.
  if (modal->property("modalDriverDone").toBool()) return;
  modal->setProperty("modalDriverDone", true);
  steps_[next_++](modal);
}

bool SaveScreenshot(QWidget* window, const std::string& name) {
  const QString folder = QStringLiteral(VELMIRA_BINARY_DIR "/screenshots");
  if (!QDir().mkpath(folder)) return false;
  const QImage image = window->grab().toImage();
  if (image.isNull()) return false;
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  if (!image.save(path, "PNG")) return false;
  const QImage written(path);
  if (written.isNull()) return false;
  const QRgb first = written.pixel(0, 0);
  for (int y = 0; y < written.height(); ++y) {
    for (int x = 0; x < written.width(); ++x) {
      if (written.pixel(x, y) != first) return true;
    }
  }
  return false;
}


std::vector<std::string> AboutBoxesFromButtonAndF1(QWidget* dialog, QAbstractButton* button,
                                                   const std::string& name) {
  std::vector<std::string> seen;
  auto about = [&](QWidget* modal) {
    auto* box = qobject_cast<AboutBox*>(modal);
    if (!box) {
      seen.push_back("not an About box");
    } else if (box->iconLabel()->pixmap().isNull() || box->windowIcon().isNull()) {
      seen.push_back("no icon");
    } else {
      seen.push_back(box->windowTitle().toStdString() + " / " + box->versionText().toStdString());
      if (seen.size() == 1 && !SaveScreenshot(box, name)) seen.back() += " (no screenshot)";
    }
    modal->close();
  };
  ModalDriver driver({about, about});
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) return {"dialog not active"};
  button->click();
  // The window system gives the focus back to the main dialog.
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) return {"dialog not active after the button"};
  QTest::keyClick(dialog, Qt::Key_F1);
  return seen;
}
