/*
 * Keeps the tree list's model and layout: a tree of items under a hidden, always-expanded root,
 * the columns and their display order, colours, style and scroll state, and answers row, geometry
 * and hit questions from them. Items are doubly linked siblings with parent and first-child
 * pointers; m_nCount and m_nVisible hold subtree totals, kept in step on every insert, delete and
 * expand so row lookups can skip whole subtrees. Changes that move rows call Relayout, which does
 * nothing until SetWindowSize supplies a size; other changes call Repaint. Notifications go to the
 * handler given to SetNotifyHandler.
 */
#include "programmer/treelist/tree_list_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool IsExpanded(const CTreeListItem* item) { return item->GetState(TLIF_EXPANDED) != 0; }

// Follows m_pNext to the end of the child list; null when the item has no children.
CTreeListItem* LastChild(CTreeListItem* item) {
  CTreeListItem* child = item->m_pChild;
  while (child && child->m_pNext) child = child->m_pNext;
  return child;
}

// Height of a row or header from a font's character height: negative is the
// character height, positive the cell height, 0 the default.
int32_t HeightFromFont(int32_t fontHeight, int32_t margin) {
  // Example with margin 5: fontHeight -12 gives 17, fontHeight 12 also gives 17, and 0 gives 20.
  if (fontHeight < 0) return margin - fontHeight;
  if (fontHeight > 0) return fontHeight + margin;
  return 20;
}

}  // namespace

// The root is marked expanded so top-level items count as shown; SetItemHeight(-1) derives the row
// height from the font height, and its Relayout does nothing yet because no window size is known.
CTreeListCore::CTreeListCore() : root_(std::make_unique<CTreeListItem>(1)), header_(*this) {
  std::copy(std::begin(kTreeListDefaultColours), std::end(kTreeListDefaultColours), colours_);
  root_->MarkExpanded();
  SetItemHeight(-1);
}

CTreeListCore::~CTreeListCore() {
  // The owner is gone with its window: the last items go silently.
  handler_ = nullptr;
  selection_.clear();
  // Each top-level item is unlinked before its subtree is freed, so root_->m_pChild moves on to
  // the next one; counts are not updated since the core is going away.
  while (root_->m_pChild) {
    CTreeListItem* item = root_->m_pChild;
    Unlink(item);
    FreeSubtree(item);
  }
}

void CTreeListCore::SetNotifyHandler(TreeListNotifyHandler handler, uint32_t id) {
  handler_ = std::move(handler);
  ctrlId_ = id;
}

int32_t CTreeListCore::NotifyItem(int32_t code, CTreeListItem* item, int32_t column) {
  // With no handler every notification returns 0. The handler's return value is passed back:
  // ExpandItem treats -1 as a refusal. A column of -1 is reported as 0.
  if (!handler_) return 0;
  TLNMITEM record;
  record.hwndFrom = this;
  record.idFrom = ctrlId_;
  record.code = code;
  record.item = item;
  record.column = column == -1 ? 0 : column;
  return handler_(record);
}

int32_t CTreeListCore::NotifyDrag(int32_t code, CTreeListCore* source, CTreeListItem* item) {
  if (!handler_) return 0;
  TLNMDRAG record;
  record.hwndFrom = this;
  record.idFrom = ctrlId_;
  record.code = code;
  record.source = source;
  record.item = item;
  return handler_(record);
}

int32_t CTreeListCore::MeasureText(const char* text) const {
  // A fixed 8 pixels per character, not taken from any font: "abc" measures 24, null measures 0.
  return text ? 8 * static_cast<int32_t>(std::strlen(text)) : 0;
}

// ---------------------------------------------------------------- items

void CTreeListCore::LinkChild(CTreeListItem* parent, CTreeListItem* item, CTreeListItem* after) {
  // The item is expected to be unlinked, since its m_pPrev and m_pNext are only set on the
  // non-empty path. After may be TLPOS_FIRST, TLPOS_LAST or its alias, or a child of parent; a
  // pointer not found among the children leaves prev null, so the item goes first. An empty parent
  // takes the item as its only child whatever after says.
  item->m_pParent = parent;
  CTreeListItem* first = parent->m_pChild;
  if (!first) {
    parent->m_pChild = item;
    return;
  }
  CTreeListItem* prev = nullptr;
  if (after == TLPOS_FIRST) {
    prev = nullptr;
  } else if (after == TLPOS_LAST || after == TLPOS_LAST_ALIAS) {
    prev = LastChild(parent);
  } else {
    for (CTreeListItem* c = first; c; c = c->m_pNext) {
      if (c == after) {
        prev = c;
        break;
      }
    }
  }
  if (!prev) {
    item->m_pNext = first;
    first->m_pPrev = item;
    parent->m_pChild = item;
    return;
  }
  item->m_pPrev = prev;
  item->m_pNext = prev->m_pNext;
  if (prev->m_pNext) prev->m_pNext->m_pPrev = item;
  prev->m_pNext = item;
}

void CTreeListCore::Unlink(CTreeListItem* item) {
  // Only the sibling links and the parent's first-child pointer change; m_pParent and all counts
  // stay, so callers must correct counts or relink.
  CTreeListItem* parent = item->m_pParent;
  if (item->m_pPrev) item->m_pPrev->m_pNext = item->m_pNext;
  if (item->m_pNext) item->m_pNext->m_pPrev = item->m_pPrev;
  if (parent && parent->m_pChild == item) parent->m_pChild = item->m_pNext;
  item->m_pPrev = nullptr;
  item->m_pNext = nullptr;
}

void CTreeListCore::AddToCounts(CTreeListItem* from, int32_t count, int32_t visible) {
  // The total count goes to every ancestor up to and including the root; visible rows go only as
  // far as AddToVisible lets them.
  for (CTreeListItem* p = from; p; p = p->m_pParent) p->m_nCount += count;
  AddToVisible(from, visible);
}

// The loop starts with from itself, so a collapsed from gains nothing either: a collapsed item's
// m_nVisible leaves out its children's rows, and ExpandItem adds them back when it opens.
void CTreeListCore::AddToVisible(CTreeListItem* from, int32_t visible) {
  // A collapsed ancestor hides the change from everything above it.
  for (CTreeListItem* p = from; p && IsExpanded(p); p = p->m_pParent) p->m_nVisible += visible;
}

CTreeListItem* CTreeListCore::InsertItem(const char* text, CTreeListItem* parent, CTreeListItem* after) {
  // A null or TLPOS_ROOT parent means a top-level item. The child takes a check or lock only when
  // the parent's getter returns exactly 1.
  if (parent == TLPOS_ROOT || !parent) parent = root_.get();
  auto* item = new CTreeListItem(GetColumnCount());
  item->SetText(text, 0);
  LinkChild(parent, item, after);
  item->m_nLevel = parent->m_nLevel + 1;
  if (parent->GetCheck() == 1) item->SetCheck(true);
  if (parent->GetLock() == 1) item->SetLock(true);
  // Counts are updated before Relayout so the scroll bars are computed with the new row.
  AddToCounts(parent, 1, 1);
  Relayout();
  return item;
}

