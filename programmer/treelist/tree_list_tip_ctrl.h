#pragma once
// The tip window: a pale pop-up with a cell's whole text, fading in and out
// where the platform composites windows. It never takes the focus or the
// pointer. Its rules are CTreeListTipCore's.

#include <QBasicTimer>
#include <QFont>
#include <QWidget>

#include "programmer/treelist/tree_list_tip_core.h"

class CTreeListCtrl;

class CTreeListTipCtrl : public QWidget, public CTreeListTipHost {
 public:
  explicit CTreeListTipCtrl(CTreeListCtrl* control);

  void CopyControlFont();
  bool ShowTip(const TLRect& rect, const std::string& text, uint32_t flags) { return core_.ShowTip(rect, text, flags); }
  void Hide() { core_.Hide(); }
  CTreeListTipCore& core() { return core_; }

  // CTreeListTipHost
  int32_t MeasureTipText(const std::string& text) const override;
  TLPoint TipClientToScreen(TLPoint point) const override;
  void PlaceTip(const TLRect& screen) override;
  void RepaintTip() override { repaint(); }
  void HideTipWindow() override { hide(); }
  bool IsTipWindowVisible() const override { return isVisible(); }
  void SetTipOpacity(int32_t alpha) override;
  void StartTipTimer(int32_t id, int32_t milliseconds) override;
  void StopTipTimer(int32_t id) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  CTreeListCtrl* control_;
  CTreeListTipCore core_;
  QFont font_;
  QBasicTimer fadeIn_;
  QBasicTimer fadeOut_;
};
