// Writes the programs' icons as the files a desktop installs, in the layout
// of its icon theme:
//   write_program_icons FOLDER
// gives FOLDER/<size>x<size>/apps/pennock.png and .../wistra.png.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "platform/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_program_icons FOLDER\n");
    return 2;
  }
  struct Program {
    ProgramIcon icon;
    const char* name;
  };
  const Program programs[] = {{ProgramIcon::kPennock, "pennock"}, {ProgramIcon::kWistra, "wistra"}};
  for (int size : kProgramIconSizes) {
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1x%1/apps").arg(size);
    if (!QDir().mkpath(folder)) {
      std::fprintf(stderr, "write_program_icons: cannot make %s\n", folder.toLocal8Bit().constData());
      return 1;
    }
    for (const Program& program : programs) {
      const QString file = folder + QLatin1Char('/') + QLatin1String(program.name) + QStringLiteral(".png");
      if (!DrawProgramIcon(program.icon, size).save(file, "PNG")) {
        std::fprintf(stderr, "write_program_icons: cannot write %s\n", file.toLocal8Bit().constData());
        return 1;
      }
    }
  }
  return 0;
}