int32_t CTreeListCore::InsertItem(int32_t row, const char* text) {
  // Row 0 or an empty list puts the item first at top level and returns 0; otherwise the item at
  // that visible row is passed as the after position (last when row is past the end), and the new
  // item's visible index is returned.
  if (GetCount() == 0 || row == 0) {
    InsertItem(text, TLPOS_ROOT, TLPOS_FIRST);
    return 0;
  }
  CTreeListItem* after = row < GetCount() ? GetItemByIndex(row) : TLPOS_LAST;
  return GetItemIndex(InsertItem(text, TLPOS_ROOT, after));
}

void CTreeListCore::ForgetItem(CTreeListItem* item) {
  // Clears the hover and drop-target pointers so they never point at a deleted item.
  if (dropHighlight_ == item) dropHighlight_ = nullptr;
  if (hoverItem_ == item) hoverItem_ = nullptr;
}

void CTreeListCore::FreeSubtree(CTreeListItem* item) {
  // Post-order: all children are notified and deleted before their parent. Each item leaves the
  // selection, focus, drop and hover pointers before the handler sees TVN_SELCHANGING and
  // TVN_DELETEITEM. Links and counts are not touched; callers unlink first.
  for (CTreeListItem* child = item->m_pChild; child;) {
    CTreeListItem* next = child->m_pNext;
    FreeSubtree(child);
    child = next;
  }
  auto it = std::find(selection_.begin(), selection_.end(), item);
  if (it != selection_.end()) selection_.erase(it);
  if (focusItem_ == item) focusItem_ = nullptr;
  ForgetItem(item);
  NotifyItem(TVN_SELCHANGING, item, 0);
  NotifyItem(TVN_DELETEITEM, item, 0);
  delete item;
}

void CTreeListCore::DeleteOne(CTreeListItem* item) {
  // An edit of a row that goes away ends first, while the row still exists.
  CancelEditWithin(item);
  CTreeListItem* parent = item->m_pParent;
  Unlink(item);
  // The whole subtree's count leaves every ancestor, but its visible rows leave only the ancestors
  // that were showing them.
  for (CTreeListItem* p = parent; p; p = p->m_pParent) p->m_nCount -= item->m_nCount;
  AddToVisible(parent, -item->m_nVisible);
  FreeSubtree(item);
}

int32_t CTreeListCore::DeleteItem(CTreeListItem* item) {
  // TLPOS_ROOT deletes every top-level item; null and the root itself are ignored. Relayout runs
  // once at the end and the result is 1 in every case.
  if (item == TLPOS_ROOT) {
    while (root_->m_pChild) DeleteOne(root_->m_pChild);
  } else if (item && item != root_.get()) {
    DeleteOne(item);
  }
  Relayout();
  return 1;
}

int32_t CTreeListCore::DeleteItem(int32_t row) {
  CTreeListItem* item = GetItemByIndex(row);
  // A row outside the visible rows returns 0 with nothing deleted.
  if (!item) return 0;
  return DeleteItem(item);
}

int32_t CTreeListCore::DeleteAllItems() { return DeleteItem(TLPOS_ROOT); }

CTreeListItem* CTreeListCore::GetNextItem(CTreeListItem* item, uint32_t code) const {
  CTreeListItem* root = root_.get();
  // TLREL_PARENT reports the root as null. NEXTVISIBLE goes depth-first: the first child of an
  // expanded item, else the next sibling of the item or of its nearest ancestor that has one.
  // PREVIOUSVISIBLE descends through the previous sibling's expanded last children. CARET is the
  // first entry of selection_, and NEXTSELECTED follows selection_ order, not tree order.
  switch (code) {
    case TLREL_ROOT:
    case TLREL_FIRSTVISIBLE:
      return root->m_pChild;
    case TLREL_NEXT:
      return item ? item->m_pNext : nullptr;
    case TLREL_PREVIOUS:
      return item ? item->m_pPrev : nullptr;
    case TLREL_PARENT:
      return item && item->m_pParent != root ? item->m_pParent : nullptr;
    case TLREL_CHILD:
      return item ? item->m_pChild : nullptr;
    case TLREL_NEXTVISIBLE: {
      if (!item) return nullptr;
      if (IsExpanded(item) && item->m_pChild) return item->m_pChild;
      for (CTreeListItem* p = item; p && p != root; p = p->m_pParent) {
        if (p->m_pNext) return p->m_pNext;
      }
      return nullptr;
    }
    case TLREL_PREVIOUSVISIBLE: {
      if (!item) return nullptr;
      if (CTreeListItem* q = item->m_pPrev) {
        while (IsExpanded(q) && q->m_pChild) q = LastChild(q);
        return q;
      }
      return item->m_pParent != root ? item->m_pParent : nullptr;
    }
    case TLREL_CARET:
      return GetNextItem(root, TLREL_NEXTSELECTED);
    case TLREL_NEXTSELECTED: {
      if (item == root) return selection_.empty() ? nullptr : selection_.front();
      auto it = std::find(selection_.begin(), selection_.end(), item);
      if (it == selection_.end() || ++it == selection_.end()) return nullptr;
      return *it;
    }
    default:
      return nullptr;
  }
}

CTreeListItem* CTreeListCore::GetItemByIndex(int32_t row) const {
  // Walks by subtree sizes, where m_nVisible counts the item's own row plus its shown descendants.
  // Example: A expanded with children A1 and A2 (A's m_nVisible 3), then B. Row 2: 2 < 3, so enter
  // A1 with row 1; 1 is not below A1's 1, so move to A2 with row 0 and return A2. Row 3: 3 is not
  // below 3, so B with row 0.
  if (row < 0 || row >= GetVisibleCount()) return nullptr;
  CTreeListItem* p = root_->m_pChild;
  while (p && row > 0) {
    if (row < p->m_nVisible) {
      p = p->m_pChild;
      row -= 1;
    } else {
      row -= p->m_nVisible;
      p = p->m_pNext;
    }
  }
  return p;
}

int32_t CTreeListCore::GetItemIndex(const CTreeListItem* item) const {
  // The inverse of GetItemByIndex: each level adds 1 for the item or ancestor itself plus the
  // visible rows of its earlier siblings. In the same example A2 gives -1 + 1 + 1 (A1) + 1 (A) =
  // 2. The item is assumed to be shown, which GetItemRect and GetRowRect check with IsShown first.
  if (GetCount() == 0 || !item || item == root_.get()) return -1;
  int32_t index = -1;
  for (const CTreeListItem* p = item; p && p != root_.get(); p = p->m_pParent) {
    index += 1;
    for (const CTreeListItem* s = p->m_pPrev; s; s = s->m_pPrev) index += s->m_nVisible;
  }
  return index;
}

