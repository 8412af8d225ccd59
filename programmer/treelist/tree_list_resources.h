#pragma once
// The tree list's pictures and cursors, drawn by the program itself: check
// boxes, lock boxes, item images, background tiles, sort marks, caption
// images and the divider, box and drop cursors.

#include <QCursor>
#include <QPixmap>
#include <vector>

#include <cstdint>

// Resource ids of the pictures and cursors.
inline constexpr int32_t kBitmapBackground = 8000;
inline constexpr int32_t kBitmapCheckBoxes = 8003;
inline constexpr int32_t kBitmapLockBoxes = 8004;
inline constexpr int32_t kBitmapItemImages = 8008;
inline constexpr int32_t kBitmapSortMarks = 8009;
inline constexpr int32_t kBitmapCaptionImages = 8010;
inline constexpr int32_t kBitmapBackgroundDisabled = 8011;
inline constexpr int32_t kCursorButton = 8005;
inline constexpr int32_t kCursorCheckBox = 8006;
inline constexpr int32_t kCursorLockBox = 8007;
inline constexpr int32_t kCursorDropAllowed = 8015;
inline constexpr int32_t kCursorDropRefused = 8016;

// An image list: equal-width pictures, index 0 first.
using TreeListImageList = std::vector<QPixmap>;

// The images of a strip resource (8003, 8004, 8008, 8009, 8010), cut into
// its image width, with the mask colour made transparent.
TreeListImageList LoadTreeListImages(int32_t bitmapId);
// A whole bitmap (8000, 8011 tiles).
QPixmap LoadTreeListBitmap(int32_t bitmapId);
// A cursor of the resource set (8002, 8005 to 8007, 8011, 8015, 8016) with
// its hot spot; the arrow for any other id.
QCursor LoadTreeListCursor(int32_t cursorId);
