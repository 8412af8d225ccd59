/*
 * Hosts the tree-list logic in a Qt scroll area. It turns Qt events into the logic's messages and
 * client coordinates, paints rows from the logic's layout, and supplies the services the logic
 * calls back for: scroll bars, timers, tips, in-place editors, cursors and drag windows. Presses,
 * moves and key presses on the control, viewport, header, in-place editors and scroll bars go to
 * PreTranslate first, and only events it does not swallow reach the viewport mouse handlers and
 * their On* calls. Client coordinates exclude the frame, and viewport points are shifted down by
 * RowsRect().top. OnLayoutChanged copies the logic's scroll state and header rectangle into Qt
 * widgets, and syncing_ keeps the resulting resize and scroll callbacks from feeding back into the
 * logic.
 */
#include "programmer/treelist/tree_list_ctrl.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

#include "programmer/treelist/tree_list_drag_windows.h"
#include "programmer/treelist/tree_list_draw.h"
#include "programmer/treelist/tree_list_header_ctrl.h"
#include "programmer/treelist/tree_list_inplace.h"
#include "programmer/treelist/tree_list_tip_ctrl.h"

namespace {

// True only when the item is expanded and has a first child, so an expanded item with no children
// still gets the closed image variant.
bool IsExpandedWithChildren(const CTreeListItem& item) {
  return item.GetState(TLIF_EXPANDED) && item.m_pChild;
}

QRect Intersect(const QRect& a, const QRect& b) { return a.intersected(b); }

}  // namespace

CTreeListCtrl::CTreeListCtrl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  // Qt will not clear the viewport before painting, so paintEvent must cover the whole clip, which
  // it does with the tiled bitmap or the background fill.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  SetStatus(TLSTATUS_CREATED, 0);

  // The image lists are loaded once here; itemImages_ starts as the defaults, and SetImageList
  // later replaces it.
  checkBoxImages_ = LoadTreeListImages(kBitmapCheckBoxes);
  lockBoxImages_ = LoadTreeListImages(kBitmapLockBoxes);
  defaultItemImages_ = LoadTreeListImages(kBitmapItemImages);
  itemImages_ = defaultItemImages_;
  background_ = LoadTreeListBitmap(kBitmapBackground);
  backgroundDisabled_ = LoadTreeListBitmap(kBitmapBackgroundDisabled);

  header_ = new CTreeListHeaderCtrl(this);
  tip_ = new CTreeListTipCtrl(this);
  static_ = new CTreeListStaticCtrl(this);
  edit_ = new CTreeListEditCtrl(this);
  edit_->setAlignment(Qt::AlignHCenter);
  combo_ = new CTreeListComboCtrl(this);
  // Order matters here. CopyParentFont sets the font height before the item and header heights are
  // set from -1, and the header and tip copy the control's font only after the control has taken
  // its parent's font.
  CopyParentFont();
  SetItemHeight(-1);
  header_->CopyControlFont();
  header_->SetHeaderHeight(-1);
  tip_->CopyControlFont();
  // Every message for the control and its children passes the filter
  // first, as the message loop's pre-translation would have it.
  for (QObject* watched : std::initializer_list<QObject*>{this, viewport(), header_, static_, edit_, combo_,
                                                          horizontalScrollBar(), verticalScrollBar()}) {
    watched->installEventFilter(this);
  }
  // The logic reserves the same width for its scroll bars as the style gives Qt's bars, so its row
  // and header rectangles match what Qt lays out.
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  SetScrollBarExtents(extent, extent);
  // One arrow click moves the Qt value by one unit of the logic's scroll position, which
  // scrollContentsBy then forwards as a thumb-track position.
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
}

CTreeListCtrl::~CTreeListCtrl() {
  // The header reaches its logic through the core, which goes before the
  // scroll area frees its children: the header goes first.
  for (QWidget* child : std::initializer_list<QWidget*>{header_, static_, edit_, combo_, tip_}) delete child;
  // Later callbacks during teardown, such as RedrawAll, changeEvent and the tip methods, test
  // these pointers and so skip the deleted widgets.
  header_ = nullptr;
  static_ = nullptr;
  edit_ = nullptr;
  combo_ = nullptr;
  tip_ = nullptr;
}

// Without a parent, the control keeps its own font; either way, the logic's font height is
// recomputed from the current font before repainting.
void CTreeListCtrl::CopyParentFont() {
  if (parentWidget()) setFont(parentWidget()->font());
  SetFontHeight(FontCharacterHeight(font()));
  Repaint();
}

void CTreeListCtrl::SetImageList(const TreeListImageList& images) {
  itemImages_ = images;
  Repaint();
}

// The header is its own widget outside the viewport, so it needs its own update. Both calls only
// schedule a paint and nothing is drawn synchronously.
void CTreeListCtrl::RedrawAll() {
  viewport()->update();
  if (header_) header_->update();
}

void CTreeListCtrl::Repaint() { RedrawAll(); }