int32_t CTreeListCore::GetNextItem(int32_t row, uint32_t flags) const {
  CTreeListItem* item = GetItemByIndex(row);
  if (!item) return -1;
  // Only the two sibling flags are answered; any other flag, or a sibling-less item, gives -1.
  if (flags == TLNI_PREVIOUSSIBLING) return item->m_pPrev ? GetItemIndex(item->m_pPrev) : -1;
  if (flags == TLNI_NEXTSIBLING) return item->m_pNext ? GetItemIndex(item->m_pNext) : -1;
  return -1;
}

bool CTreeListCore::IsShown(const CTreeListItem* item) const {
  // Only the ancestors below the root matter; the item's own expanded state does not.
  for (const CTreeListItem* p = item->m_pParent; p && p != root_.get(); p = p->m_pParent) {
    if (!IsExpanded(p)) return false;
  }
  return true;
}

const char* CTreeListCore::GetItemText(const CTreeListItem* item, int32_t column) const {
  return item ? item->GetText(column) : nullptr;
}

bool CTreeListCore::SetItemText(CTreeListItem* item, int32_t column, const char* text) {
  // False when the item is null or its SetText refuses; only a successful change repaints.
  if (!item || !item->SetText(text, column)) return false;
  Repaint();
  return true;
}

void CTreeListCore::GetItemImage(const CTreeListItem* item, int32_t* normal, int32_t* expanded,
                                 int32_t* selected, int32_t* expandedSelected) const {
  item->GetImage(normal, expanded, selected, expandedSelected);
}

void CTreeListCore::SetItemImage(CTreeListItem* item, int32_t normal, int32_t expanded, int32_t selected,
                                 int32_t expandedSelected) {
  item->SetImage(normal, expanded, selected, expandedSelected);
  item->SetState(TLIF_IMAGE, 0);
  Repaint();
}

void CTreeListCore::SetItemState(CTreeListItem* item, uint32_t set, uint32_t clear) {
  item->SetState(set, clear);
  Repaint();
}

void CTreeListCore::PropagateDown(CTreeListItem* item, uint32_t on, uint32_t off) {
  // The item's own state is read once; every descendant then gets on set and off cleared, or the
  // reverse, so the whole subtree ends up matching the item.
  const bool isOn = (item->GetState(on) != 0) && !item->GetState(off);
  for (CTreeListItem* c = item->m_pChild; c; c = c->m_pNext) {
    isOn ? c->SetState(on, off) : c->SetState(off, on);
    PropagateDown(c, on, off);
  }
}

void CTreeListCore::PropagateUp(CTreeListItem* item, uint32_t box, uint32_t on, uint32_t off) {
  // Each ancestor, the root included, takes the union of the on and off bits of its children that
  // have the box bit, so mixed children leave both bits set: one checked and one unchecked child
  // give the parent CHECKED|UNCHECKED. Children without a box are ignored, and with none left both
  // bits are cleared.
  for (CTreeListItem* p = item->m_pParent; p; p = p->m_pParent) {
    uint32_t any = 0;
    for (CTreeListItem* c = p->m_pChild; c; c = c->m_pNext) {
      if (c->GetState(box)) any |= c->GetState(on | off);
    }
    p->SetState(any, (on | off) & ~any);
  }
}

void CTreeListCore::ApplyCheck(CTreeListItem* item, bool on, bool propagate) {
  item->SetCheck(on);
  if (!propagate) return;
  // Down before up: the subtree must agree with the item before the ancestors are recomputed from
  // their children.
  PropagateDown(item, TLIF_CHECKED, TLIF_UNCHECKED);
  PropagateUp(item, TLIF_CHECKBOX, TLIF_CHECKED, TLIF_UNCHECKED);
}

void CTreeListCore::ApplyLock(CTreeListItem* item, bool on, bool propagate) {
  item->SetLock(on);
  if (!propagate) return;
  PropagateDown(item, TLIF_LOCKED, TLIF_UNLOCKED);
  PropagateUp(item, TLIF_LOCKBOX, TLIF_LOCKED, TLIF_UNLOCKED);
}

void CTreeListCore::SetCheck(CTreeListItem* item, bool on) {
  // Checks propagate unless TLCS_CHECKNOPROPAGATE is set; SetLock below always propagates.
  ApplyCheck(item, on, !(style_ & TLCS_CHECKNOPROPAGATE));
  Repaint();
}

void CTreeListCore::SetLock(CTreeListItem* item, bool on) {
  ApplyLock(item, on, true);
  Repaint();
}

int32_t CTreeListCore::Expand(CTreeListItem* item, int32_t code) { return ExpandItem(item, code, focusColumn_); }

int32_t CTreeListCore::ExpandItem(CTreeListItem* item, int32_t code, int32_t column) {
  if (!item) return 0;
  // Returns 1 when no change is needed: already in the wanted state, or expanded once before and
  // found empty (which skips the TVN_ITEMEXPANDING notification). Returns 0 after a change, for an
  // unknown code, or when the handler returns -1.
  if (item->GetState(TLIF_EXPANDEDONCE) && !item->m_pChild) return 1;
  const bool expanded = IsExpanded(item);
  if (code == TLEXP_TOGGLE) code = expanded ? TLEXP_CLOSE : TLEXP_EXPAND;
  if (code == TLEXP_EXPAND && expanded) return 1;
  if ((code == TLEXP_CLOSE || code == TLEXP_CLOSERESET) && !expanded) return 1;
  if (code != TLEXP_EXPAND && code != TLEXP_CLOSE && code != TLEXP_CLOSERESET) return 0;
  if (NotifyItem(TVN_ITEMEXPANDING, item, column) == -1) return 0;

  int32_t children = 0;
  // Each child's m_nVisible already counts its own shown descendants: expanding A with A1
  // (expanded, two children, so 3) and A2 (1) adds 4 rows.
  for (CTreeListItem* c = item->m_pChild; c; c = c->m_pNext) children += c->m_nVisible;
  if (code == TLEXP_EXPAND) {
    item->MarkExpanded();
    item->m_nVisible += children;
    AddToVisible(item->m_pParent, children);
  } else {
    item->MarkCollapsed();
    item->m_nVisible -= children;
    AddToVisible(item->m_pParent, -children);
    if (code == TLEXP_CLOSERESET) {
      while (item->m_pChild) DeleteOne(item->m_pChild);
    }
  }
  Relayout();
  // The handler hears TVN_ITEMEXPANDED only after the rows and scroll bars have been laid out
  // again.
  NotifyItem(TVN_ITEMEXPANDED, item, column);
  return 0;
}

