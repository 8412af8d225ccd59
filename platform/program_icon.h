#pragma once
// The programs' own icons, drawn in code so that no image file has to travel
// with a program: the window icon and the picture in each About box.

#include <QIcon>

enum class ProgramIcon {
  kWistra,   // the network setup tool
  kPennock,  // the firmware programmer
};

// The icon in the sizes a window system asks for (16 to 128 pixels). Needs a
// running QGuiApplication.
QIcon MakeProgramIcon(ProgramIcon program);
