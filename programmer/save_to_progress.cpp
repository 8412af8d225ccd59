/*
 * Draws a progress bar widget from three free functions that turn a range and a position into a
 * whole percentage, a pixel split and a label. SetRange and SetPos only store values; SetPos asks
 * Qt for a repaint only when the percentage changes or a range change is still unpainted, and
 * counts each such request. paintEvent fills the two parts, draws the label twice under different
 * clips so it takes each part's text colour, then frames the widget.
 */
#include "programmer/save_to_progress.h"

#include <QPainter>
#include <cstdio>

uint32_t ProgressPercent(uint32_t lower, uint32_t upper, uint32_t position) {
  // The subtraction happens in 32 bits only after position > lower is known, then the product is
  // taken in 64 bits: lower 0, upper 4,000,000,000, position 3,000,000,000 gives 300,000,000,000 /
  // 4,000,000,000 = 75, where a 32-bit product would wrap.
  if (upper <= lower || position <= lower) return 0;
  const uint64_t percent = uint64_t{position - lower} * 100 / (upper - lower);
  return percent > 100 ? 100 : static_cast<uint32_t>(percent);
}

int32_t ProgressSplit(int32_t width, uint32_t lower, uint32_t upper, uint32_t position) {
  if (width <= 0 || upper <= lower || position <= lower) return 0;
  // Done in double so large byte counts keep their share: width 200 at half the range gives 100; a
  // position past upper gives a share above 1, and x is then held at width.
  const double share = static_cast<double>(position - lower) / static_cast<double>(upper - lower);
  const double x = static_cast<double>(width) * share;
  return x >= width ? width : static_cast<int32_t>(x);
}

std::string ProgressText(uint32_t percent) {
  char text[16];
  std::snprintf(text, sizeof text, "%u%%", percent);
  return text;
}

CSaveToProgress::CSaveToProgress(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CSaveToProgress::sizeHint() const { return {200, fontMetrics().height() + 6}; }

void CSaveToProgress::SetRange(uint32_t lower, uint32_t upper) {
  lower_ = lower;
  upper_ = upper;
  repaintPending_ = true;
}

// The percentage is compared before and after: in 0..1000, moving from 5 to 6 stays at 0% and asks
// for nothing. repaintPending_ starts true and SetRange sets it without painting, so the next
// SetPos always repaints.
void CSaveToProgress::SetPos(uint32_t position) {
  const uint32_t before = Percent();
  position_ = position;
  if (Percent() == before && !repaintPending_) return;
  repaintPending_ = false;
  ++repaints_;
  update();
}

void CSaveToProgress::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  const int32_t split = ProgressSplit(area.width(), lower_, upper_, position_);
  const QRect filled(area.left(), area.top(), split, area.height());
  const QRect empty(area.left() + split, area.top(), area.width() - split, area.height());
  painter.fillRect(filled, palette().color(QPalette::Highlight));
  painter.fillRect(empty, palette().color(QPalette::Button));

  const QString text = QString::fromStdString(ProgressText(Percent()));
  painter.setClipRect(filled);
  painter.setPen(palette().color(QPalette::HighlightedText));
  painter.drawText(area, Qt::AlignCenter, text);
  // Same text, same rectangle, new clip: the part of the label over the empty area gets the button
  // text colour.
  painter.setClipRect(empty);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(area, Qt::AlignCenter, text);

  // Clipping goes off first so the frame covers the whole widget; adjusted by -1 to keep its right
  // and bottom edges inside the rect.
  painter.setClipping(false);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}
