#pragma once
// Drawing helpers the tree list's windows share: colour-table values,
// text with the platform's text drawing flags, dotted lines, the font
// height as the core counts it, and whether floating windows can be
// semi-transparent.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>

#include "programmer/treelist/tree_list_types.h"

class QPainter;

// A colour-table value (0x00BBGGRR).
QColor ColourFromRef(uint32_t colour);
QRect ToQRect(const TLRect& rect);
TLRect FromQRect(const QRect& rect);
// Draws a single line of text in a rectangle with TLDT_* flags.
void DrawTextFlags(QPainter& painter, const QRect& rect, const QString& text, uint32_t flags);
// One pixel of the pen's colour every second pixel, from (x0, y0) along a
// horizontal or vertical line to (x1, y1), both ends included.
void DrawDottedLine(QPainter& painter, int x0, int y0, int x1, int y1);
// The font's character height as a negative pixel count.
int32_t FontCharacterHeight(const QFont& font);
// True where the platform composites top-level windows, so that floating
// windows may be partly transparent.
bool LayeredWindowsAvailable();
// Flags of the tree list's floating windows: top-most tool windows that
// never take the focus or the pointer.
void MakeFloatingWindow(class QWidget* window);
