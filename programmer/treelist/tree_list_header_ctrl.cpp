/*
 * Paints the tree list's column header and forwards its mouse input to CTreeListHeaderCore, which
 * the owning CTreeListCtrl holds and which reaches back through the CTreeListHeaderHost methods
 * here for cursors, repaints and the two floating drag windows. paintEvent draws the background,
 * then the scrolled span of all columns, then each visible cell. PaintCaptionContent lays out the
 * sort mark, image and caption, and the drag window reuses it so the floating copy matches the
 * cell. The header registers as the core's host when built and withdraws when destroyed.
 */
#include "programmer/treelist/tree_list_header_ctrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include "programmer/treelist/tree_list_ctrl.h"
#include "programmer/treelist/tree_list_draw.h"

namespace {

// A raised 3-D frame: highlight top and left, shadow bottom and right.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& highlight, const QColor& shadow) {
  // Highlight lines stop one pixel short, so the shadow lines, drawn second at full length, own
  // the bottom-left and top-right corner pixels.
  painter.setPen(highlight);
  painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
  painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1);
  painter.setPen(shadow);
  painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

// 160 of 255, about 0.63, applied only when layered windows are available.
constexpr double kFloatingOpacity = 160.0 / 255.0;

}  // namespace

// ------------------------------------------------------------ CTLHDragWnd

CTLHDragWnd::CTLHDragWnd(CTreeListHeaderCtrl* header, int32_t column)
    : QWidget(nullptr), header_(header), column_(column), layered_(LayeredWindowsAvailable()) {
  MakeFloatingWindow(this);
  setFont(header->GetHeaderFont());
}

void CTLHDragWnd::Show() {
  show();
  // Opacity is set after show() and only when layered; otherwise the window stays opaque and
  // paintEvent draws a framed face instead.
  if (layered_) setWindowOpacity(kFloatingOpacity);
}

void CTLHDragWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  // A translucent window is filled flat with the shadow colour; an opaque one imitates a raised
  // header cell.
  if (layered_) {
    painter.fillRect(client, header_->shadowColour());
  } else {
    painter.fillRect(client, header_->faceColour());
    Draw3dRect(painter, client, header_->highlightColour(), header_->shadowColour());
  }
  // Same 2-left, 3-right padding that PaintCell gives a cell, so the caption lands where it sat in
  // the header.
  header_->PaintCaptionContent(painter, client.adjusted(2, 0, -3, 0), column_);
}

// ------------------------------------------------------------ CTLHDropWnd

CTLHDropWnd::CTLHDropWnd(CTreeListHeaderCtrl* header) : QWidget(nullptr), layered_(LayeredWindowsAvailable()) {
  MakeFloatingWindow(this);
  // Fixed 80x80 window; the mask leaves only the two arrows, so the red fill shows as arrows
  // alone.
  setGeometry(0, 0, 80, 80);
  const QPolygon down({QPoint(8, 0), QPoint(8, 4), QPoint(11, 4), QPoint(6, 9), QPoint(1, 4), QPoint(4, 4),
                       QPoint(4, 0), QPoint(6, 0), QPoint(0, 0)});
  const QPolygon up({QPoint(8, 0), QPoint(8, -4), QPoint(12, -4), QPoint(6, -10), QPoint(0, -4), QPoint(4, -4),
                     QPoint(4, 0), QPoint(6, 0), QPoint(0, 0)});
  // The down tip is at local (6,9); the up arrow, tip at (6,-10), moves down by drop, so a
  // 20-pixel header gives drop 41 and puts the up tip at local row 31.
  const int drop = 21 + header->GetHeaderHeight();
  setMask(QRegion(down, Qt::OddEvenFill).united(QRegion(up.translated(0, drop), Qt::OddEvenFill)));
}

void CTLHDropWnd::ShowAt(const QPoint& point) {
  // x-6 puts both tips on the point's column; y-11 puts the down tip at point.y-2, just above the
  // header, and the up tip (local 11 + header height) at point.y + header height.
  move(point.x() - 6, point.y() - 11);
  show();
  if (layered_) setWindowOpacity(kFloatingOpacity);
}

void CTLHDropWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(255, 0, 0));
}

// ----------------------------------------------------- CTreeListHeaderCtrl

