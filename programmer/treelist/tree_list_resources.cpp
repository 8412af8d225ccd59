/*
 * Paints the control's image strips, whole bitmaps and cursors with QPainter, finding each shape
 * by id in two small tables. LoadTreeListImages paints a strip, makes its mask colour transparent
 * and cuts it into equal images. LoadTreeListBitmap returns the whole painted picture, and
 * LoadTreeListCursor wraps a painted 32 by 32 pixmap with the table's hot spot.
 */
#include "programmer/treelist/tree_list_resources.h"

#include <QBitmap>
#include <QPainter>
#include <QPolygon>

#include "programmer/treelist/tree_list_header_core.h"

namespace {

// One picture or cursor of the resource set.
struct ResourceShape {
  int32_t id;
  int32_t width;       // whole bitmap or cursor
  int32_t height;
  int32_t imageWidth;  // 0: not cut into images
  QRgb mask;           // transparent colour of the strip
  // Only used for cursors; bitmap entries leave the hot spot at 0, 0.
  int32_t hotX;
  int32_t hotY;
};

//  id     width height image  mask        hot spot
constexpr ResourceShape kBitmaps[] = {
    {8000, 48, 48, 0, 0, 0, 0},
    {8003, 48, 16, 16, 0xFFFF00FF, 0, 0},
    {8004, 24, 16, 8, 0xFFFF00FF, 0, 0},
    {8008, 64, 16, 16, 0xFFFFFFFF, 0, 0},
    {8009, 40, 16, 8, 0xFFFF00FF, 0, 0},
    {8010, 64, 16, 16, 0xFFFF00FF, 0, 0},
    {8011, 48, 48, 0, 0, 0, 0},
};

// Each table is searched separately, so 8011 can name both a bitmap and a cursor.
constexpr ResourceShape kCursors[] = {
    {8002, 32, 32, 0, 0, 9, 7},
    {8011, 32, 32, 0, 0, 9, 7},
    {8005, 32, 32, 0, 0, 5, 0},
    {8006, 32, 32, 0, 0, 5, 0},
    {8007, 32, 32, 0, 0, 5, 0},
    {8015, 32, 32, 0, 0, 0, 0},
    {8016, 32, 32, 0, 0, 10, 10},
};

// Linear search that returns the first entry with the id, or null when none matches.
const ResourceShape* Find(const ResourceShape* table, size_t count, int32_t id) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].id == id) return &table[i];
  }
  return nullptr;
}

const QColor kMagenta(255, 0, 255);
const QColor kFrame(0x80, 0x80, 0x80);

// Three 16-pixel cells at x 0, 16 and 32: an empty box, a ticked box, and a box with a grey
// square.
void DrawCheckBoxes(QPainter& p) {
  for (int i = 0; i < 3; ++i) {
    const int x = i * 16;
    p.fillRect(x + 2, 2, 12, 12, Qt::white);
    p.setPen(kFrame);
    p.drawRect(x + 2, 2, 11, 11);
    p.setPen(QPen(Qt::black, 2));
    if (i == 1) p.drawPolyline(QPolygon({QPoint(x + 4, 8), QPoint(x + 7, 11), QPoint(x + 12, 4)}));
    if (i == 2) p.fillRect(x + 5, 5, 6, 6, QColor(0x80, 0x80, 0x80));
  }
}

// Three 8-pixel cells; cell 0 is green with an open shackle, cell 1 red, cell 2 grey.
void DrawLockBoxes(QPainter& p) {
  for (int i = 0; i < 3; ++i) {
    const int x = i * 8;
    const QColor body = i == 0 ? QColor(0x40, 0xA0, 0x40) : i == 1 ? QColor(0xC0, 0x40, 0x30) : kFrame;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The shackle, open when unlocked.
    p.drawArc(x + 1, 2, 5, 7, 0, 180 * 16);
    // kMagenta matches the magenta mask value 0xFFFF00FF. When the strip uses that mask,
    // DrawBitmap clears this pixel column, which opens a gap in the shackle.
    if (i == 0) p.fillRect(x + 5, 5, 1, 3, kMagenta);
    p.fillRect(x + 1, 8, 6, 6, body);
    p.drawRect(x + 1, 8, 5, 5);
  }
}

