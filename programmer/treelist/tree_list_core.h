#pragma once
// The tree list without a window: the item tree with its counters, the
// columns with their display order and sort list, the style word, colours,
// row height, layout and scroll state, and the cell geometry that painting,
// hit testing, GetItemRect and auto-size share. CTreeListCtrl puts it on a
// Qt scroll area; tests drive it directly. Notifications go to the one
// handler the owner installs, with the codes and replies of the records in
// tree_list_types.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programmer/treelist/tree_list_column_info.h"
#include "programmer/treelist/tree_list_header_core.h"
#include "programmer/treelist/tree_list_item.h"
#include "programmer/treelist/tree_list_types.h"

// The default colour table (COLORREF, 0x00BBGGRR).
extern const uint32_t kTreeListDefaultColours[kColourCount];

// One scroll bar as the platform keeps it: a range, a page and a position
// that never passes max - page + 1.
struct TLScrollInfo {
  int32_t min = 0;
  int32_t max = 0;
  int32_t page = 0;
  int32_t pos = 0;
  bool shown = false;
};

// Where the parts of a column-0 cell begin, from the cell's left edge; -1
// for a part the item does not show.
struct TLCellParts {
  int32_t button = -1;
  int32_t checkBox = -1;
  int32_t lockBox = -1;
  int32_t image = -1;
  int32_t text = 0;
};

// Scroll-bar codes of OnVScroll and OnHScroll.
inline constexpr int32_t TLSB_LINEUP = 0;
inline constexpr int32_t TLSB_LINEDOWN = 1;
inline constexpr int32_t TLSB_PAGEUP = 2;
inline constexpr int32_t TLSB_PAGEDOWN = 3;
inline constexpr int32_t TLSB_THUMBPOSITION = 4;
inline constexpr int32_t TLSB_THUMBTRACK = 5;
inline constexpr int32_t TLSB_TOP = 6;
inline constexpr int32_t TLSB_BOTTOM = 7;

class CTreeListCore {
 public:
  CTreeListCore();
  virtual ~CTreeListCore();

  CTreeListCore(const CTreeListCore&) = delete;
  CTreeListCore& operator=(const CTreeListCore&) = delete;

  // Notifications go to this handler with the dialog id given; without a
  // handler nothing is sent and every reply counts as 0.
  void SetNotifyHandler(TreeListNotifyHandler handler, uint32_t id = 0);
  uint32_t GetDlgCtrlId() const { return ctrlId_; }

  // --- items ---
  CTreeListItem* InsertItem(const char* text, CTreeListItem* parent = TLPOS_ROOT,
                            CTreeListItem* after = TLPOS_LAST);
  int32_t InsertItem(int32_t row, const char* text);
  int32_t DeleteItem(CTreeListItem* item);
  int32_t DeleteItem(int32_t row);
  int32_t DeleteAllItems();

  CTreeListItem* GetNextItem(CTreeListItem* item, uint32_t code) const;
  CTreeListItem* GetRootItem() const { return GetNextItem(nullptr, TLREL_ROOT); }
  CTreeListItem* GetChildItem(CTreeListItem* item) const { return GetNextItem(item, TLREL_CHILD); }
  CTreeListItem* GetNextSiblingItem(CTreeListItem* item) const { return GetNextItem(item, TLREL_NEXT); }
  CTreeListItem* GetPrevSiblingItem(CTreeListItem* item) const { return GetNextItem(item, TLREL_PREVIOUS); }
  CTreeListItem* GetParentItem(CTreeListItem* item) const { return GetNextItem(item, TLREL_PARENT); }
  CTreeListItem* GetFirstVisibleItem() const { return GetNextItem(nullptr, TLREL_FIRSTVISIBLE); }
  CTreeListItem* GetNextVisibleItem(CTreeListItem* item) const { return GetNextItem(item, TLREL_NEXTVISIBLE); }
  CTreeListItem* GetPrevVisibleItem(CTreeListItem* item) const {
    return GetNextItem(item, TLREL_PREVIOUSVISIBLE);
  }
  CTreeListItem* GetSelectedItem() const { return GetNextItem(nullptr, TLREL_CARET); }
  CTreeListItem* GetNextSelectedItem(CTreeListItem* item) const { return GetNextItem(item, TLREL_NEXTSELECTED); }
  bool ItemHasChildren(const CTreeListItem* item) const { return item && item->m_pChild; }

