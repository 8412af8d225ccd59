#include "programmer/treelist/tree_list_ctrl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

#include "programmer/treelist/tree_list_draw.h"
#include "programmer/treelist/tree_list_header_ctrl.h"

namespace {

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
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  SetStatus(TLSTATUS_CREATED, 0);

  checkBoxImages_ = LoadTreeListImages(kBitmapCheckBoxes);
  lockBoxImages_ = LoadTreeListImages(kBitmapLockBoxes);
  defaultItemImages_ = LoadTreeListImages(kBitmapItemImages);
  itemImages_ = defaultItemImages_;
  background_ = LoadTreeListBitmap(kBitmapBackground);
  backgroundDisabled_ = LoadTreeListBitmap(kBitmapBackgroundDisabled);

  header_ = new CTreeListHeaderCtrl(this);
  CopyParentFont();
  SetItemHeight(-1);
  header_->CopyControlFont();
  header_->SetHeaderHeight(-1);
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  SetScrollBarExtents(extent, extent);
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
}

CTreeListCtrl::~CTreeListCtrl() {
  // The header reaches its logic through the core, which goes before the
  // scroll area frees its children: the header goes first.
  delete header_;
  header_ = nullptr;
}

void CTreeListCtrl::CopyParentFont() {
  if (parentWidget()) setFont(parentWidget()->font());
  SetFontHeight(FontCharacterHeight(font()));
  Repaint();
}

void CTreeListCtrl::SetImageList(const TreeListImageList& images) {
  itemImages_ = images;
  Repaint();
}

void CTreeListCtrl::RedrawAll() {
  viewport()->update();
  if (header_) header_->update();
}

void CTreeListCtrl::Repaint() { RedrawAll(); }

int32_t CTreeListCtrl::MeasureText(const char* text) const {
  if (!text) return 0;
  return fontMetrics().horizontalAdvance(QString::fromUtf8(text));
}

void CTreeListCtrl::TakeFocus() { setFocus(Qt::MouseFocusReason); }

void CTreeListCtrl::resizeEvent(QResizeEvent*) {
  if (syncing_) return;
  const int frame = frameWidth();
  SetWindowSize(width() - 2 * frame, height() - 2 * frame);
}

void CTreeListCtrl::OnLayoutChanged() { SyncScrollBars(); }