void CTreeListCore::SwapItems(CTreeListItem* a, CTreeListItem* b) {
  if (!a || !b || a == b || a->m_pParent != b->m_pParent) return;
  CTreeListItem* parent = a->m_pParent;
  // Rebuild the sibling list in order with the two exchanged: simplest way
  // to be right for neighbours in either order and for items apart.
  std::vector<CTreeListItem*> siblings;
  for (CTreeListItem* c = parent->m_pChild; c; c = c->m_pNext) siblings.push_back(c == a ? b : c == b ? a : c);
  CTreeListItem* prev = nullptr;
  for (CTreeListItem* c : siblings) {
    c->m_pPrev = prev;
    if (prev) prev->m_pNext = c;
    prev = c;
  }
  // prev cannot be null here because the parent holds at least a and b. Counts stay valid since
  // both items keep their parent, so a repaint is enough.
  prev->m_pNext = nullptr;
  parent->m_pChild = siblings.front();
  Repaint();
}

void CTreeListCore::MoveItem(CTreeListItem* item, CTreeListItem* after) {
  // After null means first among the siblings; otherwise after must share the item's parent or
  // nothing happens. The parent stays the same, so counts are unchanged and no relayout is needed.
  if (!item || item == after) return;
  CTreeListItem* parent = item->m_pParent;
  if (!after) {
    if (parent->m_pChild == item) return;
    Unlink(item);
    LinkChild(parent, item, TLPOS_FIRST);
  } else {
    if (after->m_pParent != parent) return;
    Unlink(item);
    LinkChild(parent, item, after);
  }
  Repaint();
}

uint32_t CTreeListCore::GetItemState(int32_t row, uint32_t mask) const {
  // The row wrappers below resolve a visible row first; a row outside the visible rows reads as 0
  // or null and writes nothing.
  CTreeListItem* item = GetItemByIndex(row);
  return item ? item->GetState(mask) : 0;
}

void CTreeListCore::SetItemState(int32_t row, uint32_t set, uint32_t clear) {
  if (CTreeListItem* item = GetItemByIndex(row)) SetItemState(item, set, clear);
}

void CTreeListCore::GetItemImage(int32_t row, int32_t* normal, int32_t* expanded, int32_t* selected,
                                 int32_t* expandedSelected) const {
  if (CTreeListItem* item = GetItemByIndex(row)) item->GetImage(normal, expanded, selected, expandedSelected);
}

void CTreeListCore::SetItemImage(int32_t row, int32_t normal, int32_t expanded, int32_t selected,
                                 int32_t expandedSelected) {
  if (CTreeListItem* item = GetItemByIndex(row)) SetItemImage(item, normal, expanded, selected, expandedSelected);
}

const char* CTreeListCore::GetItemText(int32_t row, int32_t column) const {
  return GetItemText(GetItemByIndex(row), column);
}

bool CTreeListCore::SetItemText(int32_t row, int32_t column, const char* text) {
  return SetItemText(GetItemByIndex(row), column, text);
}

uint32_t CTreeListCore::GetItemData(int32_t row) const {
  CTreeListItem* item = GetItemByIndex(row);
  return item ? item->GetData() : 0;
}

void CTreeListCore::SetItemData(int32_t row, uint32_t value) {
  if (CTreeListItem* item = GetItemByIndex(row)) item->SetData(value);
}

// ------------------------------------------------- style, colours, font

uint32_t CTreeListCore::SetStyle(uint32_t style) {
  // Bits that depend on a missing base bit are dropped, and the two empty-line bits must agree:
  // ROWLINES|COLUMNLINES|EMPTYROWLINES without EMPTYCOLUMNLINES loses both. The adjusted style is
  // stored, the header style is derived from it, and the caller's old style is returned.
  const uint32_t old = style_;
  if (!(style & TLCS_TREECOLUMN)) style &= ~(TLCS_DOTLINES | TLCS_TOPLINES | TLCS_EXPANDBUTTONS);
  if (!(style & TLCS_ROWLINES)) style &= ~(TLCS_TREECOLUMNROWLINES | TLCS_EMPTYROWLINES | TLCS_FULLWIDTHROWLINES);
  if (!(style & TLCS_COLUMNLINES)) style &= ~TLCS_EMPTYCOLUMNLINES;
  if ((style & TLCS_ROWLINES) && (style & TLCS_COLUMNLINES)) {
    const bool emptyRows = (style & TLCS_EMPTYROWLINES) != 0;
    const bool emptyColumns = (style & TLCS_EMPTYCOLUMNLINES) != 0;
    if (emptyRows != emptyColumns) style &= ~(TLCS_EMPTYROWLINES | TLCS_EMPTYCOLUMNLINES);
  }
  if (!(style & TLCS_SHOWHEADER)) style &= ~(TLCS_HEADERDRAG | TLCS_HEADERFREEDRAG);
  style_ = style;
  uint32_t headerStyle = 0;
  if (style & TLCS_HEADERDRAG) headerStyle |= TLHS_DRAG;
  if (style & TLCS_HEADERFREEDRAG) headerStyle |= TLHS_FREEDRAG;
  if (style & TLCS_SHOWHEADER) headerStyle |= TLHS_SHOW;
  if (style & TLCS_HEADERSTYLE8) headerStyle |= TLHS_STYLE8;
  header_.SetHeaderStyle(headerStyle);
  // Showing or hiding the header moves the rows.
  Relayout();
  return old;
}

namespace {
// which 0, 1 and 2 select indices 1, 2 and 3 of the colour table, and any other value index 0.
int BkColourIndex(int32_t which) { return which == 0 ? 1 : which == 1 ? 2 : which == 2 ? 3 : 0; }
}  // namespace

uint32_t CTreeListCore::SetBkColor(uint32_t colour, int32_t which) {
  const int index = BkColourIndex(which);
  const uint32_t old = colours_[index];
  colours_[index] = colour;
  Repaint();
  return old;
}

uint32_t CTreeListCore::GetBkColor(int32_t which) const { return colours_[BkColourIndex(which)]; }

uint32_t CTreeListCore::SetTextColor(uint32_t colour) {
  // Index 16 is the normal cell text colour read by CellColours.
  const uint32_t old = colours_[16];
  colours_[16] = colour;
  Repaint();
  return old;
}

int32_t CTreeListCore::SetItemHeight(int32_t height) {
  const int32_t old = rowHeight_;
  // -1 derives the height from the font with margin 5; a result of 0 or less leaves the height
  // unchanged. Odd heights round up, so a font height of -12 gives 17 and then 18.
  if (height == -1) height = HeightFromFont(fontHeight_, 5);
  if (height <= 0) return old;
  if (height & 1) height += 1;
  rowHeight_ = height;
  Relayout();
  return old;
}

