#include "netsetup/about_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "netsetup/file_version_info.h"
#include "platform/program_icon.h"

namespace wistra {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Velmira Wistra");
  const QIcon program = MakeProgramIcon(ProgramIcon::kWistra);
  setWindowIcon(program);
  auto* layout = new QHBoxLayout(this);
  icon_ = new QLabel(this);
  icon_->setPixmap(program.pixmap(32, 32));
  layout->addWidget(icon_, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  // The template's text stays as it is when the version cannot be read.
  version_ = new QLabel("Wistra Version %s", this);
  Ref<IFileVersionInfo> info;
  if (CreateFileVersionInfo(nullptr, &info)) {
    version_->setText(QString::fromStdString(AboutVersionText(info->GetValue("ProductVersion"))));
  }
  texts->addWidget(version_);
  texts->addWidget(new QLabel("Orvane Corp.", this));
  layout->addLayout(texts);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QString CAboutDlg::versionText() const { return version_->text(); }

}  // namespace wistra
