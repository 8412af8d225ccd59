#pragma once
// One column of the tree list: its width limits, formats, caption, caption
// image, in-place editor type and combo choices. The control owns the
// columns; the header reads and changes them.

#include <cstdint>
#include <string>

// Column format bits.
inline constexpr uint32_t TLCF_CAPTION_LEFT = 0x00000001;
inline constexpr uint32_t TLCF_CAPTION_RIGHT = 0x00000002;
inline constexpr uint32_t TLCF_CAPTION_CENTER = 0x00000004;
inline constexpr uint32_t TLCF_CAPTION_TOP = 0x00000010;
inline constexpr uint32_t TLCF_CAPTION_BOTTOM = 0x00000020;
inline constexpr uint32_t TLCF_CAPTION_VCENTER = 0x00000040;
inline constexpr uint32_t TLCF_TEXT_LEFT = 0x00000100;
inline constexpr uint32_t TLCF_TEXT_RIGHT = 0x00000200;
inline constexpr uint32_t TLCF_TEXT_CENTER = 0x00000400;
inline constexpr uint32_t TLCF_TEXT_TOP = 0x00001000;
inline constexpr uint32_t TLCF_TEXT_BOTTOM = 0x00002000;
inline constexpr uint32_t TLCF_TEXT_VCENTER = 0x00004000;
inline constexpr uint32_t TLCF_IMAGE_LEFT = 0x00010000;
inline constexpr uint32_t TLCF_IMAGE_RIGHT = 0x00020000;
inline constexpr uint32_t TLCF_IMAGE_CENTER = 0x00040000;
inline constexpr uint32_t TLCF_SHOW_CAPTION = 0x00100000;
inline constexpr uint32_t TLCF_SHOW_SORTMARK = 0x00200000;
inline constexpr uint32_t TLCF_SHOW_IMAGE = 0x00400000;
inline constexpr uint32_t TLCF_SORT_UP = 0x01000000;
inline constexpr uint32_t TLCF_SORT = 0x02000000;
inline constexpr uint32_t TLCF_HIDDEN = 0x10000000;
inline constexpr uint32_t TLCF_FIXED_WIDTH = 0x20000000;
inline constexpr uint32_t TLCF_DEFAULT = 0x00104144;

// In-place editor types.
inline constexpr int32_t TLCET_NONE = -1;
inline constexpr int32_t TLCET_STATIC = 0;
inline constexpr int32_t TLCET_EDIT = 1;
inline constexpr int32_t TLCET_COMBO = 2;

class CTreeListColumnInfo {
 public:
  CTreeListColumnInfo() = default;
  virtual ~CTreeListColumnInfo() = default;

  // Negative limits become 0; the width is raised to min and, with a max
  // other than 0 (itself raised to min), lowered to max.
  int32_t SetWidth(int32_t width, int32_t minWidth, int32_t maxWidth);
  int32_t GetWidth() const { return width_; }
  int32_t GetMinWidth() const { return minWidth_; }
  int32_t GetMaxWidth() const { return maxWidth_; }

  // A divider drag: x in column space.
  void BeginTrack(int32_t x);
  void Track(int32_t x);
  void EndTrack(int32_t x);

  uint32_t ModifyFormat(uint32_t add, uint32_t remove);
  uint32_t GetFormat(uint32_t mask) const { return format_ & mask; }
  // Text drawing flags (TLDT_*) for the cells and for the caption.
  uint32_t GetCellTextFormat() const;
  uint32_t GetCaptionTextFormat() const;

  int32_t SetEditType(int32_t type);
  int32_t GetEditType() const { return editType_; }
  int32_t SetImage(int32_t index);
  int32_t GetImage() const { return image_; }
  bool SetCaption(const std::string& text);
  const std::string& GetCaption() const { return caption_; }
  bool SetChoiceList(const std::string& text);
  const std::string& GetChoiceList() const { return choiceList_; }

 private:
  uint32_t format_ = TLCF_DEFAULT;
  int32_t editType_ = TLCET_NONE;
  int32_t minWidth_ = 0;
  int32_t maxWidth_ = 0;
  int32_t width_ = 30;
  std::string caption_;
  int32_t image_ = -1;
  std::string choiceList_;
  int32_t trackStartWidth_ = 0;
  int32_t trackStartX_ = 0;
};