  int32_t GetCount() const { return root_->m_nCount - 1; }
  int32_t GetVisibleCount() const { return root_->m_nVisible - 1; }
  CTreeListItem* GetItemByIndex(int32_t row) const;
  int32_t GetItemIndex(const CTreeListItem* item) const;
  int32_t GetNextItem(int32_t row, uint32_t flags) const;

  const char* GetItemText(const CTreeListItem* item, int32_t column) const;
  bool SetItemText(CTreeListItem* item, int32_t column, const char* text);
  uint32_t GetItemData(const CTreeListItem* item) const { return item->GetData(); }
  void SetItemData(CTreeListItem* item, uint32_t value) { item->SetData(value); }
  void GetItemImage(const CTreeListItem* item, int32_t* normal, int32_t* expanded, int32_t* selected,
                    int32_t* expandedSelected) const;
  void SetItemImage(CTreeListItem* item, int32_t normal, int32_t expanded, int32_t selected,
                    int32_t expandedSelected);
  uint32_t GetItemState(const CTreeListItem* item, uint32_t mask) const { return item->GetState(mask); }
  void SetItemState(CTreeListItem* item, uint32_t set, uint32_t clear);
  int32_t GetCheck(const CTreeListItem* item) const { return item->GetCheck(); }
  void SetCheck(CTreeListItem* item, bool on);
  int32_t GetLock(const CTreeListItem* item) const { return item->GetLock(); }
  void SetLock(CTreeListItem* item, bool on);
  int32_t Expand(CTreeListItem* item, int32_t code);
  void SwapItems(CTreeListItem* a, CTreeListItem* b);
  void MoveItem(CTreeListItem* item, CTreeListItem* after);

  // Row forms: a row with no item changes nothing and answers 0 or null.
  uint32_t GetItemState(int32_t row, uint32_t mask) const;
  void SetItemState(int32_t row, uint32_t set, uint32_t clear);
  void GetItemImage(int32_t row, int32_t* normal, int32_t* expanded, int32_t* selected,
                    int32_t* expandedSelected) const;
  void SetItemImage(int32_t row, int32_t normal, int32_t expanded, int32_t selected, int32_t expandedSelected);
  const char* GetItemText(int32_t row, int32_t column) const;
  bool SetItemText(int32_t row, int32_t column, const char* text);
  uint32_t GetItemData(int32_t row) const;
  void SetItemData(int32_t row, uint32_t value);

  // --- style, colours, font ---
  uint32_t SetStyle(uint32_t style);
  uint32_t GetStyle() const { return style_; }
  uint32_t SetBkColor(uint32_t colour, int32_t which);
  uint32_t GetBkColor(int32_t which) const;
  uint32_t SetTextColor(uint32_t colour);
  uint32_t GetTextColor() const { return colours_[16]; }
  uint32_t Colour(int index) const { return colours_[index]; }
  // -1 derives the height from the font; the height is always even and
  // positive: 0 or a negative height other than -1 is refused.
  int32_t SetItemHeight(int32_t height);
  int32_t GetItemHeight() const { return rowHeight_; }
  // The row font's character height as the platform's font description
  // gives it (negative: character height, positive: cell height).
  void SetFontHeight(int32_t height) { fontHeight_ = height; }
  int32_t GetFontHeight() const { return fontHeight_; }
  // Width of a text in the row font plus 6.
  int32_t GetTextWidth(const char* text) const;
  uint32_t GetStatus(uint32_t mask) const { return status_ & mask; }
  void SetEnabled(bool on);
  bool IsEnabled() const { return enabled_; }
  CTreeListHeaderCore& GetHeaderCore() { return header_; }
  const CTreeListHeaderCore& GetHeaderCore() const { return header_; }

