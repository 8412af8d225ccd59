// The tree list's selection and its mouse, key and focus handling.

#include <algorithm>

#include "programmer/treelist/tree_list_core.h"

void CTreeListCore::SelectItem(CTreeListItem* item, int32_t column, bool replace) {
  // A repeated click on the current primary item and column only scrolls, firing no notifications.
  if (!selection_.empty() && selection_.front() == item && column == focusColumn_) {
    EnsureVisible(item, column);
    return;
  }
  // A TVN_SELCHANGING result of -1 vetoes the change.
  if (NotifyItem(TVN_SELCHANGING, item, column) == -1) return;
  // A null item clears every selection flag and the list, then notifies with no item.
  if (!item) {
    for (CTreeListItem* entry : selection_) entry->Select(false);
    selection_.clear();
    NotifyItem(TVN_SELCHANGED, nullptr, column);
    Repaint();
    return;
  }
  // selection_.front() is the primary item: single select and replace reset it, while a
  // multi-select toggle removes a present item or inserts it at the front.
  if (!(style_ & TLCS_MULTISELECT)) {
    for (CTreeListItem* entry : selection_) entry->Select(false);
    selection_.clear();
    item->Select(true);
    selection_.push_back(item);
  } else if (replace) {
    for (CTreeListItem* entry : selection_) entry->Select(false);
    selection_.clear();
    item->Select(true);
    selection_.push_back(item);
  } else {
    auto it = std::find(selection_.begin(), selection_.end(), item);
    if (it != selection_.end()) {
      item->Select(false);
      selection_.erase(it);
    } else {
      item->Select(true);
      selection_.insert(selection_.begin(), item);
    }
  }
  // Focus moves to the item even when a toggle has just deselected it.
  focusColumn_ = column;
  focusItem_ = item;
  NotifyItem(TVN_SELCHANGED, item, column);
  EnsureVisible(item, column);
}

int32_t CTreeListCore::SelectItem(CTreeListItem* item) {
  SelectItem(item, 0, false);
  // Always 1, whatever the notifications did.
  return 1;
}

int32_t CTreeListCore::SetSelectionMark(int32_t row) {
  const int32_t previous = GetSelectionMark();
  // replace is false, so in multi-select an already selected row is toggled off; the previous mark
  // is returned.
  SelectItem(GetItemByIndex(row), 0, false);
  Repaint();
  return previous;
}

void CTreeListCore::AlreadySelected(CTreeListItem* item, int32_t column) {
  // In multi-select the item becomes primary without touching any selection flags; single select
  // updates only the focus column.
  if (style_ & TLCS_MULTISELECT) {
    auto it = std::find(selection_.begin(), selection_.end(), item);
    if (it != selection_.end()) selection_.erase(it);
    selection_.insert(selection_.begin(), item);
    focusItem_ = item;
  }
  focusColumn_ = column;
  EnsureVisible(item, column);
}

void CTreeListCore::SetCursorFor(uint32_t flags) {
  // Button beats checkbox and checkbox beats lock box when a hit sets several flags.
  if (flags & TLHIT_ONBUTTON) {
    SetCursorShape(TLCURSOR_BUTTON);
  } else if (flags & TLHIT_ONCHECKBOX) {
    SetCursorShape(TLCURSOR_CHECKBOX);
  } else if (flags & TLHIT_ONLOCKBOX) {
    SetCursorShape(TLCURSOR_LOCKBOX);
  } else {
    SetCursorShape(TLCURSOR_ARROW);
  }
}

void CTreeListCore::CheckClick(CTreeListItem* item) {
  if (NotifyItem(TLNM_CHECKCLICK, item, 0) == -1) return;
  // An unchecked item (0) becomes checked and any other state unchecked, propagating unless
  // TLCS_CHECKNOPROPAGATE is set.
  ApplyCheck(item, item->GetCheck() == 0, !(style_ & TLCS_CHECKNOPROPAGATE));
  NotifyItem(TLNM_CHECKCHANGED, item, 0);
  Repaint();
}