CTreeListHeaderCtrl::CTreeListHeaderCtrl(CTreeListCtrl* control)
    : QWidget(control),
      control_(control),
      faceColour_(palette().color(QPalette::Button)),
      highlightColour_(palette().color(QPalette::Light)),
      shadowColour_(palette().color(QPalette::Dark)),
      sortMarkImages_(LoadTreeListImages(kBitmapSortMarks)),
      captionImages_(LoadTreeListImages(kBitmapCaptionImages)),
      resizeCursor_(LoadTreeListCursor(kCursorDivider)),
      hiddenColumnResizeCursor_(LoadTreeListCursor(kCursorHiddenDivider)) {
  // Tracking delivers moves with no button held, so the core can change to the divider cursors
  // while hovering.
  setMouseTracking(true);
  // paintEvent fills every pixel, so Qt need not erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The destructor clears this again, so the core keeps no pointer to a destroyed header.
  core().SetHost(this);
}

CTreeListHeaderCtrl::~CTreeListHeaderCtrl() { core().SetHost(nullptr); }

CTreeListHeaderCore& CTreeListHeaderCtrl::core() { return control_->GetHeaderCore(); }
const CTreeListHeaderCore& CTreeListHeaderCtrl::core() const { return control_->GetHeaderCore(); }

int32_t CTreeListHeaderCtrl::SetHeaderHeight(int32_t height) {
  // The core's previous height is returned; the control lays out again so it reflects the new
  // height.
  const int32_t old = core().SetHeaderHeight(height);
  control_->Layout();
  return old;
}

void CTreeListHeaderCtrl::CopyControlFont() {
  font_ = control_->font();
  // The core receives only the character height; the font itself stays here for captions and the
  // drag window.
  core().SetFontHeight(FontCharacterHeight(font_));
}

void CTreeListHeaderCtrl::PaintCaptionContent(QPainter& painter, QRect content, int32_t column) const {
  const CTreeListColumnInfo* info = control_->Column(column);
  if (!info || content.isEmpty()) return;
  const uint32_t format = info->GetFormat(0xFFFFFFFF);
  // Content shrinks as pieces are placed: the sort mark takes 8 pixels on the right, a side image
  // 16; 16-pixel images are centred vertically, so 20-pixel-high content puts them at top+2.
  const int imageTop = content.top() + (content.height() - 16) / 2;
  // Sort marks appear only while some sort exists and the column asks for them; the core picks the
  // mark image.
  if ((format & TLCF_SHOW_SORTMARK) && !control_->SortList().empty()) {
    const int32_t index = core().SortMarkImage(column);
    painter.drawPixmap(content.right() + 1 - 8, imageTop, sortMarkImages_[static_cast<size_t>(index)]);
    content.setRight(content.right() - 8);
  }
  bool captionShown = (format & TLCF_SHOW_CAPTION) != 0;
  const int32_t image = info->GetImage();
  if ((format & TLCF_SHOW_IMAGE) && image >= 0 && image < static_cast<int32_t>(captionImages_.size())) {
    const QPixmap& picture = captionImages_[static_cast<size_t>(image)];
    const uint32_t place = format & (TLCF_IMAGE_LEFT | TLCF_IMAGE_RIGHT | TLCF_IMAGE_CENTER);
    // No placement bit means left; left wins over right and right over centre when several are
    // set.
    if (place == 0 || (place & TLCF_IMAGE_LEFT)) {
      painter.drawPixmap(content.left(), imageTop, picture);
      content.setLeft(content.left() + 16);
    } else if (place & TLCF_IMAGE_RIGHT) {
      painter.drawPixmap(content.right() + 1 - 16, imageTop, picture);
      content.setRight(content.right() - 16);
    } else {
      painter.drawPixmap(content.left() + (content.width() - 16) / 2, imageTop, picture);
      // A centred image covers the middle, so the caption is dropped.
      captionShown = false;
    }
  }
  if (!captionShown) return;
  painter.setFont(font_);
  painter.setPen(palette().color(QPalette::ButtonText));
  DrawTextFlags(painter, content.adjusted(1, 1, -1, -1), QString::fromStdString(info->GetCaption()),
                info->GetCaptionTextFormat());
}

void CTreeListHeaderCtrl::PaintCell(QPainter& painter, int32_t column, const QRect& cell) const {
  const std::vector<int32_t>& order = control_->DisplayOrder();
  const bool dragged = core().IsDragging() && core().ActiveColumn() == column;
  // save/restore keep the clip and pen from leaking into the next cell.
  painter.save();
  painter.setClipRect(cell);
  if (dragged) {
    painter.setPen(QColor(0, 0, 255));
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
  } else {
    const QRect edges = cell.adjusted(0, 2, 0, -2);
    // Edges run 2 pixels inside top and bottom; the first displayed column has no left highlight
    // and the last no right shadow, where the span's frame already draws.
    if (order.front() != column) {
      painter.setPen(highlightColour_);
      painter.drawLine(edges.left(), edges.top(), edges.left(), edges.bottom());
    }
    if (order.back() != column) {
      painter.setPen(shadowColour_);
      painter.drawLine(edges.right(), edges.top(), edges.right(), edges.bottom());
    }
  }
  // A dragged cell's content shifts 1 right and down; others lose the last row and column used by
  // edge lines.
  QRect content = dragged ? cell.adjusted(1, 1, 0, 0) : cell.adjusted(0, 0, -1, -1);
  content.adjust(2, 0, -3, 0);
  PaintCaptionContent(painter, content, column);
  painter.restore();
}

void CTreeListHeaderCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  // TLCS_ALTBACKCOLOR gives flat grey behind the columns instead of a raised face.
  if (control_->GetStyle() & TLCS_ALTBACKCOLOR) {
    painter.fillRect(client, flatColour_);
  } else {
    painter.fillRect(client, faceColour_);
    Draw3dRect(painter, client, highlightColour_, shadowColour_);
  }
  const int scroll = control_->HScroll().pos;
  const int total = core().GetTotalWidth();
  // The columns' combined span, shifted by the horizontal scroll, gets its own raised face; space
  // past the last column keeps the background.
  if (total != 0) {
    const QRect span(-scroll, 0, total, client.height());
    painter.fillRect(span, faceColour_);
    Draw3dRect(painter, span, highlightColour_, shadowColour_);
  }
  for (int32_t id : control_->DisplayOrder()) {
    TLRect rect;
    // Columns with no rect or zero width are skipped.
    if (!core().GetColumnRect(id, &rect) || rect.Width() <= 0) continue;
    // Rects are moved by the scroll and stretched to full height: an 18-high rect in a 22-pixel
    // header grows by 4 at the bottom.
    const QRect cell = ToQRect(rect.Moved(-scroll, 0)).adjusted(0, 0, 0, client.height() - rect.Height());
    if (cell.intersects(client)) PaintCell(painter, id, cell);
  }
}

void CTreeListHeaderCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) core().OnLButtonDown(at.x(), at.y());
  // The core's right press takes no coordinates.
  if (event->button() == Qt::RightButton) core().OnRButtonDown();
}

void CTreeListHeaderCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  core().OnMouseMove(at.x(), at.y());
}

void CTreeListHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) core().OnLButtonUp(at.x(), at.y());
}

void CTreeListHeaderCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) core().OnLButtonDblClk(at.x(), at.y());
  if (event->button() == Qt::RightButton) core().OnRButtonDblClk(at.x(), at.y());
}

// The button stays down while the header holds the pointer, so Qt's own
// grab of the pressed widget already keeps the moves coming here.
void CTreeListHeaderCtrl::SetHeaderCapture(bool) {}

void CTreeListHeaderCtrl::SetHeaderCursor(int32_t cursorId) {
  // Any id other than the two divider cursors restores the inherited cursor.
  if (cursorId == kCursorDivider) {
    setCursor(resizeCursor_);
  } else if (cursorId == kCursorHiddenDivider) {
    setCursor(hiddenColumnResizeCursor_);
  } else {
    unsetCursor();
  }
}

// repaint paints at once rather than queuing an update.
void CTreeListHeaderCtrl::RedrawHeader() { repaint(); }

void CTreeListHeaderCtrl::ShowDragImage(int32_t column, const TLRect& rect) {
  const QRect screen(mapToGlobal(QPoint(rect.left, rect.top)), QSize(rect.Width(), rect.Height()));
  // Built on the first call with that column, then only moved and resized; its column is fixed
  // until DestroyDragWindows drops it. rect is in header coordinates, mapped to the screen.
  if (!dragImage_) {
    dragImage_ = std::make_unique<CTLHDragWnd>(this, column);
    dragImage_->setGeometry(screen);
    dragImage_->Show();
    return;
  }
  dragImage_->setGeometry(screen);
}

void CTreeListHeaderCtrl::ShowDropMarker(int32_t x, int32_t y) {
  // Created on first use and reused for every later drop point.
  if (!dropMarker_) dropMarker_ = std::make_unique<CTLHDropWnd>(this);
  dropMarker_->ShowAt(mapToGlobal(QPoint(x, y)));
}

void CTreeListHeaderCtrl::HideDropMarker() {
  if (dropMarker_) dropMarker_->Hide();
}

void CTreeListHeaderCtrl::DestroyDragWindows() {
  // Each window is hidden before deletion; either may already be absent.
  if (dragImage_) dragImage_->Hide();
  dragImage_.reset();
  if (dropMarker_) dropMarker_->Hide();
  dropMarker_.reset();
}

TLPoint CTreeListHeaderCtrl::DragThreshold() const {
  // Qt's start-drag distance serves for both axes.
  const int distance = QApplication::startDragDistance();
  return {distance, distance};
}