  // --- columns ---
  int32_t InsertColumn(const char* text, uint32_t format = TLCF_DEFAULT, int32_t width = 30, int32_t image = -1,
                       int32_t minWidth = 0, int32_t maxWidth = 0);
  bool DeleteColumn(int32_t column);
  int32_t GetColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int32_t SetColumnWidth(int32_t column, int32_t width, int32_t minWidth = 0, int32_t maxWidth = 0);
  int32_t GetColumnWidth(int32_t column) const;
  uint32_t GetColumnFormat(int32_t column) const;
  uint32_t SetColumnFormat(int32_t column, uint32_t set, uint32_t clear);
  int32_t GetColumnEditType(int32_t column) const;
  int32_t SetColumnEditType(int32_t column, int32_t type);
  int32_t GetColumnImage(int32_t column) const;
  int32_t SetColumnImage(int32_t column, int32_t image);
  const char* GetColumnText(int32_t column) const;
  int32_t SetColumnText(int32_t column, const char* caption);
  const char* GetColumnChoiceList(int32_t column) const;
  int32_t SetColumnChoiceList(int32_t column, const char* text);
  int32_t SetColumnOrderArray(int32_t count, const int32_t* indexes);
  int32_t GetColumnOrderArray(int32_t* indexes, int32_t count) const;
  // Null for an id outside the column table.
  CTreeListColumnInfo* Column(int32_t column) const;
  const std::vector<int32_t>& DisplayOrder() const { return order_; }
  std::vector<int32_t>& DisplayOrder() { return order_; }
  const std::vector<int32_t>& SortList() const { return sortList_; }
  // Sum of the widths of the displayed columns.
  int32_t TotalColumnWidth() const;

  // --- window, layout, scrolling ---
  // The window's size inside its one-pixel frame, and the scroll bars'
  // thickness. The first call makes the window exist for layout.
  void SetWindowSize(int32_t width, int32_t height);
  void SetScrollBarExtents(int32_t cx, int32_t cy);
  bool HasWindow() const { return hasWindow_; }
  void Layout();
  const TLRect& ClientRect() const { return clientRect_; }
  const TLRect& HeaderRect() const { return headerRect_; }
  const TLRect& RowsRect() const { return rowsRect_; }
  const TLScrollInfo& HScroll() const { return hScroll_; }
  const TLScrollInfo& VScroll() const { return vScroll_; }
  void OnHScroll(int32_t code, int32_t track = 0);
  void OnVScroll(int32_t code, int32_t track = 0);
  // Wheel deltas in eighths of a degree (120 a notch); one notch a page,
  // partial deltas adding up.
  void OnMouseWheel(int32_t delta);

  bool GetItemRect(const CTreeListItem* item, int32_t column, TLRect* rect, bool textOnly) const;
  bool GetRowRect(const CTreeListItem* item, TLRect* rect) const;
  int32_t GetTopIndex() const { return vScroll_.pos; }
  int32_t GetCountPerPage() const;
  bool GetRowsRect(TLRect* rect) const;
  int32_t GetRowsOrigin(TLPoint* point) const;
  int32_t EnsureVisible(const CTreeListItem* item, int32_t column);

  // --- geometry shared by painting, hit testing and auto-size ---
  TLCellParts Column0Parts(const CTreeListItem& item) const;
  // The left edge, in client space, of a displayed column's cell; false
  // when the column is not displayed.
  bool ColumnLeft(int32_t column, int32_t* left) const;
  // Calls f(column, cell) for each displayed column wider than 0 across a
  // row rectangle, left to right.
  template <class F>
  void ForEachCell(const TLRect& row, F&& f) const {
    int32_t left = row.left;
    for (int32_t id : order_) {
      const int32_t width = columns_[static_cast<size_t>(id)]->GetWidth();
      const TLRect cell{left, row.top, left + width, row.bottom};
      left += width;
      if (width > 0) f(id, cell);
    }
  }
  // Top of a row in client space.
  int32_t RowTop(int32_t row) const { return rowsRect_.top + (row - vScroll_.pos) * rowHeight_; }
  bool ShowsButton(const CTreeListItem& item) const;
  CTreeListItem* HitTest(int32_t x, int32_t y, uint32_t* flags, int32_t* column, TLRect* cell) const;

