/*
 * Glue between the core's colour values and rectangles and Qt, plus the text, line and
 * floating-window helpers the tree list's widgets share.
 */
#include "programmer/treelist/tree_list_draw.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>

// The low byte is red and the third is blue: 0x00FF8000 gives red 0, green 0x80, blue 0xFF; the
// top byte is ignored.
QColor ColourFromRef(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QRect ToQRect(const TLRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

// Right and bottom are left plus width and top plus height: QRect(10, 20, 30, 40) gives {10, 20,
// 40, 60}, which ToQRect turns back.
TLRect FromQRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void DrawTextFlags(QPainter& painter, const QRect& rect, const QString& text, uint32_t flags) {
  if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) return;
  int align = Qt::TextSingleLine;
  // Right wins over centre and vertical centre over bottom; without flags text is top-left.
  if (flags & TLDT_RIGHT) {
    align |= Qt::AlignRight;
  } else if (flags & TLDT_CENTER) {
    align |= Qt::AlignHCenter;
  } else {
    align |= Qt::AlignLeft;
  }
  if (flags & TLDT_VCENTER) {
    align |= Qt::AlignVCenter;
  } else if (flags & TLDT_BOTTOM) {
    align |= Qt::AlignBottom;
  } else {
    align |= Qt::AlignTop;
  }
  QString shown = text;
  if (flags & TLDT_WORD_ELLIPSIS) shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
  painter.save();
  // The clip keeps text inside the rectangle, and the save and restore give the caller its clip
  // back.
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawText(rect, align, shown);
  painter.restore();
}

void DrawDottedLine(QPainter& painter, int x0, int y0, int x1, int y1) {
  if (y0 == y1) {
    // Steps of 2 from the smaller end: (2, 5) to (8, 5) draws x = 2, 4, 6, 8; a line that is not
    // horizontal uses x0 only.
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); x += 2) painter.drawPoint(x, y0);
  } else {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); y += 2) painter.drawPoint(x0, y);
  }
}

int32_t FontCharacterHeight(const QFont& font) { return -QFontInfo(font).pixelSize(); }

bool LayeredWindowsAvailable() {
  const QString platform = QGuiApplication::platformName();
  return platform == "xcb" || platform == "wayland" || platform == "windows" || platform == "cocoa";
}

void MakeFloatingWindow(QWidget* window) {
  // A tool-tip window: top-most, never activated, no task-bar entry.
  window->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_TransparentForMouseEvents);
  window->setFocusPolicy(Qt::NoFocus);
}
