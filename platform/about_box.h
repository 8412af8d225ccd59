#pragma once
// The programs' About boxes and how they are reached. A box shows the
// program icon beside a version line and the maker's notice, with an "OK"
// button. The window system's own menu cannot be extended here, so a main
// dialog offers the box through a button of its own, F1 and its context
// menu.

#include <QDialog>
#include <QString>
#include <functional>

#include "platform/program_icon.h"

class QLabel;
class QPushButton;

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  AboutBox(const QString& title, ProgramIcon program, const QString& version, QWidget* parent);

  QString versionText() const;
  // The program icon it shows.
  const QLabel* iconLabel() const { return icon_; }

 private:
  QLabel* icon_ = nullptr;
  QLabel* version_ = nullptr;
};

// The maker's notice of every About box.
inline constexpr char kMakerNotice[] = "Orvane Corp.";

// Makes the About button (the caller places it), and F1 and a context-menu
// entry with the same text on `dialog`; all three run `show`.
QPushButton* AddAboutEntries(QWidget* dialog, const QString& text, std::function<void()> show);
