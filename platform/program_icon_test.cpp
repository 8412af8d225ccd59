// The programs' icons: drawn in every size a window system asks for, not
// empty, and told apart. They are also written to the build folder for a
// person to look at.

#include "platform/program_icon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace {

QGuiApplication& Application() {
  static int argc = 1;
  static char name[] = "icon-test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// Pixels that are not fully transparent.
int Painted(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return painted;
}

TEST(ProgramIcon, EachProgramHasItsOwnIconInEverySize) {
  Application();
  struct Case {
    ProgramIcon program;
    const char* file;
  };
  const Case cases[] = {{ProgramIcon::kWistra, "icon-wistra"}, {ProgramIcon::kPennock, "icon-pennock"}};
  const QString folder = QStringLiteral(VELMIRA_BINARY_DIR "/screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QIcon icon = MakeProgramIcon(c.program);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 128}) {
      SCOPED_TRACE(size);
      const QImage image = icon.pixmap(size, size).toImage();
      EXPECT_EQ(image.size(), QSize(size, size));
      // A badge that fills most of its square, transparent at the corners.
      EXPECT_GT(Painted(image), size * size * 3 / 4);
      EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
    EXPECT_TRUE(icon.pixmap(128, 128).save(folder + "/" + c.file + ".png", "PNG"));
  }
  EXPECT_NE(MakeProgramIcon(ProgramIcon::kWistra).pixmap(32, 32).toImage(),
            MakeProgramIcon(ProgramIcon::kPennock).pixmap(32, 32).toImage());
}

}  // namespace