void CTreeListCore::LockClick(CTreeListItem* item) {
  if (NotifyItem(TLNM_LOCKCLICK, item, 0) == -1) return;
  const bool propagate = !(style_ & TLCS_LOCKNOPROPAGATE);
  ApplyLock(item, item->GetLock() == 0, propagate);
  if (propagate) Repaint();
}

void CTreeListCore::OnLButtonDown(uint32_t keys, int32_t x, int32_t y) {
  TakeFocus();
  uint32_t flags = 0;
  int32_t column = 0;
  CTreeListItem* item = HitTest(x, y, &flags, &column, nullptr);
  // Empty space ends any edit, clears the selection and still sends NM_CLICK with no item.
  if (!item) {
    EndEdit();
    SelectItem(nullptr, 0, true);
    Relayout();
    Repaint();
    NotifyItem(NM_CLICK, nullptr, 0);
    return;
  }
  // Expanders toggle only in tree column style.
  if ((style_ & TLCS_TREECOLUMN) && (flags & TLHIT_ONBUTTON)) {
    ExpandItem(item, item->GetState(TLIF_EXPANDED) ? TLEXP_CLOSE : TLEXP_EXPAND, column);
    SetCursorShape(TLCURSOR_BUTTON);
  }
  if (flags & TLHIT_ONCHECKBOX) {
    CheckClick(item);
    SetCursorShape(TLCURSOR_CHECKBOX);
  } else if (flags & TLHIT_ONLOCKBOX) {
    LockClick(item);
    SetCursorShape(TLCURSOR_LOCKBOX);
  }
  // During an edit a label click calls EditItem again for the edited row, and on any other row
  // ends the edit rolling back a refused change.
  if ((flags & TLHIT_ONLABEL) && IsEditing()) {
    if (item == editItem_) {
      EditItem(item, column);
    } else {
      EndEditRollingBack();
    }
  }
  // Selection changes only for hits away from the button and boxes; Ctrl toggles this item within
  // a multi-selection. A started drag sets capture status and grabs the mouse.
  if ((flags & TLHIT_ANY) && !(flags & (TLHIT_ONBUTTON | TLHIT_ONCHECKBOX | TLHIT_ONLOCKBOX))) {
    if (item->IsSelected()) {
      AlreadySelected(item, column);
    } else {
      SelectItem(item, column, !(keys & TLMK_CONTROL));
    }
    if (BeginDrag(x, y)) {
      SetStatus(TLSTATUS_CAPTURE, 0);
      SetMouseCapture(true);
    }
  }
  Relayout();
  Repaint();
  NotifyItem(NM_CLICK, item, column);
}

void CTreeListCore::OnLButtonUp(uint32_t, int32_t x, int32_t y) {
  if (status_ & TLSTATUS_DRAGGING) {
    // Capture is released before DropDrag runs.
    SetMouseCapture(false);
    SetStatus(0, TLSTATUS_CAPTURE);
    DropDrag(x, y);
    Repaint();
    return;
  }
  uint32_t flags = 0;
  // Without a drag the release only refreshes the cursor.
  if (HitTest(x, y, &flags, nullptr, nullptr)) SetCursorFor(flags);
}

void CTreeListCore::OnLButtonDblClk(uint32_t, int32_t x, int32_t y) {
  uint32_t flags = 0;
  int32_t column = 0;
  CTreeListItem* item = HitTest(x, y, &flags, &column, nullptr);
  if (!item) return;
  SetCursorFor(flags);
  // Image and label double-clicks toggle expansion; on buttons and boxes PreTranslate replays them
  // as presses instead.
  if ((style_ & TLCS_TREECOLUMN) && (flags & (TLHIT_ONIMAGE | TLHIT_ONLABEL))) {
    ExpandItem(item, TLEXP_TOGGLE, column);
  }
  Relayout();
  Repaint();
}

