#pragma once
// The tip that shows a cell's whole text when it does not fit, without a
// window: where it goes, whether it shows, and its fades. The tip window
// lends measuring, placing, opacity and timers through CTreeListTipHost.

#include <cstdint>
#include <string>

#include "programmer/treelist/tree_list_types.h"

inline constexpr int32_t TLTIP_FADEIN = 1;
inline constexpr int32_t TLTIP_FADEOUT = 2;

class CTreeListTipHost {
 public:
  virtual ~CTreeListTipHost() = default;
  virtual int32_t MeasureTipText(const std::string& text) const = 0;
  virtual TLPoint TipClientToScreen(TLPoint point) const = 0;
  // Repaints the tip and shows it on top at a screen rectangle, not
  // activated.
  virtual void PlaceTip(const TLRect& screen) = 0;
  virtual void RepaintTip() = 0;
  virtual void HideTipWindow() = 0;
  virtual bool IsTipWindowVisible() const = 0;
  virtual void SetTipOpacity(int32_t alpha) = 0;
  virtual void StartTipTimer(int32_t id, int32_t milliseconds) = 0;
  virtual void StopTipTimer(int32_t id) = 0;
};

class CTreeListTipCore {
 public:
  CTreeListTipCore(CTreeListTipHost& host, bool layered) : host_(host), layered_(layered) {}

  // A cell's text rectangle (control client space), its text and drawing
  // flags; true when the tip shows.
  bool ShowTip(const TLRect& rect, const std::string& text, uint32_t flags);
  void Hide();
  void OnTimer(int32_t id);

  int32_t FadeInInterval() const { return fadeInTime_ / (255 / fadeStep_); }
  int32_t FadeOutInterval() const { return fadeOutTime_ / (255 / fadeStep_); }
  int32_t alpha() const { return alpha_; }
  const TLRect& windowRect() const { return windowRect_; }
  const std::string& text() const { return text_; }
  uint32_t textFormat() const { return textFormat_; }
  bool layered() const { return layered_; }

 private:
  CTreeListTipHost& host_;
  int32_t fadeStep_ = 10;
  int32_t fadeInTime_ = 500;
  int32_t fadeOutTime_ = 200;
  bool layered_;
  int32_t alpha_ = 0;
  TLRect cellRect_;
  TLRect windowRect_;
  std::string text_;
  uint32_t textFormat_ = 0;
};
