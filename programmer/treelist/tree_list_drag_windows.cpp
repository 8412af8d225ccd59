/*
 * Sets up the two floating windows of an item drag. Where the platform allows transparency, the
 * drag window builds the lens once on Show from the rows the control paints round the press point,
 * passed pixel by pixel through CTreeListCore::LensPixel, and copies it on each paint; elsewhere
 * it is one opaque row showing the selected row. The drop window is filled blue, cut to an arrow
 * by its mask, and partly transparent where layered.
 */
#include "programmer/treelist/tree_list_drag_windows.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include "programmer/treelist/tree_list_ctrl.h"
#include "programmer/treelist/tree_list_draw.h"

namespace {
constexpr int kLens = 320;
}  // namespace

CTLCDragWnd::CTLCDragWnd(CTreeListCtrl* control)
    : QWidget(nullptr), control_(control), layered_(LayeredWindowsAvailable()) {
  MakeFloatingWindow(this);
  if (layered_) setAttribute(Qt::WA_TranslucentBackground);
}

QImage CTLCDragWnd::BuildLens() const {
  // Painted on a clear picture, so that whatever the rows touch, white
  // included, is told from what they leave alone.
  QImage painted(kLens, kLens, QImage::Format_ARGB32);
  painted.fill(Qt::transparent);
  {
    QPainter painter(&painted);
    control_->PaintLensRows(painter, control_->DragStartPoint());
  }
  QImage lens(kLens, kLens, QImage::Format_ARGB32_Premultiplied);
  for (int j = 0; j < kLens; ++j) {
    const auto* from = reinterpret_cast<const QRgb*>(painted.constScanLine(j));
    auto* to = reinterpret_cast<QRgb*>(lens.scanLine(j));
    for (int k = 0; k < kLens; ++k) {
      // Pixels with zero alpha become the sentinel LensPixel turns transparent; painted ones pass
      // their colour only.
      const uint32_t pixel = qAlpha(from[k]) == 0 ? 0xFFFFFFFFu : (from[k] & 0x00FFFFFFu);
      to[k] = CTreeListCore::LensPixel(k, j, pixel);
    }
  }
  return lens;
}

void CTLCDragWnd::Show() {
  if (layered_) {
    lens_ = BuildLens();
  } else {
    resize(control_->viewport()->width(), control_->GetItemHeight());
  }
  show();
}

void CTLCDragWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (layered_) {
    // Source mode copies the lens alpha instead of blending it over the window's old contents.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, lens_);
    return;
  }
  painter.fillRect(rect(), ColourFromRef(control_->BackgroundColour()));
  control_->PaintSelectedRow(painter, rect());
}

CTLCDropWnd::CTLCDropWnd(CTreeListCtrl*) : QWidget(nullptr), layered_(LayeredWindowsAvailable()) {
  MakeFloatingWindow(this);
  setGeometry(0, 0, 80, 80);
  const QPolygon arrow({QPoint(0, 5), QPoint(6, 5), QPoint(6, 0), QPoint(15, 8), QPoint(6, 16), QPoint(6, 12),
                        QPoint(0, 12)});
  setMask(QRegion(arrow, Qt::OddEvenFill));
}

void CTLCDropWnd::ShowAt(const QPoint& screen) {
  // The arrow's tip is at (15, 8), so it lands at the point minus (3, 1).
  move(screen.x() - 18, screen.y() - 9);
  show();
  if (layered_) setWindowOpacity(160.0 / 255.0);
}

void CTLCDropWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 255));
}