void CTreeListCore::OnRButtonDown(uint32_t keys, int32_t x, int32_t y) {
  TakeFocus();
  uint32_t flags = 0;
  int32_t column = 0;
  CTreeListItem* item = HitTest(x, y, &flags, &column, nullptr);
  // Empty space cancels an edit and clears the selection; on a row, anything but the expander
  // selects.
  if (!item) {
    if (IsEditing()) CancelEdit();
    SelectItem(nullptr, 0, true);
  } else if ((flags & TLHIT_ANY) && !(flags & TLHIT_ONBUTTON)) {
    SelectItem(item, column, !(keys & TLMK_CONTROL));
  }
  Relayout();
  Repaint();
}

void CTreeListCore::OnMouseMove(uint32_t keys, int32_t x, int32_t y) {
  if (status_ & TLSTATUS_DRAGGING) {
    DragMove(x, y);
    return;
  }
  uint32_t flags = 0;
  int32_t column = 0;
  TLRect cell;
  CTreeListItem* item = HitTest(x, y, &flags, &column, &cell);
  // The tip needs a hit that is exactly a label, focus, and no button held; any other hover hides
  // a visible tip.
  if (item && flags == TLHIT_ONLABEL && (status_ & TLSTATUS_FOCUS) && !(keys & TLMK_BUTTONS)) {
    ShowTip(cell, item->GetText(column), Column(column)->GetCellTextFormat());
  } else if (IsTipVisible()) {
    HideTip();
  }
  if (item) SetCursorFor(flags);
}

void CTreeListCore::OnFocusChange(bool gained, bool otherIsOurs) {
  HideTip();
  // With otherIsOurs set, only the tip is hidden; focus status and any edit stay unchanged.
  if (otherIsOurs) return;
  if (gained) {
    SetStatus(TLSTATUS_FOCUS, 0);
  } else {
    if (IsEditing()) CancelEdit();
    SetStatus(0, TLSTATUS_FOCUS);
  }
  Repaint();
}

void CTreeListCore::OnCancelMode() {
  // The drag is cancelled first, then capture dropped, so none survives an interrupted drag.
  if (status_ & TLSTATUS_DRAGGING) CancelDrag();
  if (status_ & TLSTATUS_CAPTURE) {
    SetMouseCapture(false);
    SetStatus(0, TLSTATUS_CAPTURE);
  }
}

// ----------------------------------------------------------------- keys

void CTreeListCore::SelectIfAny(CTreeListItem* item, int32_t column) {
  // Null is ignored; keyboard moves always replace, collapsing a multi-selection to one item.
  if (item) SelectItem(item, column, true);
}

int32_t CTreeListCore::FocusColumnStep(int32_t step) const {
  auto it = std::find(order_.begin(), order_.end(), focusColumn_);
  if (it == order_.end()) return order_.front();
  const int32_t index = static_cast<int32_t>(it - order_.begin()) + step;
  const int32_t last = static_cast<int32_t>(order_.size()) - 1;
  // Clamped to the ends of display order: with order {2,0,1} and focus 0, step -1 gives 2 and step
  // +1 gives 1; from 1, +1 stays 1. An undisplayed focus column yields the first displayed one.
  // order_ must be non-empty.
  return order_[static_cast<size_t>(std::clamp(index, 0, last))];
}