// MeasureText plus 6 pixels of padding: "abc" gives 30.
int32_t CTreeListCore::GetTextWidth(const char* text) const { return MeasureText(text) + 6; }

void CTreeListCore::SetEnabled(bool on) {
  enabled_ = on;
  Repaint();
}

// -------------------------------------------------------------- columns

CTreeListColumnInfo* CTreeListCore::Column(int32_t column) const {
  // Null for any index outside the columns; every column accessor below relies on it to fail
  // quietly.
  if (column < 0 || column >= GetColumnCount()) return nullptr;
  return columns_[static_cast<size_t>(column)].get();
}

int32_t CTreeListCore::InsertColumn(const char* text, uint32_t format, int32_t width, int32_t image,
                                    int32_t minWidth, int32_t maxWidth) {
  // The column is appended with id equal to the old count. ModifyFormat(format, ~format) replaces
  // the default format completely. A hidden column gets no place in order_, and a column enters
  // the sort list only when it shows a sort mark and has a sort bit. The result is always 1.
  auto column = std::make_unique<CTreeListColumnInfo>();
  column->SetCaption(text ? text : "");
  column->ModifyFormat(format, ~format);
  column->SetWidth(width, minWidth, maxWidth);
  column->SetImage(image);
  const int32_t id = GetColumnCount();
  columns_.push_back(std::move(column));
  if (!(format & TLCF_HIDDEN)) order_.push_back(id);
  if ((format & TLCF_SHOW_SORTMARK) && (format & (TLCF_SORT_UP | TLCF_SORT))) sortList_.push_back(id);
  Relayout();
  return 1;
}

namespace {
// Removes the id from an id list and closes the gap it leaves in the ids.
void RemoveColumnId(std::vector<int32_t>* ids, int32_t column) {
  // Example: order {2, 0, 3, 1} after deleting column 1 becomes {2, 0, 3}, then {1, 0, 2}.
  auto it = std::find(ids->begin(), ids->end(), column);
  if (it != ids->end()) ids->erase(it);
  for (int32_t& id : *ids) {
    if (id > column) id -= 1;
  }
}
}  // namespace

bool CTreeListCore::DeleteColumn(int32_t column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  // An edit in the deleted column is cancelled while that column still exists.
  if (IsEditing() && editColumn_ == column) CancelEdit();
  columns_.erase(columns_.begin() + column);
  RemoveColumnId(&order_, column);
  RemoveColumnId(&sortList_, column);
  // The texts follow their columns, so the column that takes the index over
  // shows its own texts.
  for (CTreeListItem* item = root_->m_pChild; item;) {
    std::vector<std::string>& texts = item->m_arTexts;
    if (column < static_cast<int32_t>(texts.size())) texts.erase(texts.begin() + column);
    if (item->m_pChild) {
      item = item->m_pChild;
      continue;
    }
    while (item && !item->m_pNext && item->m_pParent != root_.get()) item = item->m_pParent;
    item = item ? item->m_pNext : nullptr;
  }
  if (backup_ && column < backup_->TextCount()) backup_->m_arTexts.erase(backup_->m_arTexts.begin() + column);
  // The edit and focus column indices shift down with the columns; focus on the deleted column
  // becomes -1.
  if (editColumn_ > column) editColumn_ -= 1;
  if (focusColumn_ == column) focusColumn_ = -1;
  else if (focusColumn_ > column) focusColumn_ -= 1;
  Relayout();
  return true;
}

int32_t CTreeListCore::SetColumnWidth(int32_t column, int32_t width, int32_t minWidth, int32_t maxWidth) {
  CTreeListColumnInfo* info = Column(column);
  if (!info) return 0;
  // Widths -1 to -4 ask for auto-sizing rather than a pixel width. The result is always 0.
  if (width >= -4 && width <= -1) {
    AutoSizeColumn(column, width, minWidth, maxWidth);
  } else {
    info->SetWidth(width, minWidth, maxWidth);
  }
  Relayout();
  return 0;
}

void CTreeListCore::AutoSizeColumn(int32_t column, int32_t width, int32_t minWidth, int32_t maxWidth) {
  CTreeListColumnInfo* info = Column(column);
  // -1 and -3 start from minWidth, -2 and -4 from the caption: "Name" gives 32 + 6 + 4 = 42. Only
  // rows reachable through GetNextVisibleItem are measured, so children of collapsed items do not
  // count; item text "abcdef" needs 48 + 6 + 2 = 56, and column 0 adds its indent, boxes and
  // image.
  int32_t largest = (width == -1 || width == -3) ? minWidth : GetTextWidth(info->GetCaption().c_str()) + 4;
  for (CTreeListItem* item = root_->m_pChild; item; item = GetNextVisibleItem(item)) {
    int32_t need = GetTextWidth(item->GetText(column)) + 2;
    if (column == 0) need += Column0Parts(*item).text - kCellMargin;
    largest = std::max(largest, need);
  }
  info->SetWidth(largest, minWidth, maxWidth);
}

int32_t CTreeListCore::GetColumnWidth(int32_t column) const {
  const CTreeListColumnInfo* info = Column(column);
  return info ? info->GetWidth() : -1;
}

uint32_t CTreeListCore::GetColumnFormat(int32_t column) const {
  const CTreeListColumnInfo* info = Column(column);
  // A mask of all bits returns the whole format.
  return info ? info->GetFormat(0xFFFFFFFF) : 0;
}

uint32_t CTreeListCore::SetColumnFormat(int32_t column, uint32_t set, uint32_t clear) {
  CTreeListColumnInfo* info = Column(column);
  if (!info) return 0;
  const uint32_t old = info->ModifyFormat(set, clear);
  Repaint();
  return old;
}

int32_t CTreeListCore::GetColumnEditType(int32_t column) const {
  const CTreeListColumnInfo* info = Column(column);
  return info ? info->GetEditType() : TLCET_NONE;
}

int32_t CTreeListCore::SetColumnEditType(int32_t column, int32_t type) {
  CTreeListColumnInfo* info = Column(column);
  return info ? info->SetEditType(type) : TLCET_NONE;
}

int32_t CTreeListCore::GetColumnImage(int32_t column) const {
  const CTreeListColumnInfo* info = Column(column);
  return info ? info->GetImage() : -1;
}

int32_t CTreeListCore::SetColumnImage(int32_t column, int32_t image) {
  CTreeListColumnInfo* info = Column(column);
  if (!info) return -1;
  const int32_t old = info->SetImage(image);
  Repaint();
  return old;
}

