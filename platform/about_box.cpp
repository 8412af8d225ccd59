/*
 * Builds the About dialog: the program icon at the top left, a column with the version line and
 * the maker's notice, and a vertical OK button that accepts. AddAboutEntries ties one show
 * callback to three entries on a host dialog: a button the caller places, an F1 shortcut and a
 * context-menu entry.
 */
#include "platform/about_box.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(const QString& title, ProgramIcon program, const QString& version, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  const QIcon icon = MakeProgramIcon(program);
  setWindowIcon(icon);
  auto* layout = new QHBoxLayout(this);
  icon_ = new QLabel(this);
  // Uses the same icon as the window, drawn at 32 by 32.
  icon_->setPixmap(icon.pixmap(32, 32));
  layout->addWidget(icon_, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  version_ = new QLabel(version, this);
  texts->addWidget(version_);
  texts->addWidget(new QLabel(kMakerNotice, this));
  layout->addLayout(texts);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QString AboutBox::versionText() const { return version_->text(); }

QPushButton* AddAboutEntries(QWidget* dialog, const QString& text, std::function<void()> show) {
  auto* button = new QPushButton(text, dialog);
  // Keeps the About button from becoming the host dialog's default button.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, dialog, show);
  // One action serves the context menu and F1.
  auto* action = new QAction(text, dialog);
  action->setShortcut(QKeySequence::HelpContents);
  action->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(action, &QAction::triggered, dialog, show);
  dialog->addAction(action);
  // The dialog's own actions, this one among them, become its context menu.
  dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
  return button;
}
