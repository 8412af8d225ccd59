#pragma once
// The header strip of the tree list: captions with images and sort marks,
// divider drags and column drags with their two floating windows. Its logic
// is CTreeListHeaderCore, owned by the control; this widget paints it and
// lends it the pointer, cursors and windows.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <memory>

#include "programmer/treelist/tree_list_header_core.h"
#include "programmer/treelist/tree_list_resources.h"

class CTreeListCtrl;
class CTreeListHeaderCtrl;

// The caption image under the pointer during a column drag.
class CTLHDragWnd : public QWidget {
 public:
  CTLHDragWnd(CTreeListHeaderCtrl* header, int32_t column);
  // Shown on top without activation, at 160 of 255 where possible.
  void Show();
  void Hide() { hide(); }
  bool layered() const { return layered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CTreeListHeaderCtrl* header_;
  int32_t column_;
  bool layered_;
};

// The red double arrow at the drop position of a column drag.
class CTLHDropWnd : public QWidget {
 public:
  explicit CTLHDropWnd(CTreeListHeaderCtrl* header);
  // Places the arrows at a boundary point on the header's top edge, in
  // screen space.
  void ShowAt(const QPoint& point);
  void Hide() { hide(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool layered_;
};

class CTreeListHeaderCtrl : public QWidget, public CTreeListHeaderHost {
 public:
  explicit CTreeListHeaderCtrl(CTreeListCtrl* control);
  ~CTreeListHeaderCtrl() override;

  CTreeListHeaderCore& core();
  const CTreeListHeaderCore& core() const;
  int32_t SetHeaderHeight(int32_t height);
  int32_t GetHeaderHeight() const { return core().GetHeaderHeight(); }
  // Takes a copy of the control's font for the captions.
  void CopyControlFont();
  const QFont& GetHeaderFont() const { return font_; }

  // The sort mark, image and caption of a column in a content rectangle
  // (header cells and the drag image share it).
  void PaintCaptionContent(QPainter& painter, QRect content, int32_t column) const;

  CTLHDragWnd* dragImage() const { return dragImage_.get(); }
  CTLHDropWnd* dropMarker() const { return dropMarker_.get(); }
  QColor faceColour() const { return faceColour_; }
  QColor highlightColour() const { return highlightColour_; }
  QColor shadowColour() const { return shadowColour_; }

  // CTreeListHeaderHost
  void SetHeaderCapture(bool on) override;
  void SetHeaderCursor(int32_t cursorId) override;
  void RedrawHeader() override;
  void ShowDragImage(int32_t column, const TLRect& rect) override;
  void ShowDropMarker(int32_t x, int32_t y) override;
  void HideDropMarker() override;
  void DestroyDragWindows() override;
  TLPoint DragThreshold() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PaintCell(QPainter& painter, int32_t column, const QRect& cell) const;

  CTreeListCtrl* control_;
  QColor flatColour_{128, 128, 128};
  QColor faceColour_;
  QColor highlightColour_;
  QColor shadowColour_;
  QFont font_;
  TreeListImageList sortMarkImages_;
  TreeListImageList captionImages_;
  QCursor resizeCursor_;
  QCursor hiddenColumnResizeCursor_;
  std::unique_ptr<CTLHDragWnd> dragImage_;
  std::unique_ptr<CTLHDropWnd> dropMarker_;
};