void CTreeListCtrl::SyncScrollBars() {
  if (syncing_) return;
  syncing_ = true;
  const auto apply = [](QScrollBar* bar, const TLScrollInfo& info) {
    bar->setRange(info.min, std::max(info.min, info.max - std::max(info.page - 1, 0)));
    bar->setPageStep(std::max(info.page, 1));
    bar->setValue(info.pos);
  };
  setHorizontalScrollBarPolicy(HScroll().shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(VScroll().shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  apply(horizontalScrollBar(), HScroll());
  apply(verticalScrollBar(), VScroll());
  setViewportMargins(0, RowsRect().top, 0, 0);
  if (header_) {
    const int frame = frameWidth();
    header_->setGeometry(ToQRect(HeaderRect()).translated(frame, frame));
    header_->setVisible(HeaderRect().Height() > 0);
    header_->update();
  }
  syncing_ = false;
}

void CTreeListCtrl::scrollContentsBy(int, int) {
  if (syncing_) return;
  if (horizontalScrollBar()->value() != HScroll().pos) OnHScroll(TLSB_THUMBTRACK, horizontalScrollBar()->value());
  if (verticalScrollBar()->value() != VScroll().pos) OnVScroll(TLSB_THUMBTRACK, verticalScrollBar()->value());
}

void CTreeListCtrl::wheelEvent(QWheelEvent* event) {
  OnMouseWheel(event->angleDelta().y());
  event->accept();
}

void CTreeListCtrl::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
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
  if (event->type() == QEvent::EnabledChange) SetEnabled(isEnabled());
  if (event->type() == QEvent::FontChange) {
    SetFontHeight(FontCharacterHeight(font()));
    if (header_) header_->CopyControlFont();
  }
}

// ------------------------------------------------------------- painting

TLRect CTreeListCtrl::SelectionRect(const TLRect& row) const {
  TLRect rect = row;
  if (GetStyle() & TLCS_ROWLINES) rect.bottom -= 1;
  if (GetStyle() & TLCS_COLUMNLINES) rect.right -= 1;
  return rect;
}

void CTreeListCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const TLRect rows = RowsRect();
  painter.translate(0, -rows.top);
  const QRect clip = event->rect().translated(0, rows.top);
  const uint32_t style = GetStyle();

  if (style & TLCS_BACKBITMAP) {
    const QPixmap& tile = IsEnabled() ? background_ : backgroundDisabled_;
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
  if (!GetRootItem()) return;

  painter.setPen(ColourFromRef(Colour(18)));
  painter.setFont(font());
  const int32_t height = GetItemHeight();
  const int32_t top = GetTopIndex();
  const int32_t last = top + RowsRect().Height() / height + 1;
  const int32_t left = rows.left - HScroll().pos;
  const int32_t width = TotalColumnWidth();
  int32_t row = top;
  for (CTreeListItem* item = GetItemByIndex(top); item && row < last && row < GetVisibleCount();
       item = GetNextVisibleItem(item), ++row) {
    const TLRect rect{left, RowTop(row), left + width, RowTop(row) + height};
    PaintRow(painter, *item, row, rect);
  }
  if ((style & TLCS_ROWLINES) && !(style & (TLCS_EMPTYROWLINES | TLCS_EMPTYCOLUMNLINES))) {
    painter.setPen(ColourFromRef(Colour(18)));
    painter.drawLine(left, RowTop(row) - 1, left + width - 1, RowTop(row) - 1);
  }
  for (; row < last; ++row) {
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

  if (SelectionFillColour(item, &fill)) {
    QRegion region(ToQRect(SelectionRect(rect)));
    int32_t cellLeft = 0;
    if (item.IsSelected() && (style & TLCS_ROWSELECT) && ColumnLeft(0, &cellLeft)) {
      // The boxes keep the row's own background.
      const TLCellParts parts = Column0Parts(item);
      const QRect cell(cellLeft, rect.top, Column(0)->GetWidth(), rect.Height());
      const int y = rect.top + (rect.Height() - 16) / 2;
      if (parts.checkBox >= 0) region -= Intersect(QRect(cellLeft + parts.checkBox, y, 16, 16), cell);
      if (parts.lockBox >= 0) region -= Intersect(QRect(cellLeft + parts.lockBox, y, 16, 16), cell);
      if (parts.image >= 0) region -= Intersect(QRect(cellLeft + parts.image, y, 16, 16), cell);
    }
    for (const QRect& r : region) painter.fillRect(r, ColourFromRef(fill));
  }

  int32_t left = rect.left;
  for (int32_t id : DisplayOrder()) {
    const int32_t width = Column(id)->GetWidth();
    const TLRect cell{left, rect.top, left + width, rect.bottom};
    left += width;
    if (width <= 0) continue;
    painter.setPen(ColourFromRef(Colour(18)));
    if (id == 0) {
      PaintColumn0(painter, item, cell);
      continue;
    }
    PaintCellText(painter, item, id, cell);
    painter.setPen(ColourFromRef(Colour(18)));
    if (style & TLCS_ROWLINES) painter.drawLine(cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
    if (style & TLCS_COLUMNLINES) painter.drawLine(cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
  }

  if (&item == FocusItem()) {
    const QRect focus = ToQRect(SelectionRect(rect)).adjusted(0, 0, -1, -1);
    painter.save();
    painter.setPen(QPen(ColourFromRef(Colour(16)), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.setBackground(ColourFromRef(FocusRectColour()));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawRect(focus);
    painter.restore();
  }

  if ((style & TLCS_FULLWIDTHROWLINES) && rect.right < ClientRect().right) {
    painter.setPen(ColourFromRef(Colour(18)));
    painter.drawLine(rect.right, rect.bottom - 1, ClientRect().right, rect.bottom - 1);
  }
}

void CTreeListCtrl::PaintColumn0(QPainter& painter, CTreeListItem& item, const TLRect& cell) {
  const uint32_t style = GetStyle();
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
      if (!ancestor || !ancestor->m_pNext || (level == 1 && !(style & TLCS_TOPLINES))) continue;
      const int x = cell.left + kCellMargin + (level - 1) * kTreeIndent + kTreeIndent / 2 - 1;
      DrawDottedLine(painter, x, cell.top, x, cell.bottom - 1);
    }
  }
  if (parts.button >= 0) {
    const QRect square(cell.left + parts.button, cell.top, kTreeIndent, cell.Height());
    if (style & TLCS_DOTLINES) PaintConnector(painter, item, square, ToQRect(cell));
    if ((style & TLCS_EXPANDBUTTONS) && ShowsButton(item)) PaintButton(painter, item, square);
  }
  PaintBoxes(painter, item, cell);
  painter.restore();

  PaintCellText(painter, item, 0, {cell.left + parts.text, cell.top, cell.right, cell.bottom});
  painter.setPen(ColourFromRef(Colour(18)));
  if (style & TLCS_TREECOLUMNROWLINES) painter.drawLine(cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
  if (style & TLCS_COLUMNLINES) painter.drawLine(cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
}

void CTreeListCtrl::PaintConnector(QPainter& painter, const CTreeListItem& item, const QRect& square,
                                   const QRect& clip) {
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
  const QRect box(cx - kButtonHalf, cy - kButtonHalf, 2 * kButtonHalf + 1, 2 * kButtonHalf + 1);
  painter.fillRect(box, IsEnabled() ? QColor(Qt::white) : QColor(0xD0, 0xD0, 0xD0));
  painter.setPen(ColourFromRef(Colour(19)));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const bool neverExpanded = !item.GetState(TLIF_EXPANDEDONCE);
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
    if (index < 0 || index >= static_cast<int32_t>(images.size())) return;
    painter.save();
    painter.setClipRect(Intersect(area, QRect(x, y, width, 16)));
    if (blended) painter.setOpacity(0.75);
    painter.drawPixmap(x, y, images[static_cast<size_t>(index)]);
    painter.restore();
  };
  if (parts.checkBox >= 0) draw(checkBoxImages_, item.GetCheck(), cell.left + parts.checkBox, kBoxWidth);
  if (parts.lockBox >= 0) draw(lockBoxImages_, item.GetLock(), cell.left + parts.lockBox, kLockBoxWidth);
  if (parts.image >= 0) {
    const bool caret = IsCaret(&item);
    int32_t which = caret ? 2 : 0;
    if ((GetStyle() & TLCS_TREECOLUMN) && IsExpandedWithChildren(item)) which += 1;
    draw(itemImages_, item.ImageIndex(which), cell.left + parts.image, kBoxWidth);
  }
}

void CTreeListCtrl::PaintCellText(QPainter& painter, CTreeListItem& item, int32_t column, const TLRect& textPart) {
  uint32_t fill = 0;
  uint32_t text = 0;
  const QRect part(textPart.left, textPart.top, textPart.Width(), textPart.Height() - 1);
  if (CellColours(item, column, &fill, &text) && part.width() > 0) {
    painter.fillRect(part, ColourFromRef(fill));
  }
  const char* value = item.GetText(column);
  if (!value) return;
  painter.setPen(ColourFromRef(text));
  DrawTextFlags(painter, part.adjusted(2, 0, -3, 0), QString::fromUtf8(value), Column(column)->GetCellTextFormat());
}

void CTreeListCtrl::PaintEmptyRowGrid(QPainter& painter, const TLRect& rect) {
  const uint32_t style = GetStyle();
  painter.setPen(ColourFromRef(Colour(18)));
  int32_t left = rect.left;
  for (int32_t id : DisplayOrder()) {
    const int32_t width = Column(id)->GetWidth();
    const TLRect cell{left, rect.top, left + width, rect.bottom};
    left += width;
    if (width <= 0) continue;
    if ((style & TLCS_EMPTYROWLINES) && (id != 0 || (style & TLCS_TREECOLUMNROWLINES))) {
      painter.drawLine(cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
    }
    if (style & TLCS_EMPTYCOLUMNLINES) painter.drawLine(cell.right - 1, cell.bottom - 1, cell.right - 1, cell.top - 1);
  }
}
