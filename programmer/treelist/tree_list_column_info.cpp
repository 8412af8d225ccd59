/*
 * Keeps one column's width limits, format bits, caption, image, editor type and choice list.
 * SetWidth clamps a width to its limits, and BeginTrack, Track and EndTrack resize during a
 * divider drag relative to the width when the drag began. The two text format methods turn the
 * alignment bits into drawing flags, and the setters return the value they replace.
 */
#include "programmer/treelist/tree_list_column_info.h"

#include <algorithm>

#include "programmer/treelist/tree_list_types.h"

// Example: SetWidth(10, 20, 15) keeps min 20, raises max to 20 and sets width 20. A max of 0 means
// no upper limit. The return value is always 0.
int32_t CTreeListColumnInfo::SetWidth(int32_t width, int32_t minWidth, int32_t maxWidth) {
  minWidth = std::max(minWidth, 0);
  maxWidth = std::max(maxWidth, 0);
  width = std::max(width, minWidth);
  if (maxWidth != 0) {
    maxWidth = std::max(maxWidth, minWidth);
    width = std::min(width, maxWidth);
  }
  width_ = width;
  minWidth_ = minWidth;
  maxWidth_ = maxWidth;
  return 0;
}

void CTreeListColumnInfo::BeginTrack(int32_t x) {
  trackStartWidth_ = width_;
  trackStartX_ = x;
}

// The new width is the starting width plus the distance moved: start width 100 at x 50, then
// Track(80) gives 130, held at least at min and at most at max when max is not 0.
void CTreeListColumnInfo::Track(int32_t x) {
  int32_t width = std::max(x + trackStartWidth_ - trackStartX_, minWidth_);
  if (maxWidth_ != 0) width = std::min(width, maxWidth_);
  width_ = width;
}

void CTreeListColumnInfo::EndTrack(int32_t x) {
  Track(x);
  // Clearing the start values means a Track without a fresh BeginTrack measures from width 0 at x
  // 0.
  trackStartWidth_ = 0;
  trackStartX_ = 0;
}

uint32_t CTreeListColumnInfo::ModifyFormat(uint32_t add, uint32_t remove) {
  const uint32_t old = format_;
  // Bits in both add and remove end up cleared, because remove is applied last.
  format_ = (format_ | add) & ~remove;
  return old;
}

uint32_t CTreeListColumnInfo::GetCellTextFormat() const {
  uint32_t flags = TLDT_SINGLELINE;
  // Left is checked first, so it wins when several horizontal bits are set; with none set, cells
  // get the same left alignment with ellipsis as an explicit left.
  if (format_ & TLCF_TEXT_LEFT) {
    flags |= TLDT_LEFT | TLDT_WORD_ELLIPSIS;
  } else if (format_ & TLCF_TEXT_RIGHT) {
    flags |= TLDT_RIGHT;
  } else if (format_ & TLCF_TEXT_CENTER) {
    flags |= TLDT_CENTER;
  } else {
    flags |= TLDT_LEFT | TLDT_WORD_ELLIPSIS;
  }
  if (format_ & TLCF_TEXT_TOP) {
    flags |= TLDT_TOP;
  } else if (format_ & TLCF_TEXT_BOTTOM) {
    flags |= TLDT_BOTTOM;
  } else {
    flags |= TLDT_VCENTER;
  }
  return flags;
}

uint32_t CTreeListColumnInfo::GetCaptionTextFormat() const {
  uint32_t flags = TLDT_SINGLELINE;
  if (format_ & TLCF_CAPTION_LEFT) {
    flags |= TLDT_LEFT | TLDT_WORD_ELLIPSIS;
  } else if (format_ & TLCF_CAPTION_RIGHT) {
    flags |= TLDT_RIGHT;
  } else {
    // Unlike cells, a caption with no horizontal bit is centred.
    flags |= TLDT_CENTER;
  }
  if (format_ & TLCF_CAPTION_TOP) {
    flags |= TLDT_TOP;
  } else if (format_ & TLCF_CAPTION_BOTTOM) {
    flags |= TLDT_BOTTOM;
  } else {
    flags |= TLDT_VCENTER;
  }
  return flags;
}

int32_t CTreeListColumnInfo::SetEditType(int32_t type) {
  const int32_t old = editType_;
  editType_ = type;
  return old;
}

int32_t CTreeListColumnInfo::SetImage(int32_t index) {
  const int32_t old = image_;
  image_ = index;
  return old;
}

bool CTreeListColumnInfo::SetCaption(const std::string& text) {
  caption_ = text;
  return true;
}

bool CTreeListColumnInfo::SetChoiceList(const std::string& text) {
  choiceList_ = text;
  return true;
}
