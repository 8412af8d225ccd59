// Item drag and drop between tree lists: the source follows the pointer with
// the lens and the drop arrow, the target under the pointer decides through
// DragEnter, DragOver, DragLeave and Drop; the lens's pixel rule.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "programmer/treelist/tree_list_core.h"

namespace {

// The lens is a square of this many pixels; the radius is half of it, so an offset of minus the
// radius centres the lens on the pointer.
constexpr int32_t kLensSize = 320;
constexpr int32_t kLensRadius = 160;
// The drag image's top-left from the pointer when it cannot be a lens.
constexpr TLPoint kStripOffset{20, 4};

}  // namespace

// Refused without TLCS_DRAGITEMS or when the owner answers TVN_BEGINDRAG with a negative value. No
// window is shown yet: DragMove waits for the pointer to pass the drag threshold, and the lens
// starts centred on the pointer.
bool CTreeListCore::BeginDrag(int32_t x, int32_t y) {
  if (!(style_ & TLCS_DRAGITEMS)) return false;
  if (NotifyDrag(TVN_BEGINDRAG, this, nullptr) < 0) return false;
  SetStatus(TLSTATUS_DRAGGING, 0);
  dragStart_ = {x, y};
  dragOffset_ = {-kLensRadius, -kLensRadius};
  dragWindows_ = false;
  return true;
}

void CTreeListCore::DragMove(int32_t x, int32_t y) {
  const TLPoint screen = ClientToScreen({x, y});
  if (!dragWindows_) {
    const TLPoint threshold = DragThreshold();
    // The windows appear only once the pointer leaves the threshold box on either axis; with a
    // threshold of (4, 4) and a start of (10, 10), a move to (13, 14) shows nothing and one to
    // (15, 10) shows the lens.
    if (std::abs(x - dragStart_.x) <= threshold.x && std::abs(y - dragStart_.y) <= threshold.y) return;
    dragWindows_ = true;
    ShowDragImage({screen.x + dragOffset_.x, screen.y + dragOffset_.y, screen.x + dragOffset_.x + kLensSize,
                   screen.y + dragOffset_.y + kLensSize});
  }
  // Without layered windows the one-row image sits right of and below the pointer instead of
  // centred on it.
  const TLPoint offset = DragImageLayered() ? dragOffset_ : kStripOffset;
  ShowDragImage({screen.x + offset.x, screen.y + offset.y, screen.x + offset.x + kLensSize,
                 screen.y + offset.y + kLensSize});

  CTreeListCore* target = TreeListAt(screen);
  if (target) {
    // A list that was entered but is no longer under the pointer is left before the new one is
    // asked; only a list whose DragEnter accepts becomes the target.
    if (dropTarget_ && dropTarget_ != target) {
      dropTarget_->DragLeave(this);
      dropTarget_ = nullptr;
    }
    if (!dropTarget_ && target->DragEnter(this)) dropTarget_ = target;
  }
  if (!target || dropTarget_ != target) {
    if (dropTarget_) dropTarget_->DragLeave(this);
    dropTarget_ = nullptr;
    SetCursorShape(TLCURSOR_NODROP);
    HideDropArrow();
    return;
  }
  CTreeListItem* over = nullptr;
  // Results: 0 refuses, 1 neither refuses nor drops, 2 drops on the item written to over, 3 drops
  // below the rows.
  const int32_t result = dropTarget_->DragOver(this, screen, &over);
  if (result == 0 || result == 1) {
    SetCursorShape(result == 0 ? TLCURSOR_NODROP : TLCURSOR_ARROW);
    HideDropArrow();
    return;
  }
  SetCursorShape(TLCURSOR_DROP);
  // The arrow point is worked out in the target's client space, at the middle of the item's row or
  // under the last row, then moved to screen space.
  ShowDropArrow(dropTarget_->ClientToScreen(dropTarget_->DropMarkerPoint(result == 2 ? over : nullptr)));
}

