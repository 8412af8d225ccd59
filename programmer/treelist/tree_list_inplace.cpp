/*
 * In-place editors for tree list cells: a painted read-only text box, a line edit and a combo box,
 * each a child of the control and prepared hidden and disabled. Each reports focus loss to the
 * control with Qt's focus reason after the base class has handled it, and the combo also passes a
 * user's choice on to OnComboSelEndOk.
 */
#include "programmer/treelist/tree_list_inplace.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "programmer/treelist/tree_list_ctrl.h"

namespace {

// Hidden and disabled until an edit opens the control.
void Prepare(QWidget* widget) {
  widget->hide();
  widget->setEnabled(false);
}

}  // namespace

CTreeListStaticCtrl::CTreeListStaticCtrl(CTreeListCtrl* control) : QWidget(control), control_(control) {
  // Strong focus lets the read-only display take focus by tab or click like the editors.
  setFocusPolicy(Qt::StrongFocus);
  Prepare(this);
}

void CTreeListStaticCtrl::SetText(const QString& text) {
  text_ = text;
  update();
}

void CTreeListStaticCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect area = rect().adjusted(3, 1, -4, 0);
  // Text sits inset 3 left, 1 top and 4 right; too small a box shows just the frame.
  if (area.isEmpty()) return;
  // 2 is right, 1 centre, any other value left.
  const int horizontal = alignment_ == 2 ? Qt::AlignRight : alignment_ == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

void CTreeListStaticCtrl::keyPressEvent(QKeyEvent* event) {
  // The display has nothing to move over: arrows stop here.
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CTreeListStaticCtrl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  control_->InPlaceFocusLost(event->reason());
}

CTreeListEditCtrl::CTreeListEditCtrl(CTreeListCtrl* control) : QLineEdit(control), control_(control) {
  Prepare(this);
}

void CTreeListEditCtrl::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  control_->InPlaceFocusLost(event->reason());
}

CTreeListComboCtrl::CTreeListComboCtrl(CTreeListCtrl* control) : QComboBox(control), control_(control) {
  Prepare(this);
  connect(this, &QComboBox::activated, this, [this](int) { control_->OnComboSelEndOk(); });
}

void CTreeListComboCtrl::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  control_->InPlaceFocusLost(event->reason());
}
