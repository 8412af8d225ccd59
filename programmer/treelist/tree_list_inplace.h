#pragma once
// The in-place controls laid over a cell while it is edited: a read-only
// display, a text box and a drop-down list. They belong to the control,
// stay hidden and disabled between edits, and tell the control when the
// focus leaves them.

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

class CTreeListCtrl;

class CTreeListStaticCtrl : public QWidget {
 public:
  explicit CTreeListStaticCtrl(CTreeListCtrl* control);
  void SetText(const QString& text);
  const QString& text() const { return text_; }
  // 0 left, 1 centre, 2 right.
  void SetAlignment(int alignment) { alignment_ = alignment; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CTreeListCtrl* control_;
  QString text_;
  int alignment_ = 0;
};

class CTreeListEditCtrl : public QLineEdit {
 public:
  explicit CTreeListEditCtrl(CTreeListCtrl* control);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CTreeListCtrl* control_;
};

class CTreeListComboCtrl : public QComboBox {
 public:
  explicit CTreeListComboCtrl(CTreeListCtrl* control);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CTreeListCtrl* control_;
};
