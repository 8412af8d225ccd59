/*
 * Hit-tests and drives the tree list's header strip over the columns that the control owns. Each
 * hit test walks `control_.DisplayOrder()`, adding up widths from 0 in column space, and first
 * shifts the pointer's x by the horizontal scroll position. A left press starts one of two modes.
 * A divider resize runs `BeginTrack`, then `Track`, then `EndTrack` on the column and relayouts
 * the control. A column drag shows a drop marker and a drag image and rewrites the display order
 * on release. `resizing_` and `dragging_` are set only by `OnLButtonDown` and cleared by
 * `OnLButtonUp` or `OnCancelMode`. Every host call is skipped while no host is set.
 */
#include "programmer/treelist/tree_list_header_core.h"

#include <algorithm>
#include <cstdlib>

#include "programmer/treelist/tree_list_core.h"

namespace {

// Half a column's width for the drop zones, never under 16 pixels.
int32_t HalfWidth(int32_t width) { return std::max(width / 2, 16); }

}  // namespace

// Keeps a reference to the control, so the control must outlive the header; there is no host until
// `SetHost` is called.
CTreeListHeaderCore::CTreeListHeaderCore(CTreeListCore& control) : control_(control) {}

// Returns the previous height. With -1 the height comes from the font: -16 and 16 both give 22,
// and 0 gives 20.
int32_t CTreeListHeaderCore::SetHeaderHeight(int32_t height) {
  const int32_t old = height_;
  if (height == -1) {
    if (fontHeight_ < 0) {
      height = 6 - fontHeight_;
    } else if (fontHeight_ > 0) {
      height = fontHeight_ + 6;
    } else {
      height = 20;
    }
  }
  // Any other negative height is rejected and the stored height stays as it was.
  if (height < 0) return old;
  height_ = height;
  return old;
}

// A hidden header reports 0. This gives every hit-test area zero height, so no pointer position is
// hit.
int32_t CTreeListHeaderCore::GetHeaderHeight() const { return (style_ & TLHS_SHOW) ? height_ : 0; }

uint32_t CTreeListHeaderCore::SetHeaderStyle(uint32_t style) {
  const uint32_t old = style_;
  style_ = style;
  return old;
}

int32_t CTreeListHeaderCore::ScrollPos() const { return control_.HScroll().pos; }

const CTreeListColumnInfo* CTreeListHeaderCore::Column(int32_t id) const { return control_.Column(id); }

int32_t CTreeListHeaderCore::GetTotalWidth() const { return control_.TotalColumnWidth(); }

// Widths are summed in display order from 0, without the scroll offset. A column that is not in
// the display order is not found, and `rect` is left untouched.
bool CTreeListHeaderCore::GetColumnRect(int32_t column, TLRect* rect) const {
  int32_t left = 0;
  for (int32_t id : control_.DisplayOrder()) {
    const int32_t width = Column(id)->GetWidth();
    if (id == column) {
      *rect = {left, 0, left + width, GetHeaderHeight()};
      return true;
    }
    left += width;
  }
  return false;
}

// Each divider zone spans the 3 pixels left of a column's right edge and the 3 pixels from the
// edge rightwards. The test area therefore reaches 2 pixels past the total width.
bool CTreeListHeaderCore::HitTestDivider(int32_t x, int32_t y, int32_t* kind, int32_t* column) const {
  const int32_t scroll = ScrollPos();
  const TLRect area{-scroll, 0, GetTotalWidth() + 2 - scroll, GetHeaderHeight()};
  if (!area.Contains(x, y)) return false;
  const int32_t X = x + scroll;
  int32_t edge = 0;
  int32_t best = -1;
  int32_t bestDistance = 0;
  for (int32_t id : control_.DisplayOrder()) {
    const CTreeListColumnInfo* info = Column(id);
    edge += info->GetWidth();
    // A fixed-width column still moves `edge` but never offers a divider.
    if (info->GetFormat(TLCF_FIXED_WIDTH)) continue;
    // Left of the edge, a strictly smaller distance is needed, so an earlier column keeps a tie.
    // On or right of the edge, `<=` lets a later column win a tie. Example: with widths 50 and 0,
    // X=49 stays with the first column (distance 1 each), while X=50 goes to the zero-width
    // column.
    if (edge - 3 <= X && X < edge) {
      const int32_t distance = edge - X;
      if (best < 0 || distance < bestDistance) {
        best = id;
        bestDistance = distance;
      }
    } else if (edge <= X && X <= edge + 2) {
      const int32_t distance = X - edge;
      if (best < 0 || distance <= bestDistance) {
        best = id;
        bestDistance = distance;
      }
    }
  }
  if (best < 0) return false;
  // A zero-width column reports the hidden kind, so the caller can show a different cursor for it.
  if (kind) *kind = Column(best)->GetWidth() > 0 ? kDividerVisible : kDividerHidden;
  if (column) *column = best;
  return true;
}

