#pragma once
// The choice of a row's firmware: a drop-down list of the family's versions
// laid over the row's "Latest version" cell and opened at once. Picking an
// entry ends it with OK, closing the list without a pick (Escape, a click
// elsewhere) with Cancel.

#include <QComboBox>
#include <QDialog>
#include <QRect>
#include <string>
#include <vector>

class CVersionSelect;

// The drop-down list, which tells its dialog when it closes.
class CVersionList : public QComboBox {
 public:
  CVersionList(CVersionSelect* dialog);
  void hidePopup() override;

 private:
  CVersionSelect* dialog_;
};

class CVersionSelect : public QDialog {
  Q_OBJECT
 public:
  // `cell` in screen coordinates.
  CVersionSelect(const QRect& cell, QWidget* parent = nullptr);

  // Before exec.
  void AddVersion(const std::string& text);
  void SetCurrentVersion(const std::string& text);
  // After OK: the picked entry, or the preselected one when the user
  // confirmed it unchanged.
  std::string GetChosenVersion() const;

  QComboBox* list() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class CVersionList;
  void OnPopupClosed();

  QRect cell_;
  std::vector<std::string> versions_;
  std::string current_;
  CVersionList* list_ = nullptr;
  bool chosen_ = false;
  bool closing_ = false;
  std::string chosenText_;
  bool opened_ = false;
};
