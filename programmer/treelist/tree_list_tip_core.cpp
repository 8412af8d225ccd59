/*
 * Decides whether a cell's clipped text needs a tip, places the tip in screen space around the
 * cell, and runs its fades. ShowTip remembers the last cell rectangle, so a repeated request for
 * the same cell does nothing, and Hide clears it. On a layered host, showing starts a fade-in
 * timer and hiding starts a fade-out timer. OnTimer then steps alpha_ by fadeStep_ until it clamps
 * at 255 or 0, and the window is hidden only at 0.
 */
#include "programmer/treelist/tree_list_tip_core.h"

bool CTreeListTipCore::ShowTip(const TLRect& rect, const std::string& text, uint32_t flags) {
  if (rect.IsEmpty()) {
    Hide();
    return false;
  }
  if (rect == cellRect_) return true;
  cellRect_ = rect;
  const int32_t width = host_.MeasureTipText(text);
  // The extra 5 pixels match the text insets the tip window paints with. A text that fits goes
  // through Hide, which also resets the remembered cell, so the same cell is measured again on the
  // next request.
  if (rect.Width() >= width + 5) {
    Hide();
    return false;
  }
  text_ = text;
  textFormat_ = flags;
  const TLPoint origin = host_.TipClientToScreen({rect.left, rect.top});
  TLRect placed = rect.Moved(origin.x - rect.left - 1, origin.y - rect.top - 1);
  if (flags & TLDT_RIGHT) {
    placed.left = placed.right - width - 6;
  } else if (flags & TLDT_CENTER) {
    const int32_t d = (width - cellRect_.Width()) / 2;
    placed.left -= d + 3;
    placed.right += d + 2;
  } else {
    placed.right = placed.left + width + 5;
  }
  windowRect_ = placed;
  host_.StopTipTimer(TLTIP_FADEOUT);
  host_.PlaceTip(windowRect_);
  if (layered_) {
    if (alpha_ < 255) {
      host_.StopTipTimer(TLTIP_FADEOUT);
      host_.StartTipTimer(TLTIP_FADEIN, FadeInInterval());
    }
    host_.SetTipOpacity(alpha_);
  }
  return true;
}

void CTreeListTipCore::Hide() {
  // A later request for the same cell must show the tip again.
  cellRect_ = {};
  if (!host_.IsTipWindowVisible()) return;
  if (layered_) {
    host_.StopTipTimer(TLTIP_FADEIN);
    host_.StartTipTimer(TLTIP_FADEOUT, FadeOutInterval());
  } else {
    host_.HideTipWindow();
  }
}

void CTreeListTipCore::OnTimer(int32_t id) {
  if (id == TLTIP_FADEIN) {
    if (alpha_ >= 255) {
      alpha_ = 255;
      host_.StopTipTimer(TLTIP_FADEIN);
      return;
    }
    host_.RepaintTip();
    alpha_ += fadeStep_;
    if (alpha_ >= 255) {
      alpha_ = 255;
      host_.StopTipTimer(TLTIP_FADEIN);
    }
    host_.SetTipOpacity(alpha_);
    return;
  }
  if (id != TLTIP_FADEOUT) return;
  if (alpha_ > 0) {
    host_.RepaintTip();
    alpha_ -= fadeStep_;
  }
  if (alpha_ <= 0) {
    alpha_ = 0;
    host_.StopTipTimer(TLTIP_FADEOUT);
    if (host_.IsTipWindowVisible()) host_.HideTipWindow();
  }
  host_.SetTipOpacity(alpha_);
}
