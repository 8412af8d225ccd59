// The tree list's tables.

#include "programmer/treelist/tree_list_core.h"

// Default colours (COLORREF, 0x00BBGGRR), by index:
//   0 outside rows (alternate)   1 background and rows      2 odd rows
//   3 even rows                  4..7 as 0..3, disabled     8 other selected rows
//   9 selection, focused        10 focus cell, drop target 11 selection, unfocused
//  12..15 text on 8..11         16 text                    17 unused
//  18 grid lines                19 tree lines and buttons
const uint32_t kTreeListDefaultColours[kColourCount] = {
    0xFFFFE0, 0xFCFCFC, 0xF0F0F0, 0xF8F8F8,
    0xC0C080, 0xCCCCCC, 0xC0C0C0, 0xC8C8C8,
    0xC08080, 0xA00000, 0xD00000, 0xD0A0A0,
    0xE8E8E8, 0xF0F0F0, 0xFFFFFF, 0xE0E0E0,
    0x000000, 0x00FF00, 0xD0D0D0, 0x808080,
};
