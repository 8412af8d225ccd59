/*
 * Draws the two program icons with QPainter into transparent square images. Each picture is laid
 * out on a 64-unit grid, and a scale maps that grid to the requested pixel size. A shared rounded,
 * gradient-filled badge forms the background. MakeProgramIcon collects one pixmap per listed size
 * into a QIcon.
 */
#include "platform/program_icon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

// Every picture is drawn on a 64 × 64 grid and scaled.
void DrawBadge(QPainter& p, const QColor& top, const QColor& bottom) {
  QLinearGradient fill(0, 0, 0, 64);
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  p.setPen(QPen(bottom.darker(140), 2));
  p.setBrush(fill);
  // The 3-unit inset keeps the corners and a margin transparent; the 2-unit outline still stays
  // inside the square.
  p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
}

// Three devices on one network, one of them being given its address.
void DrawWistra(QPainter& p) {
  DrawBadge(p, QColor(0x3A, 0x86, 0xD8), QColor(0x1B, 0x4F, 0x94));
  const QPointF hub(32, 24);
  const std::array<QPointF, 3> nodes = {QPointF(14, 48), QPointF(32, 50), QPointF(50, 48)};
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
  for (const QPointF& node : nodes) p.drawLine(hub, node);
  // Lines go first so the discs cover their ends; the smaller discs drawn afterwards mark the hub
  // and one node.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(hub, 9, 9);
  for (const QPointF& node : nodes) p.drawEllipse(node, 6, 6);
  p.setBrush(QColor(0xFF, 0xB3, 0x00));
  p.drawEllipse(nodes[2], 4, 4);
  p.setBrush(QColor(0x1B, 0x4F, 0x94));
  p.drawEllipse(hub, 4, 4);
}

// A chip with firmware coming down into it.
void DrawPennock(QPainter& p) {
  DrawBadge(p, QColor(0x4C, 0xAF, 0x50), QColor(0x1E, 0x6B, 0x24));
  const QRectF chip(18, 30, 28, 22);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
  for (int i = 0; i < 4; ++i) {
    const qreal x = chip.left() + 4 + i * 6.5;
    p.drawLine(QPointF(x, chip.bottom()), QPointF(x, chip.bottom() + 5));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(chip, 3, 3);
  QPainterPath arrow;
  arrow.moveTo(28, 8);
  arrow.lineTo(36, 8);
  arrow.lineTo(36, 20);
  arrow.lineTo(42, 20);
  arrow.lineTo(32, 31);
  arrow.lineTo(22, 20);
  // The tip at y = 31 reaches past the chip's top edge at 30; drawing the arrow last lets it
  // overlap the chip.
  arrow.lineTo(28, 20);
  arrow.closeSubpath();
  p.setBrush(QColor(0xFF, 0xB3, 0x00));
  p.setPen(QPen(QColor(0x1E, 0x6B, 0x24), 1.5));
  p.drawPath(arrow);
}

}  // namespace

QImage DrawProgramIcon(ProgramIcon program, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // For size 16 the scale is 0.25, so the 58-unit badge covers 14.5 pixels.
  p.scale(size / 64.0, size / 64.0);
  switch (program) {
    case ProgramIcon::kWistra:
      DrawWistra(p);
      break;
    case ProgramIcon::kPennock:
      DrawPennock(p);
      break;
  }
  return image;
}

QIcon MakeProgramIcon(ProgramIcon program) {
  QIcon icon;
  // Each entry of kProgramIconSizes is painted at its own size and added as a separate pixmap.
  for (int size : kProgramIconSizes) icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(program, size)));
  return icon;
}
