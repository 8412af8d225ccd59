#pragma once
// The tree list as a Qt widget: the Qt-free CTreeListCore on a scroll area
// whose viewport paints the rows and whose header strip sits above it. Rows
// scroll vertically by whole rows, columns horizontally by pixels.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPixmap>
#include <memory>

#include "programmer/treelist/tree_list_core.h"
#include "programmer/treelist/tree_list_resources.h"

class CTreeListHeaderCtrl;
class CTreeListStaticCtrl;
class CTreeListEditCtrl;
class CTreeListComboCtrl;
class CTreeListTipCtrl;
class CTLCDragWnd;
class CTLCDropWnd;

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

  // While editing, the in-place control of the cell's edit type; null
  // otherwise, for a null item or a column outside the table.
  QWidget* GetEditCtrl(const CTreeListItem* item, int32_t column) const;
  CTreeListStaticCtrl* staticCtrl() const { return static_; }
  CTreeListEditCtrl* editCtrl() const { return edit_; }
  CTreeListComboCtrl* comboCtrl() const { return combo_; }
  CTreeListTipCtrl* tipCtrl() const { return tip_; }
  CTLCDragWnd* dragImage() const { return dragImage_.get(); }
  CTLCDropWnd* dropArrow() const { return dropArrow_.get(); }

  // An in-place control lost the focus.
  void InPlaceFocusLost(Qt::FocusReason reason);
  TLPoint ClientToScreenPoint(TLPoint point) const { return ClientToScreen(point); }
  // The rows round a press point as the lens shows them, in lens space.
  void PaintLensRows(QPainter& painter, TLPoint press);
  // The row of the first selected item across a rectangle.
  void PaintSelectedRow(QPainter& painter, const QRect& rect);

 protected:
  // CTreeListCore
  void Repaint() override;
  void OnLayoutChanged() override;
  int32_t MeasureText(const char* text) const override;
  void TakeFocus() override;
  void SetCursorShape(int32_t cursorId) override;
  void SetMouseCapture(bool on) override;
  void ShowTip(const TLRect& rect, const char* text, uint32_t format) override;
  void HideTip() override;
  bool IsTipVisible() const override;
  bool OpenInPlace(int32_t type, const TLRect& rect, const std::string& text, int32_t alignment,
                   const std::vector<std::string>& entries, int32_t selected) override;
  bool CloseInPlace(int32_t type, std::string* text) override;
  void ReshowInPlace(int32_t type, const TLRect& rect) override;
  TLPoint DragThreshold() const override;
  TLPoint ClientToScreen(TLPoint point) const override;
  TLPoint ScreenToClient(TLPoint point) const override;
  TLPoint CursorScreenPos() const override;
  CTreeListCore* TreeListAt(TLPoint screen) const override;
  void ShowDragImage(const TLRect& screen) override;
  bool DragImageLayered() const override;
  void ShowDropArrow(TLPoint screen) override;
  void HideDropArrow() override;
  void DestroyDragWindows() override;
  void StartTimer(int32_t id, int32_t milliseconds) override;
  void StopTimer(int32_t id) override;

  // Qt
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PaintRows(QPainter& painter, int32_t first, int32_t end);
  void PaintRow(QPainter& painter, CTreeListItem& item, int32_t row, const TLRect& rect);
  void PaintColumn0(QPainter& painter, CTreeListItem& item, const TLRect& cell);
  void PaintCellText(QPainter& painter, CTreeListItem& item, int32_t column, const TLRect& textPart);
  void PaintEmptyRowGrid(QPainter& painter, const TLRect& rect);
  void PaintConnector(QPainter& painter, const CTreeListItem& item, const QRect& square, const QRect& clip);
  void PaintButton(QPainter& painter, const CTreeListItem& item, const QRect& square);
  void PaintBoxes(QPainter& painter, CTreeListItem& item, const TLRect& cell);
  TLRect SelectionRect(const TLRect& row) const;
  void SyncScrollBars();
  QWidget* InPlaceWidget(int32_t type) const;
  // Client space from a watched window's own.
  TLPoint ClientPoint(QObject* watched, const QPoint& local) const;
  TLTarget TargetOf(QObject* watched) const;

  CTreeListHeaderCtrl* header_ = nullptr;
  TreeListImageList checkBoxImages_;
  TreeListImageList lockBoxImages_;
  TreeListImageList defaultItemImages_;
  TreeListImageList itemImages_;
  QPixmap background_;
  QPixmap backgroundDisabled_;
  bool syncing_ = false;
  CTreeListStaticCtrl* static_ = nullptr;
  CTreeListEditCtrl* edit_ = nullptr;
  CTreeListComboCtrl* combo_ = nullptr;
  CTreeListTipCtrl* tip_ = nullptr;
  std::unique_ptr<CTLCDragWnd> dragImage_;
  std::unique_ptr<CTLCDropWnd> dropArrow_;
  QBasicTimer expandTimer_;
  QBasicTimer scrollTimer_;
};