// A null pointer measures as 0; otherwise the UTF-8 text is measured with the control's font
// metrics.
int32_t CTreeListCtrl::MeasureText(const char* text) const {
  if (!text) return 0;
  return fontMetrics().horizontalAdvance(QString::fromUtf8(text));
}

void CTreeListCtrl::TakeFocus() { setFocus(Qt::MouseFocusReason); }

// The logic gets the whole inside of the frame, including header and scroll bar space, since it
// lays those out itself; for example, a 300x200 widget with a 1-pixel frame gives 298x198. Resizes
// raised while SyncScrollBars is adjusting margins and bar policies are ignored so layout is not
// re-entered.
void CTreeListCtrl::resizeEvent(QResizeEvent*) {
  if (syncing_) return;
  const int frame = frameWidth();
  SetWindowSize(width() - 2 * frame, height() - 2 * frame);
}

void CTreeListCtrl::OnLayoutChanged() { SyncScrollBars(); }

// Pushes the logic's scroll state into Qt. Every setter below may fire resize or scroll callbacks,
// and syncing_ makes those return at once.
void CTreeListCtrl::SyncScrollBars() {
  if (syncing_) return;
  syncing_ = true;
  const auto apply = [](QScrollBar* bar, const TLScrollInfo& info) {
    // The logic's max is the last position while Qt's max is the last top position. For example,
    // min 0, max 99, page 10 gives a Qt range of 0..90 with page step 10. A page of 0 leaves max
    // unchanged with step 1, and the range never falls below min.
    bar->setRange(info.min, std::max(info.min, info.max - std::max(info.page - 1, 0)));
    bar->setPageStep(std::max(info.page, 1));
    bar->setValue(info.pos);
  };
  // The logic alone decides whether each bar shows, so Qt's as-needed policy is never used.
  setHorizontalScrollBarPolicy(HScroll().shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(VScroll().shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  apply(horizontalScrollBar(), HScroll());
  apply(verticalScrollBar(), VScroll());
  // The header sits in the top margin above the viewport, which is why paintEvent and ClientPoint
  // offset viewport y by RowsRect().top.
  setViewportMargins(0, RowsRect().top, 0, 0);
  if (header_) {
    const int frame = frameWidth();
    // HeaderRect is in client coordinates, so it is shifted by the frame into widget coordinates;
    // a header of zero height is hidden.
    header_->setGeometry(ToQRect(HeaderRect()).translated(frame, frame));
    header_->setVisible(HeaderRect().Height() > 0);
    header_->update();
  }
  syncing_ = false;
}

// Qt's deltas are ignored. Each bar's value is compared with the logic's position, and only a
// changed one is forwarded as a thumb-track. During a sync the values were set from the logic, so
// this returns early.
void CTreeListCtrl::scrollContentsBy(int, int) {
  if (syncing_) return;
  if (horizontalScrollBar()->value() != HScroll().pos) OnHScroll(TLSB_THUMBTRACK, horizontalScrollBar()->value());
  if (verticalScrollBar()->value() != VScroll().pos) OnVScroll(TLSB_THUMBTRACK, verticalScrollBar()->value());
}

void CTreeListCtrl::wheelEvent(QWheelEvent* event) {
  // Only the vertical wheel delta is passed on, and the event is accepted either way so a parent
  // never scrolls too.
  OnMouseWheel(event->angleDelta().y());
  event->accept();
}

void CTreeListCtrl::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The logic's focus state follows Qt focus so it can draw the focused look.
  SetFocusState(true);
}

void CTreeListCtrl::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Focus moving to one of our own children keeps the list focused.
  QWidget* next = QApplication::focusWidget();
  if (next && isAncestorOf(next)) return;
  SetFocusState(false);
}

void CTreeListCtrl::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // The logic's enabled state mirrors Qt's, and paint picks the disabled bitmap and button colour
  // from it.
  if (event->type() == QEvent::EnabledChange) SetEnabled(isEnabled());
  // Losing the active window ends what the pointer was doing.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    OnCancelMode();
    if (header_) {
      // The header's cancel handler takes the pointer position in header coordinates, taken from
      // the global cursor since no mouse event is at hand.
      const QPoint at = header_->mapFromGlobal(QCursor::pos());
      GetHeaderCore().OnCancelMode(at.x(), at.y());
    }
  }
  if (event->type() == QEvent::FontChange) {
    // A font change reaches the control itself; the header and tip copy its new font explicitly.
    SetFontHeight(FontCharacterHeight(font()));
    if (header_) header_->CopyControlFont();
    if (tip_) tip_->CopyControlFont();
  }
}

// ------------------------------------------------------------- painting

TLRect CTreeListCtrl::SelectionRect(const TLRect& row) const {
  // Keeps the grid lines visible under a selection fill. For example, with row lines a row
  // spanning y 40..60 is filled only to bottom 59.
  TLRect rect = row;
  if (GetStyle() & TLCS_ROWLINES) rect.bottom -= 1;
  if (GetStyle() & TLCS_COLUMNLINES) rect.right -= 1;
  return rect;
}

void CTreeListCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const TLRect rows = RowsRect();
  // The painter works in client coordinates: with RowsRect().top of 24, client y 24 is drawn at
  // viewport y 0. The clip is shifted the same way.
  painter.translate(0, -rows.top);
  const QRect clip = event->rect().translated(0, rows.top);
  const uint32_t style = GetStyle();

  if (style & TLCS_BACKBITMAP) {
    const QPixmap& tile = IsEnabled() ? background_ : backgroundDisabled_;
    // Tiles shift left with the horizontal scroll, for example pos 100 and tile width 64 give
    // offset -36. Vertically they always start at client y 0.
    const int offset = -(HScroll().pos % tile.width());
    painter.save();
    painter.setClipRect(clip);
    for (int y = 0; y < ClientRect().bottom; y += tile.height()) {
      for (int x = offset; x < ClientRect().right; x += tile.width()) painter.drawPixmap(x, y, tile);
    }
    painter.restore();
  } else {
    painter.fillRect(clip, ColourFromRef(BackgroundColour()));
  }
  // Without a root item only the background is drawn.
  if (!GetRootItem()) return;

  // One extra row covers a partly visible last row. For example, a rows height of 100 with item
  // height 16 paints 7 rows from the top index; PaintRows fills any of them past the last item as
  // empty rows.
  PaintRows(painter, GetTopIndex(), GetTopIndex() + RowsRect().Height() / GetItemHeight() + 1);
}

void CTreeListCtrl::PaintRows(QPainter& painter, int32_t first, int32_t end) {
  const uint32_t style = GetStyle();
  painter.setPen(ColourFromRef(Colour(18)));
  painter.setFont(font());
  const int32_t height = GetItemHeight();
  const int32_t left = RowsRect().left - HScroll().pos;
  const int32_t width = TotalColumnWidth();
  int32_t row = first;
  // Items are walked in visible order from the first row, stopping at the end row or at the
  // logic's visible count, whichever comes first.
  for (CTreeListItem* item = GetItemByIndex(first); item && row < end && row < GetVisibleCount();
       item = GetNextVisibleItem(item), ++row) {
    const TLRect rect{left, RowTop(row), left + width, RowTop(row) + height};
    PaintRow(painter, *item, row, rect);
  }
  // With row lines but no empty-row grid, this closes the bottom of the last item row (row is now
  // one past it) across the full column width.
  if ((style & TLCS_ROWLINES) && !(style & (TLCS_EMPTYROWLINES | TLCS_EMPTYCOLUMNLINES))) {
    painter.setPen(ColourFromRef(Colour(18)));
    painter.drawLine(left, RowTop(row) - 1, left + width - 1, RowTop(row) - 1);
  }
  // Rows past the last item still get the stripe fill and, by style, the empty grid, up to the end
  // row.
  for (; row < end; ++row) {
    const TLRect rect{left, RowTop(row), left + width, RowTop(row) + height};
    uint32_t fill = 0;
    if (RowFillColour(row, &fill)) painter.fillRect(ToQRect(rect), ColourFromRef(fill));
    PaintEmptyRowGrid(painter, rect);
    if ((style & TLCS_EMPTYROWLINES) && (style & TLCS_FULLWIDTHROWLINES) && rect.right < ClientRect().right) {
      painter.setPen(ColourFromRef(Colour(18)));
      painter.drawLine(rect.right, rect.bottom - 1, ClientRect().right, rect.bottom - 1);
    }
  }
}

