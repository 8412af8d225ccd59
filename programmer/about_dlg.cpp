/*
 * Builds Pennock's About box from AboutBox with fixed title, icon and version line.
 */
#include "programmer/about_dlg.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : AboutBox("Velmira Update", ProgramIcon::kPennock, "Velmira update version 1.000", parent) {}