// The drop zones reach 16 pixels beyond both ends of the header. The "before" zone exists only for
// the first column in display order, so any drop elsewhere is described as after some column.
bool CTreeListHeaderCore::HitTestDropPosition(int32_t x, int32_t y, int32_t* side, int32_t* column) const {
  const std::vector<int32_t>& order = control_.DisplayOrder();
  const int32_t scroll = ScrollPos();
  const TLRect area{-16 - scroll, 0, GetTotalWidth() + 16 - scroll, GetHeaderHeight()};
  if (order.empty() || !area.Contains(x, y)) return false;
  const int32_t X = x + scroll;
  bool found = false;
  int32_t bestSide = 0;
  int32_t bestColumn = -1;
  int32_t bestDistance = 0;
  const int32_t firstWidth = Column(order.front())->GetWidth();
  // The "before" zone runs from 16 pixels left of the first column to half its width. With a first
  // width of 50, X=25 lands here at distance 25. Column 0's "after" zone starts at 25 with the
  // same distance, and that equal distance does not displace the "before" result.
  if ((-16 <= X && X < 0) || (0 <= X && X <= HalfWidth(firstWidth))) {
    found = true;
    bestSide = kDropBefore;
    bestColumn = order.front();
    bestDistance = std::abs(X);
  }
  int32_t edge = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const int32_t width = Column(order[i])->GetWidth();
    edge += width;
    // The right half of a column (at least 16 pixels) counts as after that column, measured back
    // from its edge.
    if (edge - HalfWidth(width) <= X && X < edge) {
      const int32_t distance = edge - X;
      if (!found || distance < bestDistance) {
        found = true;
        bestSide = kDropAfter;
        bestColumn = order[i];
        bestDistance = distance;
      }
    } else {
      // Past the edge, the "after" zone reaches half the next column's width, or 16 pixels for the
      // last column. Example: widths 50, 0 and 40 with X=50. Column 0's reach is 16 and its
      // distance is 0. The zero-width column then reaches 20 at the same distance 0, and `<=`
      // hands the drop to it.
      const int32_t reach = i + 1 < order.size() ? HalfWidth(Column(order[i + 1])->GetWidth()) : 16;
      if (edge <= X && X <= edge + reach) {
        const int32_t distance = X - edge;
        if (!found || distance <= bestDistance) {
          found = true;
          bestSide = kDropAfter;
          bestColumn = order[i];
          bestDistance = distance;
        }
      }
    }
  }
  if (!found) return false;
  if (side) *side = bestSide;
  if (column) *column = bestColumn;
  return true;
}

// Unlike the divider test, the area stops exactly at the total width. Cells are built in client
// space, starting at `-scroll`.
bool CTreeListHeaderCore::HitTestColumn(int32_t x, int32_t y, uint32_t* parts, int32_t* column) const {
  const int32_t scroll = ScrollPos();
  const int32_t height = GetHeaderHeight();
  const TLRect area{-scroll, 0, GetTotalWidth() - scroll, height};
  if (!area.Contains(x, y)) return false;
  int32_t left = -scroll;
  for (int32_t id : control_.DisplayOrder()) {
    const CTreeListColumnInfo* info = Column(id);
    const TLRect cell{left, 0, left + info->GetWidth(), height};
    left = cell.right;
    if (!cell.Contains(x, y)) continue;
    uint32_t hit = 0;
    // The inner area leaves a margin of 2 pixels on the left and 3 on the right. For column C
    // spanning 50..90, the inner area is 52..87, the sort mark 79..87, the image 52..68 and the
    // caption the rest.
    TLRect inner{cell.left + 2, cell.top, cell.right - 3, cell.bottom};
    // When the cell is too narrow for an inner area, no part is reported. `hit` stays 0, and
    // `OnLButtonDown` then ignores the press.
    if (!inner.IsEmpty() && !inner.Contains(x, y)) hit |= kHeaderPartMargin;
    if (info->GetFormat(TLCF_SHOW_SORTMARK)) {
      if (x >= inner.right - 8 && x < inner.right && inner.Contains(x, y)) hit |= kHeaderPartSortMark;
      inner.right -= 8;
    }
    // A left image or no placement flag takes 16 pixels on the left, and a right image takes 16
    // pixels on the right. Any other flag leaves the image the whole inner area and empties the
    // caption space, so the caption is never hit there.
    if (!inner.IsEmpty() && info->GetFormat(TLCF_SHOW_IMAGE)) {
      TLRect place = inner;
      const uint32_t format = info->GetFormat(TLCF_IMAGE_LEFT | TLCF_IMAGE_RIGHT | TLCF_IMAGE_CENTER);
      if (format == 0 || (format & TLCF_IMAGE_LEFT)) {
        place.right = std::min(inner.right, inner.left + 16);
        inner.left = place.right;
      } else if (format & TLCF_IMAGE_RIGHT) {
        place.left = std::max(inner.left, inner.right - 16);
        inner.right = place.left;
      } else {
        inner.right = inner.left;
      }
      if (place.Contains(x, y)) hit |= kHeaderPartImage;
    }
    if (!inner.IsEmpty() && info->GetFormat(TLCF_SHOW_CAPTION) && inner.Contains(x, y)) hit |= kHeaderPartCaption;
    if (parts) *parts = hit;
    if (column) *column = id;
    return true;
  }
  return false;
}

