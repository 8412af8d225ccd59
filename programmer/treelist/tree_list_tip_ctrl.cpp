/*
 * The Qt side of the tip: a tool-tip widget owned by the control that lends the core its font
 * measuring, screen mapping, geometry, opacity and two basic timers, and paints the text. The core
 * makes every decision. This class carries out its calls and sends timer ticks back to it.
 */
#include "programmer/treelist/tree_list_tip_ctrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

#include "programmer/treelist/tree_list_ctrl.h"
#include "programmer/treelist/tree_list_draw.h"

CTreeListTipCtrl::CTreeListTipCtrl(CTreeListCtrl* control)
    : QWidget(control, Qt::ToolTip), control_(control), core_(*this, LayeredWindowsAvailable()) {
  MakeFloatingWindow(this);
}

// font_ both measures and paints the tip text, so the width the core uses matches the drawn text
// only if this runs before a tip is shown.
void CTreeListTipCtrl::CopyControlFont() {
  font_ = control_->font();
  setFont(font_);
}

int32_t CTreeListTipCtrl::MeasureTipText(const std::string& text) const {
  return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
}

TLPoint CTreeListTipCtrl::TipClientToScreen(TLPoint point) const { return control_->ClientToScreenPoint(point); }

void CTreeListTipCtrl::PlaceTip(const TLRect& screen) {
  setGeometry(ToQRect(screen));
  show();
  repaint();
}

void CTreeListTipCtrl::SetTipOpacity(int32_t alpha) {
  if (core_.layered()) setWindowOpacity(alpha / 255.0);
}

void CTreeListTipCtrl::StartTipTimer(int32_t id, int32_t milliseconds) {
  (id == TLTIP_FADEIN ? fadeIn_ : fadeOut_).start(milliseconds, this);
}

void CTreeListTipCtrl::StopTipTimer(int32_t id) { (id == TLTIP_FADEIN ? fadeIn_ : fadeOut_).stop(); }

void CTreeListTipCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == fadeIn_.timerId()) {
    core_.OnTimer(TLTIP_FADEIN);
  } else if (event->timerId() == fadeOut_.timerId()) {
    core_.OnTimer(TLTIP_FADEOUT);
  } else {
    QWidget::timerEvent(event);
  }
}

void CTreeListTipCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(255, 255, 240));
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(font_);
  // The insets of 2 on the left and 3 on the right add up to the 5 pixels the core adds to the
  // measured text width.
  DrawTextFlags(painter, rect().adjusted(2, 0, -3, 0), QString::fromStdString(core_.text()),
                TLDT_SINGLELINE | TLDT_VCENTER);
}
