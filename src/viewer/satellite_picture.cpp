// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite as a stack of plates pulled apart along its axis, each part
// named at the side with a leader line.
#include "viewer/satellite_picture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace kwel {

namespace {

constexpr double kCentreX = 149;
constexpr double kHalfWidth = 52;  // of a plate's top face, left to right corner
constexpr double kHalfDepth = 22;  // front to back corner

struct Plate {
  QPolygonF top;
  QPolygonF left;
  QPolygonF right;
};

// An isometric box whose top face is centred at (kCentreX, centreY).
Plate plateAt(double centreY, double thickness) {
  const QPointF back(kCentreX, centreY - kHalfDepth);
  const QPointF rightCorner(kCentreX + kHalfWidth, centreY);
  const QPointF front(kCentreX, centreY + kHalfDepth);
  const QPointF leftCorner(kCentreX - kHalfWidth, centreY);
  const QPointF down(0, thickness);
  return {QPolygonF({back, rightCorner, front, leftCorner}),
          QPolygonF({leftCorner, front, front + down, leftCorner + down}),
          QPolygonF({front, rightCorner, rightCorner + down, front + down})};
}

void drawPlate(QPainter& painter, const Plate& plate, const QColor& face) {
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.setBrush(face.darker(140));
  painter.drawPolygon(plate.left);
  painter.setBrush(face.darker(120));
  painter.drawPolygon(plate.right);
  painter.setBrush(face);
  painter.drawPolygon(plate.top);
}

// A point on the top face, u and v from -1 to 1 along its two edges.
QPointF onTop(double centreY, double u, double v) {
  return {kCentreX + (u - v) * kHalfWidth / 2, centreY + (u + v) * kHalfDepth / 2};
}

void drawSolarCells(QPainter& painter, double centreY) {
  painter.setPen(QPen(QColor(170, 190, 230), 0.8));
  for (double t = -0.5; t <= 0.51; t += 0.5) {
    painter.drawLine(onTop(centreY, t, -0.95), onTop(centreY, t, 0.95));
    painter.drawLine(onTop(centreY, -0.95, t), onTop(centreY, 0.95, t));
  }
}

void drawLens(QPainter& painter, double centreY) {
  painter.setPen(QPen(QColor(30, 30, 30), 1));
  painter.setBrush(QColor(60, 60, 70));
  painter.drawEllipse(onTop(centreY, 0, 0), 15, 7);
  painter.setBrush(QColor(110, 150, 200));
  painter.drawEllipse(onTop(centreY, 0, 0), 8, 4);
}

void drawChips(QPainter& painter, double centreY) {
  painter.setPen(QPen(QColor(20, 20, 20), 0.8));
  painter.setBrush(QColor(45, 45, 45));
  for (const auto& [u, v] : {std::pair{-0.45, -0.3}, {0.35, -0.35}, {0.0, 0.45}}) {
    const QPolygonF chip({onTop(centreY, u - 0.2, v - 0.2), onTop(centreY, u + 0.2, v - 0.2),
                          onTop(centreY, u + 0.2, v + 0.2), onTop(centreY, u - 0.2, v + 0.2)});
    painter.drawPolygon(chip);
  }
}

void drawAntenna(QPainter& painter, double baseY) {
  painter.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
  const QPointF base(kCentreX, baseY);
  painter.drawLine(base, base + QPointF(-38, -20));
  painter.drawLine(base, base + QPointF(38, -20));
  painter.setBrush(QColor(90, 90, 90));
  painter.drawEllipse(base, 3, 2);
}

void drawCaption(QPainter& painter, const QString& text, QPointF anchor, bool onLeft) {
  const QRectF box =
      onLeft ? QRectF(2, anchor.y() - 14, 86, 28) : QRectF(212, anchor.y() - 14, 84, 28);
  const QPointF lineEnd =
      onLeft ? QPointF(box.right() - 2, anchor.y()) : QPointF(box.left() + 2, anchor.y());
  painter.setPen(QPen(QColor(120, 120, 120), 0.8, Qt::DotLine));
  painter.drawLine(anchor, lineEnd);
  painter.setPen(Qt::black);
  painter.drawText(
      box, (onLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

}  // namespace

QImage drawSatellitePicture() {
  QImage image(kSatellitePictureWidth, kSatellitePictureHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(10);
  painter.setFont(font);

  // The assembly axis behind the plates.
  painter.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
  painter.drawLine(QPointF(kCentreX, 34), QPointF(kCentreX, 232));

  constexpr double antennaY = 36;
  constexpr double solarY = 66;
  constexpr double cameraY = 110;
  constexpr double commsY = 154;
  constexpr double batteryY = 196;

  drawAntenna(painter, antennaY);

  drawPlate(painter, plateAt(batteryY, 18), QColor(225, 160, 60));
  drawPlate(painter, plateAt(commsY, 5), QColor(60, 140, 80));
  drawChips(painter, commsY);
  drawPlate(painter, plateAt(cameraY, 6), QColor(190, 190, 195));
  drawLens(painter, cameraY);
  drawPlate(painter, plateAt(solarY, 4), QColor(30, 50, 120));
  drawSolarCells(painter, solarY);

  drawCaption(painter, QStringLiteral("antenna"), QPointF(kCentreX + 38, antennaY - 20), false);
  drawCaption(painter, QStringLiteral("solar cell"), onTop(solarY, -1, 0), true);
  drawCaption(painter, QStringLiteral("camera"), onTop(cameraY, 1, 0), false);
  drawCaption(painter, QStringLiteral("communications panel"), onTop(commsY, -1, 0), true);
  drawCaption(painter, QStringLiteral("battery"), onTop(batteryY, 1, 0) + QPointF(0, 9), false);

  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, 238, kSatellitePictureWidth, 18), Qt::AlignCenter,
                   QStringLiteral("KWEL, exploded view"));
  return image;
}

}  // namespace kwel
