#include "netsetup/about_dlg.h"

#include "netsetup/file_version_info.h"

namespace wistra {

namespace {

// The template's text stays as it is when the version cannot be read.
QString VersionLine() {
  Ref<IFileVersionInfo> info;
  if (!CreateFileVersionInfo(nullptr, &info)) return "Wistra Version %s";
  return QString::fromStdString(AboutVersionText(info->GetValue("ProductVersion")));
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : AboutBox("Velmira Wistra", ProgramIcon::kWistra, VersionLine(), parent) {}

}  // namespace wistra