const char* CTreeListCore::GetColumnText(int32_t column) const {
  const CTreeListColumnInfo* info = Column(column);
  return info ? info->GetCaption().c_str() : nullptr;
}

int32_t CTreeListCore::SetColumnText(int32_t column, const char* caption) {
  CTreeListColumnInfo* info = Column(column);
  if (!info) return 0;
  info->SetCaption(caption ? caption : "");
  Repaint();
  return 1;
}

const char* CTreeListCore::GetColumnChoiceList(int32_t column) const {
  const CTreeListColumnInfo* info = Column(column);
  return info ? info->GetChoiceList().c_str() : nullptr;
}

int32_t CTreeListCore::SetColumnChoiceList(int32_t column, const char* text) {
  CTreeListColumnInfo* info = Column(column);
  if (!info) return 0;
  info->SetChoiceList(text ? text : "");
  return 1;
}

int32_t CTreeListCore::SetColumnOrderArray(int32_t count, const int32_t* indexes) {
  // Each index is checked only to name an existing column. order_ is replaced entirely, so columns
  // left out of the array are not displayed.
  if (count < 0 || (count > 0 && !indexes)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!Column(indexes[i])) return 0;
  }
  order_.assign(indexes, indexes + count);
  Relayout();
  return 1;
}

int32_t CTreeListCore::GetColumnOrderArray(int32_t* indexes, int32_t count) const {
  // Copies at most count ids, and the result is 1 even when fewer than order_ holds fit.
  const int32_t n = std::min(count, static_cast<int32_t>(order_.size()));
  for (int32_t i = 0; i < n; ++i) indexes[i] = order_[static_cast<size_t>(i)];
  return 1;
}

int32_t CTreeListCore::TotalColumnWidth() const {
  int32_t total = 0;
  // Only displayed columns, the ones in order_, count toward the total.
  for (int32_t id : order_) total += columns_[static_cast<size_t>(id)]->GetWidth();
  return total;
}

// ---------------------------------------------------- layout, scrolling

void CTreeListCore::SetWindowSize(int32_t width, int32_t height) {
  // The first call turns layout on; until then Relayout and Layout do nothing. Negative sizes
  // become 0.
  hasWindow_ = true;
  windowWidth_ = std::max(width, 0);
  windowHeight_ = std::max(height, 0);
  Layout();
}

void CTreeListCore::SetScrollBarExtents(int32_t cx, int32_t cy) {
  // Stored only; the new extents take effect at the next layout.
  scrollCx_ = cx;
  scrollCy_ = cy;
}

void CTreeListCore::Relayout() {
  if (!hasWindow_) return;
  Layout();
  Repaint();
}

void CTreeListCore::Layout() {
  if (!hasWindow_) return;
  HideTip();
  // Scroll bars are decided twice: first to know which bars take room from the client rect, and
  // again once the rows rect is set, because the vertical page size comes from RowsPerPage, which
  // uses rowsRect_.
  UpdateScrollBars();
  clientRect_ = {0, 0, windowWidth_ - (vScroll_.shown ? scrollCx_ : 0),
                 windowHeight_ - (hScroll_.shown ? scrollCy_ : 0)};
  clientRect_.right = std::max(clientRect_.right, 0);
  clientRect_.bottom = std::max(clientRect_.bottom, 0);
  headerRect_ = clientRect_;
  header_.Layout(&headerRect_);
  rowsRect_ = clientRect_;
  if (headerRect_.Height() > 0) {
    // A header reaching the bottom of the client area leaves a rows rect of height 0.
    if (headerRect_.bottom >= clientRect_.bottom) {
      rowsRect_.top = rowsRect_.bottom = headerRect_.bottom;
    } else {
      rowsRect_.top = headerRect_.bottom;
    }
  }
  UpdateScrollBars();
  OnLayoutChanged();
}

int32_t CTreeListCore::RowsPerPage() const { return rowsRect_.Height() / rowHeight_; }

// Each bar takes room that may make the other necessary. Example: window 300 x 200, extents 16,
// columns 290 wide, content 210 high: width is enough, so vBar is 200 < 210, and then 300 - 16 =
// 284 < 290 adds hBar. A bar scrolled away from its minimum stays shown.
void CTreeListCore::UpdateScrollBars() {
  int32_t width = windowWidth_;
  int32_t height = windowHeight_;
  const int32_t total = TotalColumnWidth();
  const int32_t content = header_.GetHeaderHeight() + GetVisibleCount() * rowHeight_;
  bool hBar = false;
  bool vBar = false;
  if (width < total) {
    hBar = true;
    vBar = height - scrollCy_ < content;
  } else {
    vBar = height < content;
    if (vBar) hBar = width - scrollCx_ < total;
  }
  if (hScroll_.pos != hScroll_.min) hBar = true;
  if (vScroll_.pos != vScroll_.min) vBar = true;
  if (hBar) height = std::max(height - scrollCy_, 0);
  if (vBar) width = std::max(width - scrollCx_, 0);

  // Horizontal ranges are in pixels (0 to total - 1, page = visible width); vertical ranges are in
  // rows (0 to rows - 1, page = rows per page). A bar with nothing to scroll is reset to all
  // zeros.
  if (width < total) {
    hScroll_.min = 0;
    hScroll_.max = total - 1;
    hScroll_.page = width;
    SetScrollPos(&hScroll_, hScroll_.pos);
  } else {
    hScroll_ = {};
  }
  hScroll_.shown = hBar;

  if (height < content || vScroll_.pos != vScroll_.min) {
    vScroll_.min = 0;
    vScroll_.max = std::max(GetVisibleCount() - 1, 0);
    vScroll_.page = std::max(RowsPerPage(), 1);
    SetScrollPos(&vScroll_, vScroll_.pos);
  } else {
    vScroll_ = {};
  }
  vScroll_.shown = vBar;
}

void CTreeListCore::SetScrollPos(TLScrollInfo* bar, int32_t pos) {
  // Keeps a full page in range: min 0, max 99, page 10 gives last 90; a page below 1 counts as 1.
  const int32_t last = std::max(bar->min, bar->max - std::max(bar->page - 1, 0));
  bar->pos = std::clamp(pos, bar->min, last);
}

int32_t CTreeListCore::ScrollCode(const TLScrollInfo& bar, int32_t code, int32_t track) {
  switch (code) {
    case TLSB_LINEUP:
      return bar.pos > bar.min ? bar.pos - 1 : bar.pos;
    case TLSB_LINEDOWN:
      // LINEDOWN stops at max - page + 1, the same limit SetScrollPos keeps; PAGEDOWN and the
      // thumb codes may go further and rely on SetScrollPos to clamp.
      return bar.pos <= bar.max - bar.page ? bar.pos + 1 : bar.pos;
    case TLSB_PAGEUP:
      return std::max(bar.pos - bar.page, bar.min);
    case TLSB_PAGEDOWN:
      return std::min(bar.pos + bar.page, bar.max);
    case TLSB_THUMBPOSITION:
    case TLSB_THUMBTRACK:
      return track;
    case TLSB_TOP:
      return bar.min;
    case TLSB_BOTTOM:
      return bar.max;
    default:
      return bar.pos;
  }
}