  // --- painting decisions ---
  // Background outside rows, and the fill of a row (false: no fill).
  uint32_t BackgroundColour() const;
  bool RowFillColour(int32_t row, uint32_t* colour) const;
  // The full-row selection fill of an item (false: none).
  bool SelectionFillColour(const CTreeListItem& item, uint32_t* colour) const;
  // Colours of a cell's text part: fill (false: none) and text.
  bool CellColours(const CTreeListItem& item, int32_t column, uint32_t* fill, uint32_t* text) const;
  // Colour of the focus rectangle's background.
  uint32_t FocusRectColour() const;
  bool IsCaret(const CTreeListItem* item) const { return !selection_.empty() && selection_.front() == item; }
  CTreeListItem* FocusItem() const { return focusItem_; }
  int32_t GetFocusColumn() const { return focusColumn_; }
  CTreeListItem* DropHighlightItem() const { return dropHighlight_; }
  CTreeListItem* HoverItem() const { return hoverItem_; }
  const std::vector<CTreeListItem*>& SelectionList() const { return selection_; }

  // --- selection and input ---
  void SelectItem(CTreeListItem* item, int32_t column, bool replace);
  int32_t SelectItem(CTreeListItem* item);
  int32_t GetSelectionMark() const { return GetItemIndex(GetSelectedItem()); }
  int32_t SetSelectionMark(int32_t row);

  // Input in client coordinates, with TLMK_* flags.
  void OnLButtonDown(uint32_t keys, int32_t x, int32_t y);
  void OnLButtonUp(uint32_t keys, int32_t x, int32_t y);
  void OnLButtonDblClk(uint32_t keys, int32_t x, int32_t y);
  void OnRButtonDown(uint32_t keys, int32_t x, int32_t y);
  void OnMouseMove(uint32_t keys, int32_t x, int32_t y);
  // The focus came or went; `otherIsOurs` when the window on the other side
  // is the control or one of its children.
  void OnFocusChange(bool gained, bool otherIsOurs);
  void SetFocusState(bool focused) { OnFocusChange(focused, false); }
  void OnCancelMode();
  // Keys outside editing; true when handled.
  bool OnKeyDown(int32_t key, uint32_t keys);
  // Every message for the control or its children passes here first.
  TLFilter PreTranslate(TLMessage message, TLTarget target, uint32_t keys, int32_t x, int32_t y,
                        int32_t key = 0);
  void OnTimer(int32_t id);

  // --- in-place editing ---
  bool EditItem(CTreeListItem* item, int32_t column);
  bool EndEdit();
  bool CancelEdit();
  bool IsEditing() const { return GetStatus(TLSTATUS_EDITING) != 0; }
  CTreeListItem* GetEditItem() const { return editItem_; }
  int32_t GetEditColumn() const { return editColumn_; }
  // The in-place control's type while editing that cell, else -1.
  int32_t GetEditCtrlType(const CTreeListItem* item, int32_t column) const;
  // Keys while editing; true when the control used them.
  bool OnEditKey(int32_t key, uint32_t keys);
  // A choice was made in the combo.
  void OnComboSelEndOk();
  // The combo's entries for a cell: the choices split at every "|", with the
  // cell text put first when no choice begins with it; `selected` is the
  // entry to select.
  static std::vector<std::string> ComboEntries(const std::string& choices, const std::string& cellText,
                                               int32_t* selected);

  // --- item drag, target side (screen coordinates) ---
  bool DragEnter(CTreeListCore* source);
  // 0 refused, 1 nothing to do here, 2 drop on the item, 3 drop below the
  // items.
  int32_t DragOver(CTreeListCore* source, TLPoint screen, CTreeListItem** item);
  int32_t DragLeave(CTreeListCore* source);
  int32_t Drop(CTreeListCore* source, TLPoint screen);
  // Where the drop arrow points for a drop position, in client space: the
  // middle of the item's row, or under the last row for a drop below them.
  TLPoint DropMarkerPoint(const CTreeListItem* item) const;
  bool IsDragRunning() const { return GetStatus(TLSTATUS_DRAGGING) != 0; }
  TLPoint DragStartPoint() const { return dragStart_; }