void CTreeListCore::DropDrag(int32_t x, int32_t y) {
  DestroyDragWindows();
  dragWindows_ = false;
  const TLPoint screen = ClientToScreen({x, y});
  CTreeListCore* target = TreeListAt(screen);
  // Drop ends with its own DragLeave, so the list under the release point is not left here, only
  // an earlier target that is no longer under it; Drop runs its own DragOver, so the list under
  // the point decides by its styles.
  if (dropTarget_ && dropTarget_ != target) dropTarget_->DragLeave(this);
  if (target) target->Drop(this, screen);
  SetStatus(0, TLSTATUS_DRAGGING);
  dropTarget_ = nullptr;
  SetCursorShape(TLCURSOR_ARROW);
}

void CTreeListCore::CancelDrag() {
  DestroyDragWindows();
  dragWindows_ = false;
  if (dropTarget_) dropTarget_->DragLeave(this);
  dropTarget_ = nullptr;
  SetStatus(0, TLSTATUS_DRAGGING);
  SetCursorShape(TLCURSOR_ARROW);
}

bool CTreeListCore::DragEnter(CTreeListCore* source) {
  return (style_ & TLCS_ACCEPTDROP) && NotifyDrag(TLNM_DRAGENTER, source, nullptr) >= 0;
}

// True for a selected item and for any item whose ancestor at the first selected item's level, or
// the nearest shallower one, is selected; with a first selection at level 1, a level-3 item under
// a selected level-1 item counts as dragged.
bool CTreeListCore::IsDraggedItem(const CTreeListItem* item) const {
  if (selection_.empty()) return false;
  const int32_t level = selection_.front()->m_nLevel;
  const CTreeListItem* at = item;
  while (at && at->m_nLevel > level) at = at->m_pParent;
  const auto selected = [this](const CTreeListItem* p) {
    return std::find(selection_.begin(), selection_.end(), p) != selection_.end();
  };
  return selected(item) || (at && selected(at));
}

int32_t CTreeListCore::DragOver(CTreeListCore* source, TLPoint screen, CTreeListItem** item) {
  const TLPoint client = ScreenToClient(screen);
  CTreeListItem* under = HitTest(client.x, client.y, nullptr, nullptr, nullptr);
  if (item) *item = under;
  dragSource_ = source;
  int32_t result = 0;
  const bool accept = (style_ & TLCS_ACCEPTDROP) != 0;
  // From another list, only TLCS_ACCEPTDROP lets the owner accept an item or, with
  // TLCS_DROPONEMPTY, the space below the rows. Within the same list TLCS_DROPONSELF is needed as
  // well, and the dragged items, their descendants, and empty space when the first selected item
  // is at level 1 give 1 rather than 0.
  if (source != this) {
    if (!accept) {
      result = 0;
    } else if (under) {
      result = NotifyDrag(TLNM_DRAGOVER, source, under) >= 0 ? 2 : 0;
    } else {
      result = (style_ & TLCS_DROPONEMPTY) ? 3 : 0;
    }
  } else if (!accept || !(style_ & TLCS_DROPONSELF)) {
    result = 1;
  } else if (under && IsDraggedItem(under)) {
    result = 1;
  } else if (under) {
    result = NotifyDrag(TLNM_DRAGOVER, source, under) >= 0 ? 2 : 0;
  } else if (style_ & TLCS_DROPONEMPTY) {
    result = (!selection_.empty() && selection_.front()->m_nLevel == 1) ? 1 : 3;
  } else {
    result = 1;
  }
  dropHighlight_ = result == 2 ? under : nullptr;
  // The expand timer compares this item with the one under the cursor, so only refused or
  // droppable rows expand. With a tree column, refused rows scroll and expand sooner than
  // droppable ones.
  hoverItem_ = (result == 0 || result == 2) ? under : nullptr;
  if (style_ & TLCS_TREECOLUMN) {
    if (result == 0) {
      StartTimer(TLTIMER_SCROLL, 100);
      StartTimer(TLTIMER_EXPAND, 500);
    } else if (result == 2) {
      StartTimer(TLTIMER_SCROLL, 200);
      StartTimer(TLTIMER_EXPAND, 1000);
    }
  }
  Repaint();
  return result;
}

int32_t CTreeListCore::DragLeave(CTreeListCore* source) {
  NotifyDrag(TLNM_DRAGLEAVE, source, nullptr);
  dropHighlight_ = nullptr;
  hoverItem_ = nullptr;
  dragSource_ = nullptr;
  // Nothing to expand or scroll for a drag that left.
  StopTimer(TLTIMER_EXPAND);
  StopTimer(TLTIMER_SCROLL);
  Repaint();
  return 1;
}

