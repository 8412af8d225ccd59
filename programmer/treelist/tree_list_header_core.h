#pragma once
// The header strip of the tree list without a window: its style and height,
// the column rectangles, the three hit tests (divider, caption part, drop
// position), the divider drag and the column drag with its reorder. The
// columns, display order and sort list stay the control's; the window that
// shows the header lends the pointer capture, cursors and floating windows
// through CTreeListHeaderHost.

#include <cstdint>

#include "programmer/treelist/tree_list_types.h"

class CTreeListCore;
class CTreeListColumnInfo;

// Cursors of the header.
inline constexpr int32_t kCursorArrow = 0;
inline constexpr int32_t kCursorDivider = 8002;
inline constexpr int32_t kCursorHiddenDivider = 8011;

// Divider kinds of HitTestDivider.
inline constexpr int32_t kDividerVisible = 1;
inline constexpr int32_t kDividerHidden = 2;

// Sides of HitTestDropPosition.
inline constexpr int32_t kDropBefore = 4;
inline constexpr int32_t kDropAfter = 8;

// Parts of HitTestColumn.
inline constexpr uint32_t kHeaderPartMargin = 0x1;
inline constexpr uint32_t kHeaderPartSortMark = 0x2;
inline constexpr uint32_t kHeaderPartImage = 0x4;
inline constexpr uint32_t kHeaderPartCaption = 0x8;

// What the header's window does for the header (all coordinates in header
// client space). Without a host nothing is shown and the drag thresholds
// are the defaults below.
class CTreeListHeaderHost {
 public:
  virtual ~CTreeListHeaderHost() = default;
  virtual void SetHeaderCapture(bool on) = 0;
  virtual void SetHeaderCursor(int32_t cursorId) = 0;
  virtual void RedrawHeader() = 0;
  // The caption image of a column drag at a rectangle; made on first call.
  virtual void ShowDragImage(int32_t column, const TLRect& rect) = 0;
  // The drop arrow at a column boundary on the header's top edge.
  virtual void ShowDropMarker(int32_t x, int32_t y) = 0;
  virtual void HideDropMarker() = 0;
  // Hides and destroys both drag windows.
  virtual void DestroyDragWindows() = 0;
  virtual TLPoint DragThreshold() const = 0;
};

class CTreeListHeaderCore {
 public:
  explicit CTreeListHeaderCore(CTreeListCore& control);

  void SetHost(CTreeListHeaderHost* host) { host_ = host; }

  // -1 derives the height from the caption font's character height.
  int32_t SetHeaderHeight(int32_t height);
  // 0 while the header is not shown.
  int32_t GetHeaderHeight() const;
  uint32_t SetHeaderStyle(uint32_t style);
  uint32_t GetHeaderStyle() const { return style_; }
  // The caption font's character height, as the platform's font
  // description gives it (negative: character height, positive: cell).
  void SetFontHeight(int32_t height) { fontHeight_ = height; }
  int32_t GetFontHeight() const { return fontHeight_; }

  int32_t GetTotalWidth() const;
  // In column space; false when the column is not displayed.
  bool GetColumnRect(int32_t column, TLRect* rect) const;
  bool HitTestDivider(int32_t x, int32_t y, int32_t* kind, int32_t* column) const;
  bool HitTestDropPosition(int32_t x, int32_t y, int32_t* side, int32_t* column) const;
  bool HitTestColumn(int32_t x, int32_t y, uint32_t* parts, int32_t* column) const;
  int32_t GetSortRank(int32_t column) const;
  // Sort-mark image for a column: 0 ring, 1/2 filled up/down, 3/4 outlined.
  int32_t SortMarkImage(int32_t column) const;

  // The strip the header takes of a rectangle of the control's client area.
  void Layout(TLRect* rect) const;

  // Pointer input in header client space.
  void OnLButtonDown(int32_t x, int32_t y);
  void OnMouseMove(int32_t x, int32_t y);
  void OnLButtonUp(int32_t x, int32_t y);
  void OnLButtonDblClk(int32_t x, int32_t y);
  void OnRButtonDown();
  void OnRButtonDblClk(int32_t x, int32_t y);
  void OnCancelMode(int32_t x, int32_t y);

  bool IsResizing() const { return resizing_; }
  bool IsDragging() const { return dragging_; }
  int32_t ActiveColumn() const { return activeColumn_; }
  bool HasDragImage() const { return dragImageShown_; }

 private:
  int32_t ScrollPos() const;
  const CTreeListColumnInfo* Column(int32_t id) const;
  void EndResize(int32_t x);
  void EndDrag(int32_t x, int32_t y);
  void MoveDrag(int32_t x, int32_t y);

  CTreeListCore& control_;
  CTreeListHeaderHost* host_ = nullptr;
  uint32_t style_ = 0;
  int32_t height_ = 0;
  int32_t fontHeight_ = 16;
  bool resizing_ = false;
  bool dragging_ = false;
  bool dragImageShown_ = false;
  int32_t activeColumn_ = -1;
  int32_t pressX_ = 0;
  int32_t pressY_ = 0;
  int32_t dragOffsetX_ = 0;
  int32_t dragOffsetY_ = 0;
  int32_t dividerKind_ = 0;
};