// Odd cells add a lighter flap for the open folder, and cells 2 and 3 are blue.
void DrawItemImages(QPainter& p) {
  // Closed and open folder, and both again in the selection colour.
  for (int i = 0; i < 4; ++i) {
    const int x = i * 16;
    const QColor fill = i >= 2 ? QColor(0x50, 0x80, 0xE0) : QColor(0xF0, 0xC0, 0x40);
    p.setPen(QColor(0x70, 0x50, 0x10));
    p.setBrush(fill);
    p.drawRect(x + 1, 4, 13, 10);
    p.drawRect(x + 1, 2, 5, 2);
    if (i & 1) {
      p.setBrush(fill.lighter(130));
      p.drawPolygon(QPolygon({QPoint(x + 3, 7), QPoint(x + 15, 7), QPoint(x + 13, 14), QPoint(x + 1, 14)}));
    }
  }
}

// Five 8-pixel cells: a circle, a filled up triangle, a filled down one, then both again as
// outlines, 40 pixels in all.
void DrawSortMarks(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(1, 6, 5, 5);
  const QPolygon up({QPoint(0, 10), QPoint(3, 5), QPoint(6, 10)});
  const QPolygon down({QPoint(0, 5), QPoint(3, 10), QPoint(6, 5)});
  p.setBrush(Qt::black);
  p.drawPolygon(up.translated(8, 0));
  p.drawPolygon(down.translated(16, 0));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(up.translated(24, 0));
  p.drawPolygon(down.translated(32, 0));
}

// Four 16-pixel cells, matching the 64 by 16 strips.
void DrawCaptionImages(QPainter& p) {
  p.setPen(Qt::black);
  // A tree symbol.
  p.drawLine(3, 3, 3, 12);
  p.drawLine(3, 6, 8, 6);
  p.drawLine(3, 12, 8, 12);
  p.fillRect(9, 4, 5, 4, QColor(0xF0, 0xC0, 0x40));
  p.fillRect(9, 10, 5, 4, QColor(0xF0, 0xC0, 0x40));
  // A page.
  p.setBrush(Qt::white);
  p.drawRect(16 + 3, 1, 10, 13);
  p.drawLine(16 + 5, 5, 16 + 11, 5);
  p.drawLine(16 + 5, 8, 16 + 11, 8);
  // A ticked box.
  p.drawRect(32 + 2, 2, 11, 11);
  p.setPen(QPen(Qt::black, 2));
  p.drawPolyline(QPolygon({QPoint(32 + 4, 8), QPoint(32 + 7, 11), QPoint(32 + 12, 4)}));
  // An exclamation mark.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE0, 0x30, 0x20));
  p.drawEllipse(48 + 1, 1, 14, 14);
  p.fillRect(48 + 7, 4, 2, 6, Qt::white);
  p.fillRect(48 + 7, 11, 2, 2, Qt::white);
}

// A 48 by 48 tile with diagonal lines every 8 pixels, drawn slightly darker than the base colour;
// the disabled tile is greyer.
void DrawTile(QPainter& p, bool disabled) {
  const QColor base = disabled ? QColor(0xCC, 0xCC, 0xCC) : QColor(0xF4, 0xF4, 0xEC);
  p.fillRect(0, 0, 48, 48, base);
  p.setPen(base.darker(106));
  for (int d = -48; d < 48; d += 8) p.drawLine(d, 0, d + 48, 48);
}

QPixmap DrawBitmap(const ResourceShape& shape) {
  QImage image(shape.width, shape.height, QImage::Format_ARGB32);
  // A cut strip starts filled with its mask colour so unpainted areas become transparent; whole
  // bitmaps start white. An id with no drawer gives just this fill.
  image.fill(shape.imageWidth ? QColor::fromRgba(shape.mask) : QColor(Qt::white));
  QPainter p(&image);
  switch (shape.id) {
    case kBitmapCheckBoxes: DrawCheckBoxes(p); break;
    case kBitmapLockBoxes: DrawLockBoxes(p); break;
    case kBitmapItemImages: DrawItemImages(p); break;
    case kBitmapSortMarks: DrawSortMarks(p); break;
    case kBitmapCaptionImages: DrawCaptionImages(p); break;
    case kBitmapBackground: DrawTile(p, false); break;
    case kBitmapBackgroundDisabled: DrawTile(p, true); break;
    default: break;
  }
  p.end();
  if (shape.imageWidth) {
    // The mask colour becomes transparent, as the image list draws it.
    for (int y = 0; y < image.height(); ++y) {
      // Format_ARGB32 stores each pixel as one QRgb, so a scan line can be compared directly with
      // the mask. Painted pixels that happen to equal the mask are cleared too.
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] == shape.mask) line[x] = 0;
      }
    }
  }
  return QPixmap::fromImage(image);
}

