#pragma once
// The tree list as a Qt widget: the Qt-free CTreeListCore on a scroll area
// whose viewport paints the rows and whose header strip sits above it. Rows
// scroll vertically by whole rows, columns horizontally by pixels.

#include <QAbstractScrollArea>
#include <QPixmap>

#include "programmer/treelist/tree_list_core.h"
#include "programmer/treelist/tree_list_resources.h"

class CTreeListHeaderCtrl;

class CTreeListCtrl : public QAbstractScrollArea, public CTreeListCore {
 public:
  explicit CTreeListCtrl(QWidget* parent = nullptr);
  ~CTreeListCtrl() override;

  CTreeListHeaderCtrl* GetHeaderCtrl() const { return header_; }
  // The row font follows the parent's, as the widget's font does.
  void CopyParentFont();
  void SetImageList(const TreeListImageList& images);
  const TreeListImageList& GetImageList() const { return itemImages_; }
  // Repaints the rows and the header.
  void RedrawAll();

 protected:
  // CTreeListCore
  void Repaint() override;
  void OnLayoutChanged() override;
  int32_t MeasureText(const char* text) const override;
  void TakeFocus() override;

  // Qt
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void PaintRow(QPainter& painter, CTreeListItem& item, int32_t row, const TLRect& rect);
  void PaintColumn0(QPainter& painter, CTreeListItem& item, const TLRect& cell);
  void PaintCellText(QPainter& painter, CTreeListItem& item, int32_t column, const TLRect& textPart);
  void PaintEmptyRowGrid(QPainter& painter, const TLRect& rect);
  void PaintConnector(QPainter& painter, const CTreeListItem& item, const QRect& square, const QRect& clip);
  void PaintButton(QPainter& painter, const CTreeListItem& item, const QRect& square);
  void PaintBoxes(QPainter& painter, CTreeListItem& item, const TLRect& cell);
  TLRect SelectionRect(const TLRect& row) const;
  void SyncScrollBars();

  CTreeListHeaderCtrl* header_ = nullptr;
  TreeListImageList checkBoxImages_;
  TreeListImageList lockBoxImages_;
  TreeListImageList defaultItemImages_;
  TreeListImageList itemImages_;
  QPixmap background_;
  QPixmap backgroundDisabled_;
  bool syncing_ = false;
};