bool CTreeListCore::OnPageKey(bool down) {
  int32_t page = RowsPerPage();
  // One row of overlap: 10 rows per page gives page 9.
  if (page >= 1) page -= 1;
  const int32_t top = vScroll_.pos;
  const int32_t focusRow = GetItemIndex(focusItem_);
  const int32_t lastRow = GetVisibleCount() - 1;
  // Page up first brings a focus above the view into sight, then moves focus to the top row, and
  // only then scrolls up page+1 rows clamped at 0: top 25, page 9 gives new top 15, which is
  // selected.
  if (!down) {
    if (focusItem_ && focusRow < top) {
      EnsureVisible(focusItem_, focusColumn_);
      return true;
    }
    CTreeListItem* topItem = GetItemByIndex(top);
    if (topItem != focusItem_) {
      SelectIfAny(topItem, focusColumn_);
      return true;
    }
    const int32_t newTop = std::max(top - page - 1, 0);
    SetScrollPos(&vScroll_, newTop);
    OnLayoutChanged();
    SelectIfAny(GetItemByIndex(newTop), focusColumn_);
    return true;
  }
  // Page down mirrors this with the bottom row, clamped to the last row.
  const int32_t bottom = std::min(top + page, lastRow);
  if (focusItem_ && focusRow > bottom) {
    EnsureVisible(focusItem_, focusColumn_);
    return true;
  }
  CTreeListItem* bottomItem = GetItemByIndex(bottom);
  if (bottomItem != focusItem_) {
    SelectIfAny(bottomItem, focusColumn_);
    return true;
  }
  // Scrolls only while a full page remains below: 100 rows, page 9, top 0 and focus on row 9
  // scroll to 10 and select 19; at top 85, 95 < 90 fails, so only focus moves, to min(104, 99) =
  // 99.
  if (top + page + 1 < GetVisibleCount() - page - 1) {
    SetScrollPos(&vScroll_, top + page + 1);
    OnLayoutChanged();
  }
  SelectIfAny(GetItemByIndex(std::min(bottom + page + 1, lastRow)), focusColumn_);
  return true;
}

bool CTreeListCore::OnKeyDown(int32_t key, uint32_t keys) {
  // With no column shown there is nothing to move over.
  if (order_.empty()) return true;
  const bool tree = (style_ & TLCS_TREECOLUMN) != 0;
  CTreeListItem* first = GetItemByIndex(0);
  switch (key) {
    case TLKEY_UP:
    case TLKEY_DOWN:
    case TLKEY_HOME:
    case TLKEY_END:
    case TLKEY_PRIOR:
    case TLKEY_NEXT:
      // A focus column no longer displayed resets to column 0 before navigation.
      if (std::find(order_.begin(), order_.end(), focusColumn_) == order_.end()) focusColumn_ = 0;
      break;
    default:
      break;
  }
  switch (key) {
    // Returning true makes PreTranslate swallow the key. Space, + and - act only in tree column
    // style and otherwise pass through.
    case TLKEY_SPACE:
      if (!tree) return false;
      Expand(focusItem_, TLEXP_TOGGLE);
      return true;
    case TLKEY_ADD:
      if (!tree) return false;
      Expand(focusItem_, TLEXP_EXPAND);
      return true;
    case TLKEY_SUBTRACT:
      if (!tree) return false;
      Expand(focusItem_, TLEXP_CLOSE);
      return true;
    case TLKEY_LEFT:
    case TLKEY_RIGHT: {
      const bool left = key == TLKEY_LEFT;
      // Shift collapses or expands in tree style; plain Left and Right move the focus column on
      // the focus item, or the first row when none has focus.
      if ((keys & TLMK_SHIFT) && tree) {
        Expand(focusItem_, left ? TLEXP_CLOSE : TLEXP_EXPAND);
        return true;
      }
      SelectIfAny(focusItem_ ? focusItem_ : first, FocusColumnStep(left ? -1 : 1));
      return true;
    }
    case TLKEY_UP:
      // With no focus item, Up and Down start at the first row.
      SelectIfAny(focusItem_ ? GetPrevVisibleItem(focusItem_) : first, focusColumn_);
      return true;
    case TLKEY_DOWN:
      SelectIfAny(focusItem_ ? GetNextVisibleItem(focusItem_) : first, focusColumn_);
      return true;
    case TLKEY_HOME:
      SelectIfAny(first, focusColumn_);
      return true;
    case TLKEY_END:
      SelectIfAny(GetItemByIndex(GetVisibleCount() - 1), focusColumn_);
      return true;
    case TLKEY_PRIOR:
      return OnPageKey(false);
    case TLKEY_NEXT:
      return OnPageKey(true);
    default:
      return false;
  }
}