// Antialiasing is off so lines fall on exact pixels. twice draws a shape with a 3-pixel white pen
// and then a 1-pixel black one, giving it a white outline. An id with no case gives a fully
// transparent cursor.
QPixmap DrawCursor(int32_t id) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen outline(Qt::white, 3);
  const QPen ink(Qt::black, 1);
  auto twice = [&](auto draw) {
    p.setPen(outline);
    draw();
    p.setPen(ink);
    draw();
  };
  switch (id) {
    case kCursorDivider:
    case kCursorHiddenDivider:
      // A double arrow across a divider, two bars for a hidden column.
      twice([&] {
        p.drawLine(1, 7, 17, 7);
        p.drawLine(1, 7, 4, 4);
        p.drawLine(1, 7, 4, 10);
        p.drawLine(17, 7, 14, 4);
        p.drawLine(17, 7, 14, 10);
        if (id == kCursorDivider) {
          p.drawLine(9, 0, 9, 14);
        } else {
          p.drawLine(8, 0, 8, 14);
          p.drawLine(10, 0, 10, 14);
        }
      });
      break;
    case kCursorButton:
    case kCursorCheckBox:
    case kCursorLockBox:
      // A pointing hand with the part it acts on.
      twice([&] {
        p.drawRect(4, 0, 2, 10);
        p.drawRect(2, 10, 9, 8);
      });
      // The part the hand acts on is drawn in black ink only, with no white outline.
      p.setPen(ink);
      if (id == kCursorButton) {
        p.drawRect(14, 14, 8, 8);
        p.drawLine(16, 18, 20, 18);
        p.drawLine(18, 16, 18, 20);
      } else if (id == kCursorCheckBox) {
        p.drawRect(14, 14, 8, 8);
        p.drawLine(15, 18, 17, 21);
        p.drawLine(17, 21, 21, 15);
      } else {
        p.drawRect(15, 17, 6, 5);
        p.drawArc(15, 13, 6, 8, 0, 180 * 16);
      }
      break;
    case kCursorDropAllowed:
      twice([&] {
        p.drawLine(0, 0, 0, 16);
        p.drawLine(0, 0, 11, 11);
        p.drawLine(0, 16, 5, 11);
        p.drawLine(5, 11, 11, 11);
      });
      p.setPen(ink);
      p.drawRect(12, 18, 10, 8);
      break;
    case kCursorDropRefused:
      p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3));
      p.drawEllipse(3, 3, 14, 14);
      p.drawLine(5, 15, 15, 5);
      break;
    default:
      break;
  }
  return pixmap;
}

}  // namespace

TreeListImageList LoadTreeListImages(int32_t bitmapId) {
  const ResourceShape* shape = Find(kBitmaps, std::size(kBitmaps), bitmapId);
  // Null for unknown ids and for whole-picture entries, whose imageWidth is 0.
  if (!shape || !shape->imageWidth) return {};
  const QPixmap strip = DrawBitmap(*shape);
  TreeListImageList images;
  // The loop cuts only whole images: width 40 with imageWidth 8 gives five images at x 0, 8, 16,
  // 24 and 32, and any narrower remainder is dropped.
  for (int32_t x = 0; x + shape->imageWidth <= shape->width; x += shape->imageWidth) {
    images.push_back(strip.copy(x, 0, shape->imageWidth, shape->height));
  }
  return images;
}

QPixmap LoadTreeListBitmap(int32_t bitmapId) {
  const ResourceShape* shape = Find(kBitmaps, std::size(kBitmaps), bitmapId);
  // An unknown id gives a null pixmap.
  return shape ? DrawBitmap(*shape) : QPixmap();
}

QCursor LoadTreeListCursor(int32_t cursorId) {
  const ResourceShape* shape = Find(kCursors, std::size(kCursors), cursorId);
  // An unknown id falls back to the standard arrow cursor.
  if (!shape) return QCursor(Qt::ArrowCursor);
  return QCursor(DrawCursor(cursorId), shape->hotX, shape->hotY);
}
