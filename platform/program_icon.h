#pragma once
// The programs' own icons, drawn in code so that no image file has to travel
// with a program: the window icon and the picture in each About box.

#include <QIcon>
#include <QImage>

enum class ProgramIcon {
  kWistra,   // the network setup tool
  kPennock,  // the firmware programmer
};

// The sizes in which the icon is drawn, in pixels.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128};

// The icon in the sizes a window system asks for (16 to 128 pixels). Needs a
// running QGuiApplication.
QIcon MakeProgramIcon(ProgramIcon program);

// One size of it; needs no application object, so the build can write the
// icon files a desktop installs.
QImage DrawProgramIcon(ProgramIcon program, int size);