TLFilter CTreeListCore::PreTranslate(TLMessage message, TLTarget target, uint32_t keys, int32_t x, int32_t y,
                                     int32_t key) {
  // Swallow stops a message before its handler, Pass lets it through; while dragging, right
  // presses, keys and commands are swallowed.
  const bool dragging = (status_ & TLSTATUS_DRAGGING) != 0;
  switch (message) {
    case TLMessage::MouseMove:
      if (headerRect_.Contains(x, y) && IsTipVisible()) HideTip();
      return TLFilter::Pass;
    case TLMessage::LButtonDown: {
      if (!IsEditing()) return TLFilter::Pass;
      if (target == TLTarget::Header && headerRect_.Contains(x, y)) {
        // If EndEdit refuses, the header press is swallowed and the header never sees it.
        return EndEdit() ? TLFilter::Pass : TLFilter::Swallow;
      }
      if (target == TLTarget::Control && HitTest(x, y, nullptr, nullptr, nullptr) != editItem_) {
        // A press on another row ends the edit; a refused change is rolled
        // back, as when editing moves to another row.
        EndEditRollingBack();
      }
      return TLFilter::Pass;
    }
    case TLMessage::LButtonDblClk: {
      if (target != TLTarget::Control) return TLFilter::Pass;
      uint32_t flags = 0;
      // Only double-clicks on a button, checkbox or lock box are rewritten.
      if (!HitTest(x, y, &flags, nullptr, nullptr) ||
          !(flags & (TLHIT_ONBUTTON | TLHIT_ONCHECKBOX | TLHIT_ONLOCKBOX))) {
        return TLFilter::Pass;
      }
      // A second click on a button or box is a second press.
      if (PreTranslate(TLMessage::LButtonDown, target, keys, x, y) == TLFilter::Pass) OnLButtonDown(keys, x, y);
      return TLFilter::Swallow;
    }
    case TLMessage::RButtonDown: {
      if (dragging) return TLFilter::Swallow;
      if (!IsEditing()) return TLFilter::Pass;
      // While editing, a right press on the header cancels and stops there; on the edited row it
      // is swallowed and the edit stays open.
      if (target == TLTarget::Header && headerRect_.Contains(x, y)) {
        CancelEdit();
        return TLFilter::Swallow;
      }
      if (target == TLTarget::Control && rowsRect_.Contains(x, y)) {
        CTreeListItem* item = HitTest(x, y, nullptr, nullptr, nullptr);
        if (item == editItem_) return TLFilter::Swallow;
        CancelEdit();
        // On empty space the press goes on and clears the selection.
        return item ? TLFilter::Swallow : TLFilter::Pass;
      }
      return TLFilter::Pass;
    }
    case TLMessage::RButtonDblClk:
      if (target != TLTarget::Control) return TLFilter::Pass;
      // A right double-click is a second right press, filtered the same way.
      if (PreTranslate(TLMessage::RButtonDown, target, keys, x, y) == TLFilter::Pass) OnRButtonDown(keys, x, y);
      return TLFilter::Swallow;
    case TLMessage::NcButtonDown:
      // A press outside the client area cancels any edit.
      if (IsEditing()) CancelEdit();
      return TLFilter::Pass;
    case TLMessage::KeyDown:
      if (dragging) return TLFilter::Swallow;
      // While editing, keys go to the edit first.
      if (IsEditing()) return OnEditKey(key, keys) ? TLFilter::Swallow : TLFilter::Pass;
      return OnKeyDown(key, keys) ? TLFilter::Swallow : TLFilter::Pass;
    case TLMessage::OtherKey:
    case TLMessage::Command:
      return dragging ? TLFilter::Swallow : TLFilter::Pass;
  }
  // Reached only by values outside the listed messages.
  return TLFilter::Pass;
}