void CTreeListCtrl::PaintRow(QPainter& painter, CTreeListItem& item, int32_t row, const TLRect& rect) {
  const uint32_t style = GetStyle();
  uint32_t fill = 0;
  if (RowFillColour(row, &fill)) painter.fillRect(ToQRect(rect), ColourFromRef(fill));

  // With row selection the selection fill skips the check box, lock box and image areas of column
  // 0, so those keep the row fill. This happens only when ColumnLeft gives column 0 a left edge.
  if (SelectionFillColour(item, &fill)) {
    QRegion region(ToQRect(SelectionRect(rect)));
    int32_t cellLeft = 0;
    if (item.IsSelected() && (style & TLCS_ROWSELECT) && ColumnLeft(0, &cellLeft)) {
      // The boxes keep the row's own background.
      const TLCellParts parts = Column0Parts(item);
      const QRect cell(cellLeft, rect.top, Column(0)->GetWidth(), rect.Height());
      // Boxes are 16 pixels high and centred; a 20-pixel row puts them at top + 2. Each is cut to
      // the column 0 cell so a narrow column subtracts nothing outside it.
      const int y = rect.top + (rect.Height() - 16) / 2;
      if (parts.checkBox >= 0) region -= Intersect(QRect(cellLeft + parts.checkBox, y, 16, 16), cell);
      if (parts.lockBox >= 0) region -= Intersect(QRect(cellLeft + parts.lockBox, y, 16, 16), cell);
      if (parts.image >= 0) region -= Intersect(QRect(cellLeft + parts.image, y, 16, 16), cell);
    }
    for (const QRect& r : region) painter.fillRect(r, ColourFromRef(fill));
  }

  ForEachCell(rect, [&](int32_t id, const TLRect& cell) {
    painter.setPen(ColourFromRef(Colour(18)));
    // Column 0 draws its own grid, using the tree-column row-line style instead of the plain
    // row-line one, so it returns before the lines below.
    if (id == 0) {
      PaintColumn0(painter, item, cell);
      return;
    }
    PaintCellText(painter, item, id, cell);
    painter.setPen(ColourFromRef(Colour(18)));
    if (style & TLCS_ROWLINES) painter.drawLine(cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
    if (style & TLCS_COLUMNLINES) painter.drawLine(cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
  });

  if (&item == FocusItem()) {
    // The 1-pixel pen covers one pixel more than the rectangle's size, hence the shrink. The
    // opaque background mode paints the gaps between the dots in FocusRectColour.
    const QRect focus = ToQRect(SelectionRect(rect)).adjusted(0, 0, -1, -1);
    painter.save();
    painter.setPen(QPen(ColourFromRef(Colour(16)), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.setBackground(ColourFromRef(FocusRectColour()));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawRect(focus);
    painter.restore();
  }

  // Full-width row lines carry the row's bottom line from the last column to the right edge of the
  // client area.
  if ((style & TLCS_FULLWIDTHROWLINES) && rect.right < ClientRect().right) {
    painter.setPen(ColourFromRef(Colour(18)));
    painter.drawLine(rect.right, rect.bottom - 1, ClientRect().right, rect.bottom - 1);
  }
}

void CTreeListCtrl::PaintColumn0(QPainter& painter, CTreeListItem& item, const TLRect& cell) {
  const uint32_t style = GetStyle();
  // The 2- and 3-pixel insets match the text margins. A cell with under one pixel of room draws
  // nothing at all, not even its grid lines.
  const QRect area = ToQRect(cell).adjusted(2, 0, -3, 0);
  if (area.width() < 1) return;
  const TLCellParts parts = Column0Parts(item);
  const bool tree = (style & TLCS_TREECOLUMN) != 0;
  painter.save();
  painter.setClipRect(ToQRect(cell));

  if (tree && (style & TLCS_DOTLINES)) {
    painter.setPen(ColourFromRef(Colour(19)));
    // The lines of the ancestors that have more siblings below.
    std::vector<const CTreeListItem*> ancestors(static_cast<size_t>(std::max(item.m_nLevel, 1)));
    for (const CTreeListItem* p = &item; p && p->m_nLevel > 0; p = p->m_pParent) {
      ancestors[static_cast<size_t>(p->m_nLevel - 1)] = p;
    }
    for (int32_t level = 1; level < item.m_nLevel; ++level) {
      const CTreeListItem* ancestor = ancestors[static_cast<size_t>(level - 1)];
      // A vertical line at a level is drawn only if that level's ancestor has a later sibling;
      // level 1 also needs the top-lines style.
      if (!ancestor || !ancestor->m_pNext || (level == 1 && !(style & TLCS_TOPLINES))) continue;
      const int x = cell.left + kCellMargin + (level - 1) * kTreeIndent + kTreeIndent / 2 - 1;
      DrawDottedLine(painter, x, cell.top, x, cell.bottom - 1);
    }
  }
  // A negative part offset means the part is absent. The button square is one indent wide and
  // spans the full row height.
  if (parts.button >= 0) {
    const QRect square(cell.left + parts.button, cell.top, kTreeIndent, cell.Height());
    if (style & TLCS_DOTLINES) PaintConnector(painter, item, square, ToQRect(cell));
    if ((style & TLCS_EXPANDBUTTONS) && ShowsButton(item)) PaintButton(painter, item, square);
  }
  PaintBoxes(painter, item, cell);
  painter.restore();

  // The text is drawn after restore, so it is not under the cell clip; it starts at the text
  // offset that Column0Parts gives.
  PaintCellText(painter, item, 0, {cell.left + parts.text, cell.top, cell.right, cell.bottom});
  painter.setPen(ColourFromRef(Colour(18)));
  if (style & TLCS_TREECOLUMNROWLINES) painter.drawLine(cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
  if (style & TLCS_COLUMNLINES) painter.drawLine(cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
}

void CTreeListCtrl::PaintConnector(QPainter& painter, const CTreeListItem& item, const QRect& square,
                                   const QRect& clip) {
  // A top-level item with top lines connects upward only when it has a previous sibling. Without
  // top lines it gets only the horizontal stub. Deeper items always connect up, and down only when
  // a next sibling follows.
  const bool top = item.m_nLevel == 1;
  bool up = true;
  bool down = item.m_pNext != nullptr;
  if (top) {
    if (GetStyle() & TLCS_TOPLINES) {
      up = item.m_pPrev != nullptr;
    } else {
      up = false;
      down = false;
    }
  }
  const int cx = square.left() + kTreeIndent / 2 - 1;
  const int cy = square.top() + square.height() / 2 - 1;
  painter.save();
  painter.setClipRect(Intersect(square, clip));
  painter.setPen(ColourFromRef(Colour(19)));
  if (up) DrawDottedLine(painter, cx, cy, cx, square.top());
  DrawDottedLine(painter, cx, cy, square.right(), cy);
  if (down) DrawDottedLine(painter, cx, cy, cx, square.bottom());
  painter.restore();
}

void CTreeListCtrl::PaintButton(QPainter& painter, const CTreeListItem& item, const QRect& square) {
  const int cx = square.left() + kTreeIndent / 2 - 1;
  const int cy = square.top() + square.height() / 2 - 1;
  // The box is 2*kButtonHalf+1 pixels square, centred on the connector centre, so the sign lines
  // at ±2 sit in its middle.
  const QRect box(cx - kButtonHalf, cy - kButtonHalf, 2 * kButtonHalf + 1, 2 * kButtonHalf + 1);
  painter.fillRect(box, IsEnabled() ? QColor(Qt::white) : QColor(0xD0, 0xD0, 0xD0));
  painter.setPen(ColourFromRef(Colour(19)));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const bool neverExpanded = !item.GetState(TLIF_EXPANDEDONCE);
  // The minus is always drawn, and the vertical bar turns it into a plus while collapsed. Items
  // never expanded draw their sign in the line colour rather than black.
  painter.setPen(neverExpanded ? ColourFromRef(Colour(19)) : QColor(Qt::black));
  painter.drawLine(cx - 2, cy, cx + 2, cy);
  if (!item.GetState(TLIF_EXPANDED)) painter.drawLine(cx, cy - 2, cx, cy + 2);
}

void CTreeListCtrl::PaintBoxes(QPainter& painter, CTreeListItem& item, const TLRect& cell) {
  const TLCellParts parts = Column0Parts(item);
  const QRect area = ToQRect(cell).adjusted(2, 0, -3, 0);
  const int y = cell.top + (cell.Height() - 16) / 2;
  const bool blended = &item == DropHighlightItem() || &item == HoverItem();
  const auto draw = [&](const TreeListImageList& images, int32_t index, int32_t x, int32_t width) {
    // An index outside the list, including a negative one, draws nothing for that box.
    if (index < 0 || index >= static_cast<int32_t>(images.size())) return;
    painter.save();
    painter.setClipRect(Intersect(area, QRect(x, y, width, 16)));
    // The drop-highlight and hover items draw their boxes at 75% opacity.
    if (blended) painter.setOpacity(0.75);
    painter.drawPixmap(x, y, images[static_cast<size_t>(index)]);
    painter.restore();
  };
  if (parts.checkBox >= 0) draw(checkBoxImages_, item.GetCheck(), cell.left + parts.checkBox, kBoxWidth);
  if (parts.lockBox >= 0) draw(lockBoxImages_, item.GetLock(), cell.left + parts.lockBox, kLockBoxWidth);
  if (parts.image >= 0) {
    const bool caret = IsCaret(&item);
    // The variant passed to ImageIndex is 0 for normal and 2 for the caret item, plus 1 when the
    // tree column shows the item expanded with children.
    int32_t which = caret ? 2 : 0;
    if ((GetStyle() & TLCS_TREECOLUMN) && IsExpandedWithChildren(item)) which += 1;
    draw(itemImages_, item.ImageIndex(which), cell.left + parts.image, kBoxWidth);
  }
}

void CTreeListCtrl::PaintCellText(QPainter& painter, CTreeListItem& item, int32_t column, const TLRect& textPart) {
  uint32_t fill = 0;
  uint32_t text = 0;
  // The height shrinks by one so the fill leaves the bottom pixel for the row line.
  const QRect part(textPart.left, textPart.top, textPart.Width(), textPart.Height() - 1);
  if (CellColours(item, column, &fill, &text) && part.width() > 0) {
    painter.fillRect(part, ColourFromRef(fill));
  }
  const char* value = item.GetText(column);
  // A null text still gets its cell fill but no text.
  if (!value) return;
  painter.setPen(ColourFromRef(text));
  DrawTextFlags(painter, part.adjusted(2, 0, -3, 0), QString::fromUtf8(value), Column(column)->GetCellTextFormat());
}

void CTreeListCtrl::PaintEmptyRowGrid(QPainter& painter, const TLRect& rect) {
  const uint32_t style = GetStyle();
  painter.setPen(ColourFromRef(Colour(18)));
  ForEachCell(rect, [&](int32_t id, const TLRect& cell) {
    // The empty-row line under column 0 follows the tree-column row-line style, matching what
    // PaintColumn0 does for item rows.
    if ((style & TLCS_EMPTYROWLINES) && (id != 0 || (style & TLCS_TREECOLUMNROWLINES))) {
      painter.drawLine(cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
    }
    if (style & TLCS_EMPTYCOLUMNLINES) painter.drawLine(cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
  });
}

void CTreeListCtrl::PaintLensRows(QPainter& painter, TLPoint press) {
  const LensRows rows = LensRowsAt(press);
  // The painter is shifted so the press point lands at (160, 160), and the lens rows from
  // LensRowsAt are drawn around it.
  painter.translate(160 - press.x, 160 - press.y);
  painter.setBackgroundMode(Qt::TransparentMode);
  PaintRows(painter, rows.first, rows.first + rows.count);
}

void CTreeListCtrl::PaintSelectedRow(QPainter& painter, const QRect& rect) {
  CTreeListItem* item = GetSelectedItem();
  if (!item) return;
  const int32_t row = GetItemIndex(item);
  // The selected item's row is drawn so its top falls on rect.top. Its width is at least rect's
  // width, so the full-width line and fill reach across the target.
  painter.translate(0, rect.top() - RowTop(row));
  painter.setFont(font());
  const int32_t left = RowsRect().left - HScroll().pos;
  PaintRow(painter, *item, row, {left, RowTop(row), left + std::max(TotalColumnWidth(), rect.width()),
                                 RowTop(row) + GetItemHeight()});
}

// ------------------------------------------------------------ input

TLPoint CTreeListCtrl::ClientPoint(QObject* watched, const QPoint& local) const {
  // Viewport points move down by the rows' top. Other widgets are mapped into the control and the
  // frame is removed. For example, with a 1-pixel frame and rows starting at 24, viewport (10, 5)
  // becomes client (10, 29).
  if (watched == viewport()) return {local.x(), local.y() + RowsRect().top};
  const auto* widget = qobject_cast<const QWidget*>(watched);
  if (!widget) return {};
  const QPoint inControl = widget == this ? local : widget->mapTo(this, local);
  const int frame = frameWidth();
  return {inControl.x() - frame, inControl.y() - frame};
}

TLTarget CTreeListCtrl::TargetOf(QObject* watched) const {
  // Scroll bars, in-place editors and any other watched object count as Child.
  if (watched == viewport() || watched == this) return TLTarget::Control;
  if (watched == header_) return TLTarget::Header;
  return TLTarget::Child;
}

namespace {

uint32_t KeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  uint32_t keys = 0;
  if (modifiers & Qt::ShiftModifier) keys |= TLMK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= TLMK_CONTROL;
  if (buttons & Qt::LeftButton) keys |= TLMK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= TLMK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= TLMK_MBUTTON;
  return keys;
}

// Tab and Backtab both become the tab code, with eventFilter adding Shift for Backtab. Plus and
// minus are told apart by the keypad flag, and other keys keep the low 16 bits of Qt's key code.
int32_t KeyCode(const QKeyEvent& event) {
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return TLKEY_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TLKEY_RETURN;
    case Qt::Key_Escape: return TLKEY_ESCAPE;
    case Qt::Key_Space: return TLKEY_SPACE;
    case Qt::Key_PageUp: return TLKEY_PRIOR;
    case Qt::Key_PageDown: return TLKEY_NEXT;
    case Qt::Key_End: return TLKEY_END;
    case Qt::Key_Home: return TLKEY_HOME;
    case Qt::Key_Left: return TLKEY_LEFT;
    case Qt::Key_Up: return TLKEY_UP;
    case Qt::Key_Right: return TLKEY_RIGHT;
    case Qt::Key_Down: return TLKEY_DOWN;
    case Qt::Key_Plus: return keypad ? TLKEY_ADD : '+';
    case Qt::Key_Minus: return keypad ? TLKEY_SUBTRACT : '-';
    default: return event.key() & 0xFFFF;
  }
}

}  // namespace

bool CTreeListCtrl::eventFilter(QObject* watched, QEvent* event) {
  const TLTarget target = TargetOf(watched);
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const TLPoint at = ClientPoint(watched, mouse->position().toPoint());
      const uint32_t keys = KeyFlags(mouse->modifiers(), mouse->buttons());
      if (watched == horizontalScrollBar() || watched == verticalScrollBar()) {
        // Scroll bar presses only notify the logic and are never swallowed, so the bar still
        // works. Moves over a bar are not forwarded.
        if (event->type() != QEvent::MouseMove) PreTranslate(TLMessage::NcButtonDown, target, keys, at.x, at.y);
        return false;
      }
      TLMessage message = TLMessage::MouseMove;
      if (event->type() == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton) message = TLMessage::LButtonDown;
        else if (mouse->button() == Qt::RightButton) message = TLMessage::RButtonDown;
        else return false;
      } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (mouse->button() == Qt::LeftButton) message = TLMessage::LButtonDblClk;
        else if (mouse->button() == Qt::RightButton) message = TLMessage::RButtonDblClk;
        else return false;
      }
      // A swallowed event never reaches the widget, so for example a swallowed viewport press
      // never gets to mousePressEvent. Presses of buttons other than left and right pass through
      // untouched.
      return PreTranslate(message, target, keys, at.x, at.y) == TLFilter::Swallow;
    }
    case QEvent::KeyPress: {
      // Only key presses on the control itself or on its children reach the logic; viewport and
      // header key presses pass through.
      if (watched != this && target != TLTarget::Child) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      uint32_t keys = KeyFlags(key->modifiers(), Qt::NoButton);
      if (key->key() == Qt::Key_Backtab) keys |= TLMK_SHIFT;
      return PreTranslate(TLMessage::KeyDown, target, keys, 0, 0, KeyCode(*key)) == TLFilter::Swallow;
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      // While a drag runs, key releases and shortcut overrides are consumed here.
      return IsDragRunning();
    default:
      return false;
  }
}

namespace {
uint32_t EventKeys(const QMouseEvent& event) { return KeyFlags(event.modifiers(), event.buttons()); }
}  // namespace

void CTreeListCtrl::mousePressEvent(QMouseEvent* event) {
  // Viewport mouse events arrive in viewport coordinates and are mapped to client coordinates like
  // the filter's.
  const TLPoint at = ClientPoint(viewport(), event->position().toPoint());
  if (event->button() == Qt::LeftButton) OnLButtonDown(EventKeys(*event), at.x, at.y);
  if (event->button() == Qt::RightButton) OnRButtonDown(EventKeys(*event), at.x, at.y);
}

void CTreeListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const TLPoint at = ClientPoint(viewport(), event->position().toPoint());
  // Only the left button's release is forwarded.
  if (event->button() == Qt::LeftButton) OnLButtonUp(EventKeys(*event), at.x, at.y);
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const TLPoint at = ClientPoint(viewport(), event->position().toPoint());
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(EventKeys(*event), at.x, at.y);
}

void CTreeListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const TLPoint at = ClientPoint(viewport(), event->position().toPoint());
  OnMouseMove(EventKeys(*event), at.x, at.y);
}

void CTreeListCtrl::InPlaceFocusLost(Qt::FocusReason reason) {
  // A drop-down or menu of the control itself keeps the edit.
  if (reason == Qt::PopupFocusReason) return;
  QWidget* next = QApplication::focusWidget();
  // The second argument tells the logic whether focus stayed on the control or moved into one of
  // its descendants.
  OnFocusChange(false, next && (next == this || isAncestorOf(next)));
}

void CTreeListCtrl::SetCursorShape(int32_t cursorId) {
  if (cursorId == TLCURSOR_ARROW) {
    // The arrow id restores the viewport's default cursor rather than loading one.
    viewport()->unsetCursor();
  } else {
    viewport()->setCursor(LoadTreeListCursor(cursorId));
  }
}

// The press already holds the pointer for the viewport until the release.
void CTreeListCtrl::SetMouseCapture(bool) {}

void CTreeListCtrl::ShowTip(const TLRect& rect, const char* text, uint32_t format) {
  // A null text is shown as an empty string.
  if (tip_) tip_->ShowTip(rect, text ? text : "", format);
}

void CTreeListCtrl::HideTip() {
  if (tip_) tip_->Hide();
}

bool CTreeListCtrl::IsTipVisible() const { return tip_ && tip_->isVisible(); }

QWidget* CTreeListCtrl::InPlaceWidget(int32_t type) const {
  // An unknown editor type yields null, which makes the open, close and reshow calls do nothing.
  if (type == TLCET_STATIC) return static_;
  if (type == TLCET_EDIT) return edit_;
  if (type == TLCET_COMBO) return combo_;
  return nullptr;
}

QWidget* CTreeListCtrl::GetEditCtrl(const CTreeListItem* item, int32_t column) const {
  return InPlaceWidget(GetEditCtrlType(item, column));
}

bool CTreeListCtrl::OpenInPlace(int32_t type, const TLRect& rect, const std::string& text, int32_t alignment,
                                const std::vector<std::string>& entries, int32_t selected) {
  // All three editors are emptied first so no earlier value survives, even when the type is
  // unknown and false is returned.
  static_->SetText({});
  edit_->clear();
  combo_->clear();
  QWidget* widget = InPlaceWidget(type);
  if (!widget) return false;
  const QString value = QString::fromStdString(text);
  const int frame = frameWidth();
  QRect area = ToQRect(rect).translated(frame, frame);
  // For the edit, alignment 2 is right, 1 is centred and anything else is left; the static control
  // takes the raw value.
  const Qt::Alignment horizontal = alignment == 2 ? Qt::AlignRight : alignment == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
  if (type == TLCET_STATIC) {
    static_->SetText(value);
    static_->SetAlignment(alignment);
  } else if (type == TLCET_EDIT) {
    edit_->setText(value);
    edit_->setAlignment(horizontal | Qt::AlignVCenter);
  } else {
    // The drop-down list opens below the box by itself.
    area.setHeight(area.height() - 6 * GetItemHeight());
    for (const std::string& entry : entries) combo_->addItem(QString::fromStdString(entry));
    combo_->setCurrentIndex(selected);
  }
  widget->setFont(font());
  widget->setGeometry(area);
  widget->setEnabled(true);
  widget->show();
  widget->raise();
  widget->setFocus(Qt::OtherFocusReason);
  if (type == TLCET_EDIT) edit_->selectAll();
  return true;
}

bool CTreeListCtrl::CloseInPlace(int32_t type, std::string* text) {
  QWidget* widget = InPlaceWidget(type);
  if (!widget) return false;
  // Hiding the focused control would hand the focus on: keep it here.
  if (widget->hasFocus()) setFocus(Qt::OtherFocusReason);
  widget->hide();
  widget->setEnabled(false);
  // text must be non-null for the edit and combo types. Only those report a value, so the static
  // type returns false.
  if (type == TLCET_EDIT) *text = edit_->text().toStdString();
  if (type == TLCET_COMBO) *text = combo_->currentText().toStdString();
  return type != TLCET_STATIC;
}

void CTreeListCtrl::ReshowInPlace(int32_t type, const TLRect& rect) {
  QWidget* widget = InPlaceWidget(type);
  if (!widget) return;
  const int frame = frameWidth();
  QRect area = ToQRect(rect).translated(frame, frame);
  // Same geometry rules as OpenInPlace, but the editor's contents are left as they are.
  if (type == TLCET_COMBO) area.setHeight(area.height() - 6 * GetItemHeight());
  widget->setGeometry(area);
  widget->setEnabled(true);
  widget->show();
  widget->setFocus(Qt::OtherFocusReason);
}

TLPoint CTreeListCtrl::DragThreshold() const {
  // Qt's start-drag distance applies to both axes.
  const int distance = QApplication::startDragDistance();
  return {distance, distance};
}

TLPoint CTreeListCtrl::ClientToScreen(TLPoint point) const {
  const int frame = frameWidth();
  // The frame is added before mapping, the inverse of ScreenToClient.
  const QPoint global = mapToGlobal(QPoint(point.x + frame, point.y + frame));
  return {global.x(), global.y()};
}

TLPoint CTreeListCtrl::ScreenToClient(TLPoint point) const {
  const int frame = frameWidth();
  const QPoint local = mapFromGlobal(QPoint(point.x, point.y));
  return {local.x() - frame, local.y() - frame};
}

TLPoint CTreeListCtrl::CursorScreenPos() const {
  const QPoint pos = QCursor::pos();
  return {pos.x(), pos.y()};
}

CTreeListCore* CTreeListCtrl::TreeListAt(TLPoint screen) const {
  // The walk goes up from the widget under the point, so the header, editors and viewport all
  // resolve to their list; a point over no list gives null.
  for (QWidget* widget = QApplication::widgetAt(QPoint(screen.x, screen.y)); widget;
       widget = widget->parentWidget()) {
    if (auto* list = dynamic_cast<CTreeListCtrl*>(widget)) return list;
  }
  return nullptr;
}

void CTreeListCtrl::ShowDragImage(const TLRect& screen) {
  // The first call creates and shows the drag image at the given size and also makes the drop
  // arrow. Later calls only move it, so its size stays as first set.
  if (!dragImage_) {
    dragImage_ = std::make_unique<CTLCDragWnd>(this);
    dragImage_->setGeometry(ToQRect(screen));
    dragImage_->Show();
    if (!dropArrow_) dropArrow_ = std::make_unique<CTLCDropWnd>(this);
    return;
  }
  dragImage_->move(screen.left, screen.top);
}

// With no drag image this reports true.
bool CTreeListCtrl::DragImageLayered() const { return !dragImage_ || dragImage_->layered(); }

void CTreeListCtrl::ShowDropArrow(TLPoint screen) {
  if (!dropArrow_) dropArrow_ = std::make_unique<CTLCDropWnd>(this);
  dropArrow_->ShowAt(QPoint(screen.x, screen.y));
}

void CTreeListCtrl::HideDropArrow() {
  if (dropArrow_) dropArrow_->Hide();
}

void CTreeListCtrl::DestroyDragWindows() {
  if (dragImage_) dragImage_->Hide();
  // Both windows are hidden before being freed, and a later ShowDragImage starts afresh.
  dragImage_.reset();
  if (dropArrow_) dropArrow_->Hide();
  dropArrow_.reset();
}

// Any id other than the expand timer uses the scroll timer. Starting a running timer restarts it
// with the new interval.
void CTreeListCtrl::StartTimer(int32_t id, int32_t milliseconds) {
  (id == TLTIMER_EXPAND ? expandTimer_ : scrollTimer_).start(milliseconds, this);
}

void CTreeListCtrl::StopTimer(int32_t id) { (id == TLTIMER_EXPAND ? expandTimer_ : scrollTimer_).stop(); }

void CTreeListCtrl::timerEvent(QTimerEvent* event) {
  // Timer ids are matched to the two QBasicTimers; other timers go to the base class.
  if (event->timerId() == expandTimer_.timerId()) {
    OnTimer(TLTIMER_EXPAND);
  } else if (event->timerId() == scrollTimer_.timerId()) {
    OnTimer(TLTIMER_SCROLL);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}