  // --- the lens of an item drag ---
  struct LensRows {
    int32_t first;  // first row drawn
    int32_t count;  // rows drawn, at most
  };
  // The rows around a press point (client space) that the lens shows.
  LensRows LensRowsAt(TLPoint press) const;
  // A lens pixel (column k, row j of 320 x 320) after the fade: untouched
  // pixels (0xFFFFFFFF) vanish, painted ones are premultiplied by an
  // opacity of 160 at the centre falling to 0 at 160 pixels.
  static uint32_t LensPixel(int32_t k, int32_t j, uint32_t pixel);

 protected:
  // Invalidate the whole window.
  virtual void Repaint() {}
  // The layout or the scroll state changed: place header and bars.
  virtual void OnLayoutChanged() {}
  virtual void HideTip() {}
  // Width of a text in the row font; without a window a fixed font of
  // 8 pixels a character.
  virtual int32_t MeasureText(const char* text) const;
  // Focus for presses.
  virtual void TakeFocus() {}
  virtual void SetCursorShape(int32_t /*cursorId*/) {}
  virtual void SetMouseCapture(bool /*on*/) {}
  // The tip over a cell's text rectangle; it shows only when the text does
  // not fit.
  virtual void ShowTip(const TLRect& /*rect*/, const char* /*text*/, uint32_t /*format*/) {}
  virtual bool IsTipVisible() const { return false; }
  // The in-place control of a type (0 static, 1 edit, 2 combo): opened over
  // a rectangle with a text, an alignment (0 left, 1 centre, 2 right) and,
  // for the combo, its entries; closed (hidden and disabled, giving its
  // text for the cell where it has one); shown again where it was.
  virtual bool OpenInPlace(int32_t /*type*/, const TLRect& /*rect*/, const std::string& /*text*/,
                           int32_t /*alignment*/, const std::vector<std::string>& /*entries*/,
                           int32_t /*selected*/) {
    return false;
  }
  virtual bool CloseInPlace(int32_t /*type*/, std::string* /*text*/) { return false; }
  virtual void ReshowInPlace(int32_t /*type*/, const TLRect& /*rect*/) {}
  // Item drag: the drag threshold, coordinates, the list under a screen
  // point, the two floating windows and the target's timers.
  virtual TLPoint DragThreshold() const { return {4, 4}; }
  virtual TLPoint ClientToScreen(TLPoint point) const { return point; }
  virtual TLPoint ScreenToClient(TLPoint point) const { return point; }
  virtual TLPoint CursorScreenPos() const { return {}; }
  virtual CTreeListCore* TreeListAt(TLPoint /*screen*/) const { return nullptr; }
  // Makes and shows the drag image on first call, moves it afterwards.
  virtual void ShowDragImage(const TLRect& /*screen*/) {}
  virtual bool DragImageLayered() const { return true; }
  virtual void ShowDropArrow(TLPoint /*screen*/) {}
  virtual void HideDropArrow() {}
  virtual void DestroyDragWindows() {}
  virtual void StartTimer(int32_t /*id*/, int32_t /*milliseconds*/) {}
  virtual void StopTimer(int32_t /*id*/) {}

  int32_t NotifyItem(int32_t code, CTreeListItem* item, int32_t column);
  int32_t NotifyDrag(int32_t code, CTreeListCore* source, CTreeListItem* item);

  void SetStatus(uint32_t set, uint32_t clear) { status_ = (status_ | set) & ~clear; }

  // Called for every item about to be freed, after the selection list and
  // the focus item forgot it.
  virtual void ForgetItem(CTreeListItem* item);

  std::vector<CTreeListItem*> selection_;
  CTreeListItem* focusItem_ = nullptr;
  int32_t focusColumn_ = -1;
  CTreeListItem* dropHighlight_ = nullptr;
  CTreeListItem* hoverItem_ = nullptr;