void CTreeListCore::OnHScroll(int32_t code, int32_t track) {
  SetScrollPos(&hScroll_, ScrollCode(hScroll_, code, track));
  OnLayoutChanged();
  Repaint();
}

void CTreeListCore::OnVScroll(int32_t code, int32_t track) {
  const int32_t pos = ScrollCode(vScroll_, code, track);
  // Back at the top with every row fitting, the bar can go.
  if (pos == vScroll_.min && rowHeight_ > 0 && RowsPerPage() >= vScroll_.max - vScroll_.min + 1) {
    // The position is stored before Layout so UpdateScrollBars sees it at the minimum and can drop
    // the bar.
    vScroll_.pos = pos;
    Layout();
  }
  SetScrollPos(&vScroll_, pos);
  OnLayoutChanged();
  Repaint();
}

void CTreeListCore::OnMouseWheel(int32_t delta) {
  HideTip();
  // 120 units per page: positive deltas page up and negative ones page down, and partial deltas
  // carry over in wheelRest_, so 180 pages up once and keeps 60.
  wheelRest_ += delta;
  while (wheelRest_ >= 120) {
    wheelRest_ -= 120;
    OnVScroll(TLSB_PAGEUP);
  }
  while (wheelRest_ <= -120) {
    wheelRest_ += 120;
    OnVScroll(TLSB_PAGEDOWN);
  }
}

// One more than the full rows, to cover a partly shown last row.
int32_t CTreeListCore::GetCountPerPage() const { return RowsPerPage() + 1; }

bool CTreeListCore::GetRowsRect(TLRect* rect) const {
  *rect = rowsRect_;
  return rowsRect_.IsEmpty();
}

int32_t CTreeListCore::GetRowsOrigin(TLPoint* point) const {
  *point = {rowsRect_.left, rowsRect_.top};
  return 1;
}

bool CTreeListCore::ColumnLeft(int32_t column, int32_t* left) const {
  // Sums the widths of the columns displayed before it, less the horizontal scroll; false for a
  // column not in order_.
  int32_t x = rowsRect_.left - hScroll_.pos;
  for (int32_t id : order_) {
    if (id == column) {
      *left = x;
      return true;
    }
    x += columns_[static_cast<size_t>(id)]->GetWidth();
  }
  return false;
}

bool CTreeListCore::GetItemRect(const CTreeListItem* item, int32_t column, TLRect* rect, bool textOnly) const {
  // False unless every ancestor is expanded, the row is on the current page (partial last row
  // included) and the column is displayed. textOnly moves column 0's left edge past the tree parts
  // and fails for a text area under 2 pixels.
  if (!item || !IsShown(item)) return false;
  const int32_t row = GetItemIndex(item);
  if (row < vScroll_.pos || row >= vScroll_.pos + GetCountPerPage()) return false;
  int32_t left = 0;
  if (!ColumnLeft(column, &left)) return false;
  const int32_t top = RowTop(row);
  *rect = {left, top, left + Column(column)->GetWidth(), top + rowHeight_};
  if (!textOnly) return true;
  if (column == 0) rect->left += Column0Parts(*item).text;
  return rect->Width() >= 2;
}

bool CTreeListCore::GetRowRect(const CTreeListItem* item, TLRect* rect) const {
  if (!item || !IsShown(item)) return false;
  const int32_t row = GetItemIndex(item);
  if (row < vScroll_.pos || row >= vScroll_.pos + GetCountPerPage()) return false;
  const int32_t left = rowsRect_.left - hScroll_.pos;
  const int32_t top = RowTop(row);
  *rect = {left, top, left + TotalColumnWidth(), top + rowHeight_};
  return true;
}

int32_t CTreeListCore::EnsureVisible(const CTreeListItem* item, int32_t column) {
  // Keeps the row within the page: 10 rows per page, top 20, row 35 sets top 35 - 9 = 26.
  // Horizontally, left is in content pixels and moves right by the tree indent for column 0, while
  // right stays at the column's edge; a column that fits is aligned by its right edge, otherwise
  // by its left.
  const int32_t row = GetItemIndex(item);
  if (row >= 0) {
    const int32_t top = vScroll_.pos;
    int32_t page = RowsPerPage();
    if (page > 0) page -= 1;
    if (row < top) {
      SetScrollPos(&vScroll_, row);
    } else if (row > top + page) {
      SetScrollPos(&vScroll_, row - page);
    }
  }
  int32_t left = 0;
  const CTreeListColumnInfo* info = Column(column);
  if (info && ColumnLeft(column, &left)) {
    left += hScroll_.pos - rowsRect_.left;
    const int32_t right = left + info->GetWidth();
    if (column == 0 && item) left += (item->m_nLevel - 1) * kTreeIndent;
    const int32_t clientWidth = clientRect_.Width();
    if (left <= hScroll_.pos) {
      SetScrollPos(&hScroll_, left);
    } else if (clientWidth + hScroll_.pos < right) {
      SetScrollPos(&hScroll_, right - left <= clientWidth ? right - clientWidth : left);
    }
  }
  OnLayoutChanged();
  Repaint();
  return 1;
}

// ------------------------------------------------------------- geometry

bool CTreeListCore::ShowsButton(const CTreeListItem& item) const {
  // A never-expanded item shows a button even without children; once expanded and found empty it
  // shows none.
  return !item.GetState(TLIF_EXPANDEDONCE) || item.m_pChild;
}

// Offsets from the cell's left edge, each part placed after the previous one; parts this item or
// the style lacks keep TLCellParts' defaults, which HitTest checks with >= 0. An extra margin goes
// before the text whenever lock boxes or images are in the style, even if this item has neither.
TLCellParts CTreeListCore::Column0Parts(const CTreeListItem& item) const {
  TLCellParts parts;
  const bool tree = (style_ & TLCS_TREECOLUMN) != 0;
  int32_t x = kCellMargin + (tree ? (item.m_nLevel - 1) * kTreeIndent : 0);
  if (tree && (style_ & (TLCS_DOTLINES | TLCS_EXPANDBUTTONS))) {
    parts.button = x;
    x += kTreeIndent;
  }
  if ((style_ & TLCS_CHECKBOXES) && item.HasCheckBox()) {
    parts.checkBox = x;
    x += kBoxWidth;
  }
  if ((style_ & TLCS_LOCKBOXES) && item.HasLockBox()) {
    parts.lockBox = x;
    x += kLockBoxWidth;
  }
  if ((style_ & TLCS_ITEMIMAGES) && item.HasImage()) {
    parts.image = x;
    x += kBoxWidth;
  }
  if (style_ & (TLCS_LOCKBOXES | TLCS_ITEMIMAGES)) x += kCellMargin;
  parts.text = x;
  return parts;
}