int32_t CTreeListCore::Drop(CTreeListCore* source, TLPoint screen) {
  CTreeListItem* item = nullptr;
  // DragOver runs again at the release point for a fresh result and item, and DragLeave clears the
  // highlight and timers before the owner is told of the drop.
  const int32_t result = DragOver(source, screen, &item);
  DragLeave(source);
  if (result == 2 || result == 3) NotifyDrag(TLNM_DROP, source, result == 2 ? item : nullptr);
  return 0;
}

TLPoint CTreeListCore::DropMarkerPoint(const CTreeListItem* item) const {
  // For a row height of 16, the item at index 2 gives RowTop(2) + 8; a null item gives the top of
  // the row after the last visible one.
  const int32_t row = item ? GetItemIndex(item) : GetVisibleCount();
  // Below the items the arrow points under the last row.
  if (!item) return {clientRect_.left, RowTop(row)};
  return {clientRect_.left, RowTop(row) + rowHeight_ / 2};
}

CTreeListItem* CTreeListCore::ItemUnderCursor() const {
  const TLPoint client = ScreenToClient(CursorScreenPos());
  return HitTest(client.x, client.y, nullptr, nullptr, nullptr);
}

void CTreeListCore::OnTimer(int32_t id) {
  if (id == TLTIMER_EXPAND) {
    CTreeListItem* item = ItemUnderCursor();
    // The expand timer fires once: the item expands only if the pointer is still over the item
    // DragOver last saw.
    if (item && item == hoverItem_) Expand(item, TLEXP_EXPAND);
    StopTimer(TLTIMER_EXPAND);
    return;
  }
  if (id != TLTIMER_SCROLL) return;
  const int32_t top = vScroll_.pos;
  const int32_t page = GetCountPerPage();
  CTreeListItem* item = ItemUnderCursor();
  const int32_t row = item ? GetItemIndex(item) : -1;
  // Scrolling goes on only over the top visible row (unless it is row 0) or the last visible row
  // or below; with top 5 and 10 rows a page, row 5 scrolls up, row 14 down, and rows 6 to 13 or no
  // item stop the timer.
  if (row == 0 || (row != top && row < top + page - 1)) {
    StopTimer(TLTIMER_SCROLL);
    return;
  }
  // The expand timer stops so that the row that scrolled under the pointer does not expand, and
  // the source hides its arrow, which still points at the old row.
  StopTimer(TLTIMER_EXPAND);
  OnVScroll(row == top ? TLSB_LINEUP : TLSB_LINEDOWN);
  hoverItem_ = ItemUnderCursor();
  if (dragSource_) dragSource_->HideDropArrow();
}

CTreeListCore::LensRows CTreeListCore::LensRowsAt(TLPoint press) const {
  const int32_t content = press.y - rowsRect_.top + vScroll_.pos * rowHeight_;
  // The first row under the lens top, clamped to 0, and enough rows to cover the lens plus two
  // partial ones; for a row height of 20, scroll position 3 and a press 50 pixels into the rows,
  // content is 110, the first row 0 and the count 18.
  return {std::max((content - kLensRadius) / rowHeight_, 0), kLensSize / rowHeight_ + 2};
}

uint32_t CTreeListCore::LensPixel(int32_t k, int32_t j, uint32_t pixel) {
  // 0xFFFFFFFF marks a pixel the rows left alone; it becomes fully transparent.
  if (pixel == 0xFFFFFFFF) return 0;
  const int32_t dx = k - kLensRadius;
  const int32_t dy = j - kLensRadius;
  const int32_t distance = std::min(static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy))),
                                    kLensRadius);
  // Alpha falls from 160 at the centre to 0 at the radius and beyond, and each colour channel is
  // scaled by alpha / 255 to premultiply it; a red pixel at the centre gives 0xA0A00000.
  const uint32_t alpha = static_cast<uint32_t>(kLensRadius - distance);
  const uint32_t r = ((pixel >> 16) & 0xFF) * alpha / 255;
  const uint32_t g = ((pixel >> 8) & 0xFF) * alpha / 255;
  const uint32_t b = (pixel & 0xFF) * alpha / 255;
  return alpha << 24 | r << 16 | g << 8 | b;
}
