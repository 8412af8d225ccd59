#pragma once
// The two floating windows of an item drag: the lens with the rows round
// the press point (one opaque row where windows cannot be transparent) and
// the blue arrow at the drop row of the target.

#include <QImage>
#include <QWidget>

#include "programmer/treelist/tree_list_types.h"

class CTreeListCtrl;

class CTLCDragWnd : public QWidget {
 public:
  explicit CTLCDragWnd(CTreeListCtrl* control);
  // Shown on top without activation; the lens is built once, here.
  void Show();
  void Hide() { hide(); }
  bool layered() const { return layered_; }
  // The faded 320 x 320 picture of the rows round the press point.
  QImage BuildLens() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CTreeListCtrl* control_;
  bool layered_;
  QImage lens_;
};

class CTLCDropWnd : public QWidget {
 public:
  explicit CTLCDropWnd(CTreeListCtrl* control);
  // The arrow's tip lands 3 pixels left of and 1 above the point.
  void ShowAt(const QPoint& screen);
  void Hide() { hide(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool layered_;
};