CTreeListItem* CTreeListCore::HitTest(int32_t x, int32_t y, uint32_t* flags, int32_t* column, TLRect* cell) const {
  uint32_t hitFlags = 0;
  int32_t hitColumn = 0;
  if (flags) *flags = 0;
  if (column) *column = 0;
  if (y < rowsRect_.top || rowHeight_ <= 0) return nullptr;
  // Row from y: row height 20, scroll 5 and y 45 pixels below the rows' top give row 5 + 2 = 7. A
  // point above the rows, past the page or below the last item gives null with flags and column 0.
  const int32_t row = vScroll_.pos + (y - rowsRect_.top) / rowHeight_;
  if (row >= vScroll_.pos + GetCountPerPage()) return nullptr;
  CTreeListItem* item = GetItemByIndex(row);
  if (!item) return nullptr;
  const int32_t top = RowTop(row);
  int32_t left = rowsRect_.left - hScroll_.pos;
  TLRect hit;
  bool found = false;
  for (int32_t id : order_) {
    const int32_t width = columns_[static_cast<size_t>(id)]->GetWidth();
    // Columns are tried in display order and zero-width ones are skipped; a point right of all
    // columns gives null.
    if (width > 0 && x >= left && x < left + width) {
      hitColumn = id;
      hit = {left, top, left + width, top + rowHeight_};
      found = true;
      break;
    }
    left += width;
  }
  if (!found) return nullptr;
  // Outside column 0 any hit is on the label. In column 0 the button's square around its centre
  // wins, then the check box, lock box, image and text in that order; a label hit narrows the cell
  // to the text, and anything left of the text is indent.
  if (hitColumn != 0) {
    hitFlags = TLHIT_ONLABEL;
  } else {
    const TLCellParts parts = Column0Parts(*item);
    const int32_t dx = x - hit.left;
    if (parts.button >= 0 && ShowsButton(*item)) {
      const int32_t cx = hit.left + parts.button + kTreeIndent / 2 - 1;
      const int32_t cy = top + rowHeight_ / 2 - 1;
      if (std::abs(x - cx) <= kButtonHalf && std::abs(y - cy) <= kButtonHalf) hitFlags = TLHIT_ONBUTTON;
    }
    if (!hitFlags && parts.checkBox >= 0 && dx >= parts.checkBox && dx < parts.checkBox + kBoxWidth) {
      hitFlags = TLHIT_ONCHECKBOX;
    }
    if (!hitFlags && parts.lockBox >= 0 && dx >= parts.lockBox && dx < parts.lockBox + kLockBoxWidth) {
      hitFlags = TLHIT_ONLOCKBOX;
    }
    if (!hitFlags && parts.image >= 0 && dx >= parts.image && dx < parts.image + kBoxWidth) {
      hitFlags = TLHIT_ONIMAGE;
    }
    if (!hitFlags && dx >= parts.text) {
      hitFlags = TLHIT_ONLABEL;
      hit.left += parts.text;
    }
    if (!hitFlags) hitFlags = TLHIT_ONINDENT;
  }
  if (flags) *flags = hitFlags;
  if (column) *column = hitColumn;
  if (cell) *cell = hit;
  return item;
}

// ------------------------------------------------------ painting choices

uint32_t CTreeListCore::BackgroundColour() const {
  const bool alt = (style_ & TLCS_ALTBACKCOLOR) != 0;
  // Alternate background colours take indices 0 and 4, the normal ones 1 and 5, the higher one
  // when disabled.
  if (!enabled_) return colours_[alt ? 4 : 5];
  return colours_[alt ? 0 : 1];
}

bool CTreeListCore::RowFillColour(int32_t row, uint32_t* colour) const {
  // No fill with a background bitmap. With alternating rows, odd rows take index 2 and even ones 3
  // (6 and 7 when disabled): row 3 takes index 2.
  if (style_ & TLCS_BACKBITMAP) return false;
  int index = enabled_ ? 1 : 5;
  if (style_ & TLCS_ALTERNATEROWS) {
    const bool odd = (row & 1) != 0;
    index = enabled_ ? (odd ? 2 : 3) : (odd ? 6 : 7);
  }
  *colour = colours_[index];
  return true;
}

bool CTreeListCore::SelectionFillColour(const CTreeListItem& item, uint32_t* colour) const {
  // The drop target wins over selection; otherwise only selected rows with row selection get a
  // fill: 9 for the caret or 8 for other multi-selected rows while focused, and 11 when unfocused
  // with sticky selection.
  if (&item == dropHighlight_) {
    *colour = colours_[10];
    return true;
  }
  if (!item.IsSelected() || !(style_ & TLCS_ROWSELECT)) return false;
  if (status_ & TLSTATUS_FOCUS) {
    const bool secondary = (style_ & TLCS_MULTISELECT) && !IsCaret(&item);
    *colour = colours_[secondary ? 8 : 9];
    return true;
  }
  if (style_ & TLCS_STICKYSELECTION) {
    *colour = colours_[11];
    return true;
  }
  return false;
}

bool CTreeListCore::CellColours(const CTreeListItem& item, int32_t column, uint32_t* fill, uint32_t* text) const {
  *text = colours_[16];
  if (&item == dropHighlight_) {
    *text = colours_[14];
    return false;
  }
  if (!item.IsSelected()) return false;
  if (status_ & TLSTATUS_FOCUS) {
    int background = 9;
    int foreground = 13;
    if ((style_ & TLCS_FOCUSCELL) && column == focusColumn_) {
      background = 10;
      foreground = 14;
    } else if ((style_ & TLCS_MULTISELECT) && !IsCaret(&item)) {
      background = 8;
      foreground = 12;
    }
    *fill = colours_[background];
    *text = colours_[foreground];
    return true;
  }
  if (style_ & TLCS_STICKYSELECTION) {
    *text = colours_[15];
    if (style_ & TLCS_ROWSELECT) return false;
    *fill = colours_[11];
    return true;
  }
  return false;
}

uint32_t CTreeListCore::FocusRectColour() const {
  // Uses the background colour indices, and the alternate set also when a background bitmap is in
  // the style.
  const bool alt = (style_ & (TLCS_ALTBACKCOLOR | TLCS_BACKBITMAP)) != 0;
  if (!enabled_) return colours_[alt ? 4 : 5];
  return colours_[alt ? 0 : 1];
}