// The rank is the column's position in the control's sort list, with 0 for the first sort key. A
// column that is not in the list gets -1.
int32_t CTreeListHeaderCore::GetSortRank(int32_t column) const {
  const std::vector<int32_t>& list = control_.SortList();
  auto it = std::find(list.begin(), list.end(), column);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

// Ranks past 0 all share the outlined images, so only the first sort key is drawn filled.
int32_t CTreeListHeaderCore::SortMarkImage(int32_t column) const {
  const int32_t rank = GetSortRank(column);
  if (rank < 0) return 0;
  const CTreeListColumnInfo* info = Column(column);
  const bool up = info && info->GetFormat(TLCF_SORT_UP);
  if (rank == 0) return up ? 1 : 2;
  return up ? 3 : 4;
}

// The rectangle is cut down to the header strip only when it is tall enough. A shorter rectangle
// is left whole, and a hidden header leaves a zero-height strip.
void CTreeListHeaderCore::Layout(TLRect* rect) const {
  const int32_t height = GetHeaderHeight();
  if (rect->Height() >= height) rect->bottom = rect->top + height;
}

// Focus is taken even when a resize or drag is already running. A divider hit takes precedence
// over a caption hit, because divider zones overlap column edges.
void CTreeListHeaderCore::OnLButtonDown(int32_t x, int32_t y) {
  control_.TakeFocus();
  if (resizing_ || dragging_) return;
  int32_t kind = 0;
  int32_t column = -1;
  if (HitTestDivider(x, y, &kind, &column)) {
    activeColumn_ = column;
    resizing_ = true;
    dividerKind_ = kind == kDividerHidden ? 1 : 0;
    if (host_) {
      host_->SetHeaderCapture(true);
      host_->SetHeaderCursor(dividerKind_ == 1 ? kCursorHiddenDivider : kCursorDivider);
    }
    // The track starts from the column-space x, so a scroll during the resize does not skew the
    // width.
    control_.Column(column)->BeginTrack(x + ScrollPos());
    return;
  }
  uint32_t parts = 0;
  // `activeColumn_` is recorded even without a drag style, but a press outside every column part
  // starts nothing.
  if (!HitTestColumn(x, y, &parts, &column) || parts == 0) return;
  activeColumn_ = column;
  if (!(style_ & (TLHS_DRAG | TLHS_FREEDRAG))) return;
  dragging_ = true;
  dragImageShown_ = false;
  pressX_ = x;
  pressY_ = y;
  // The offset turns a column-space rectangle into client space and adds the pointer's travel
  // since the press. Example: pressed at 20 and moved to 170 with no scroll, a 0..50 caption is
  // drawn at 150..200.
  dragOffsetX_ = -ScrollPos() - x;
  dragOffsetY_ = -y;
  if (host_) {
    host_->SetHeaderCapture(true);
    host_->RedrawHeader();
  }
}

// While neither a resize nor a drag is running, moves only update the cursor: the divider cursor,
// the hidden-divider cursor, or the arrow.
void CTreeListHeaderCore::OnMouseMove(int32_t x, int32_t y) {
  if (resizing_) {
    control_.Column(activeColumn_)->Track(x + ScrollPos());
    control_.Relayout();
    if (host_) host_->RedrawHeader();
    return;
  }
  if (dragging_) {
    MoveDrag(x, y);
    return;
  }
  int32_t kind = 0;
  if (HitTestDivider(x, y, &kind, nullptr)) {
    dividerKind_ = kind == kDividerHidden ? 1 : 0;
    if (host_) host_->SetHeaderCursor(dividerKind_ == 1 ? kCursorHiddenDivider : kCursorDivider);
  } else if (host_) {
    host_->SetHeaderCursor(kCursorArrow);
  }
}

void CTreeListHeaderCore::MoveDrag(int32_t x, int32_t y) {
  int32_t side = 0;
  int32_t target = -1;
  if (HitTestDropPosition(x, y, &side, &target)) {
    int32_t boundary = 0;
    // The marker sits at 0 for a drop before the first column. For a drop after a column, it sits
    // at the sum of widths through the target. Example: X=170 over widths 50, 0, 40, 30 and 60
    // falls in the last column's right half, so the marker goes to 180.
    if (side == kDropAfter) {
      for (int32_t id : control_.DisplayOrder()) {
        boundary += Column(id)->GetWidth();
        if (id == target) break;
      }
    }
    if (host_) host_->ShowDropMarker(boundary - ScrollPos(), 0);
  } else if (host_) {
    host_->HideDropMarker();
  }

  // Until the pointer leaves the threshold box around the press, only the drop marker follows it.
  // Once the image has been shown, it keeps following even back inside the box.
  if (!dragImageShown_) {
    const TLPoint threshold = host_ ? host_->DragThreshold() : TLPoint{4, 4};
    const TLRect still{pressX_ - threshold.x, pressY_ - threshold.y, pressX_ + threshold.x,
                       pressY_ + threshold.y};
    if (still.Contains(x, y)) return;
  }
  TLRect rect;
  if (!GetColumnRect(activeColumn_, &rect)) return;
  // The image stays on the header's row unless the free-drag style lets it follow vertically.
  const int32_t dy = (style_ & TLHS_FREEDRAG) ? y + dragOffsetY_ : 0;
  rect = rect.Moved(x + dragOffsetX_, dy);
  dragImageShown_ = true;
  if (host_) host_->ShowDragImage(activeColumn_, rect);
}

void CTreeListHeaderCore::EndResize(int32_t x) {
  control_.Column(activeColumn_)->EndTrack(x + ScrollPos());
  resizing_ = false;
  control_.Relayout();
  if (host_) {
    host_->SetHeaderCapture(false);
    host_->RedrawHeader();
  }
}

// Drag state and host windows are cleared before the reorder, so they end even when no move
// happens.
void CTreeListHeaderCore::EndDrag(int32_t x, int32_t y) {
  dragging_ = false;
  const bool moved = dragImageShown_;
  dragImageShown_ = false;
  if (host_) {
    host_->SetHeaderCapture(false);
    host_->DestroyDragWindows();
  }
  int32_t side = 0;
  int32_t target = -1;
  // A release that never left the drag threshold is a click, not a move.
  if (moved && HitTestDropPosition(x, y, &side, &target) && target != activeColumn_) {
    std::vector<int32_t>& order = control_.DisplayOrder();
    // The dragged column is erased first and the target looked up in the shortened order. Example:
    // dragging 0 to after 4 in {0,1,2,3,4} leaves {1,2,3,4}; the insertion point steps past 4 to
    // the end, giving {1,2,3,4,0}.
    auto dragged = std::find(order.begin(), order.end(), activeColumn_);
    if (dragged != order.end()) {
      order.erase(dragged);
      auto at = std::find(order.begin(), order.end(), target);
      if (side == kDropAfter && at != order.end()) ++at;
      order.insert(at, activeColumn_);
    }
  }
  if (host_) host_->RedrawHeader();
  // The control is relaid out even after a click that moved nothing.
  control_.Relayout();
}

// A release with neither a resize nor a drag running does nothing.
void CTreeListHeaderCore::OnLButtonUp(int32_t x, int32_t y) {
  if (resizing_) {
    EndResize(x);
  } else if (dragging_) {
    EndDrag(x, y);
  }
}

void CTreeListHeaderCore::OnLButtonDblClk(int32_t x, int32_t y) {
  int32_t column = -1;
  if (resizing_ || dragging_ || !HitTestDivider(x, y, nullptr, &column)) return;
  // A double click passes -2, which the header test expects to size the column to its caption text
  // width plus 4. The right double click below passes -1 instead.
  control_.SetColumnWidth(column, -2, 0, 0);
  if (host_) host_->RedrawHeader();
}

void CTreeListHeaderCore::OnRButtonDown() { control_.TakeFocus(); }

void CTreeListHeaderCore::OnRButtonDblClk(int32_t x, int32_t y) {
  int32_t column = -1;
  if (resizing_ || dragging_ || !HitTestDivider(x, y, nullptr, &column)) return;
  control_.SetColumnWidth(column, -1, 0, 0);
  if (host_) host_->RedrawHeader();
}

// A cancel is handled as a release at the given point. A drag that has left the threshold
// therefore still drops there, and a resize ends at that x.
void CTreeListHeaderCore::OnCancelMode(int32_t x, int32_t y) { OnLButtonUp(x, y); }