  // Lays out and repaints when a window exists.
  void Relayout();

 private:
  friend class CTreeListHeaderCore;

  int32_t ExpandItem(CTreeListItem* item, int32_t code, int32_t column);
  void ApplyCheck(CTreeListItem* item, bool on, bool propagate);
  void ApplyLock(CTreeListItem* item, bool on, bool propagate);
  void CheckClick(CTreeListItem* item);
  void LockClick(CTreeListItem* item);
  void AlreadySelected(CTreeListItem* item, int32_t column);
  void SetCursorFor(uint32_t flags);
  bool OnPageKey(bool down);
  void SelectIfAny(CTreeListItem* item, int32_t column);
  int32_t FocusColumnStep(int32_t step) const;

  bool OpenEditor();
  bool InPlaceRect(int32_t type, TLRect* rect) const;
  // Shows the edit column's control again where it was.
  void ReshowEditor();
  void CloseEditor(bool commit);
  bool ColumnDiffers(int32_t column) const;
  bool AnyColumnDiffers() const;
  void RestoreColumn(int32_t column);
  void FinishEdit();
  bool CommitColumn();
  bool EndEditRollingBack();
  void CancelEditWithin(const CTreeListItem* item);

  bool BeginDrag(int32_t x, int32_t y);
  void DragMove(int32_t x, int32_t y);
  void DropDrag(int32_t x, int32_t y);
  void CancelDrag();
  bool IsDraggedItem(const CTreeListItem* item) const;
  CTreeListItem* ItemUnderCursor() const;
  void UpdateScrollBars();
  void SetScrollPos(TLScrollInfo* bar, int32_t pos);
  static int32_t ScrollCode(const TLScrollInfo& bar, int32_t code, int32_t track);
  void AutoSizeColumn(int32_t column, int32_t width, int32_t minWidth, int32_t maxWidth);
  int32_t RowsPerPage() const;

  void LinkChild(CTreeListItem* parent, CTreeListItem* item, CTreeListItem* after);
  void Unlink(CTreeListItem* item);
  static void AddToCounts(CTreeListItem* from, int32_t count, int32_t visible);
  static void AddToVisible(CTreeListItem* from, int32_t visible);
  void DeleteOne(CTreeListItem* item);
  void FreeSubtree(CTreeListItem* item);
  void PropagateDown(CTreeListItem* item, uint32_t on, uint32_t off);
  void PropagateUp(CTreeListItem* item, uint32_t box, uint32_t on, uint32_t off);
  bool IsShown(const CTreeListItem* item) const;

  TreeListNotifyHandler handler_;
  uint32_t ctrlId_ = 0;

  std::unique_ptr<CTreeListItem> root_;
  std::vector<std::unique_ptr<CTreeListColumnInfo>> columns_;
  std::vector<int32_t> order_;
  std::vector<int32_t> sortList_;

  uint32_t colours_[kColourCount];
  uint32_t style_ = 0;
  uint32_t status_ = TLSTATUS_OFFSCREEN;
  bool enabled_ = true;
  int32_t fontHeight_ = 16;
  int32_t rowHeight_ = 22;
  CTreeListHeaderCore header_;

  bool hasWindow_ = false;
  int32_t windowWidth_ = 0;
  int32_t windowHeight_ = 0;
  int32_t scrollCx_ = 16;
  int32_t scrollCy_ = 16;
  TLRect clientRect_;
  TLRect headerRect_;
  TLRect rowsRect_;
  TLScrollInfo hScroll_;
  TLScrollInfo vScroll_;
  int32_t wheelRest_ = 0;

  CTreeListItem* editItem_ = nullptr;
  int32_t editColumn_ = -1;
  std::unique_ptr<CTreeListItem> backup_;
  // An end or cancel of editing is running: nested requests answer at once.
  bool endRunning_ = false;

  TLPoint dragStart_;
  TLPoint dragOffset_;
  bool dragWindows_ = false;
  CTreeListCore* dropTarget_ = nullptr;
  CTreeListCore* dragSource_ = nullptr;
};
