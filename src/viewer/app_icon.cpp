// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon.
#include "viewer/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kwel {

void paintAppIcon(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);

  // Ground.
  QPainterPath ground;
  ground.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  painter.fillPath(ground, QColor(28, 70, 140));

  // Solar wings either side of the body.
  painter.setPen(QPen(QColor(200, 215, 240), 1));
  painter.setBrush(QColor(60, 110, 200));
  painter.drawRect(QRectF(7, 27, 15, 10));
  painter.drawRect(QRectF(42, 27, 15, 10));
  painter.drawLine(QPointF(22, 32), QPointF(26, 32));
  painter.drawLine(QPointF(38, 32), QPointF(42, 32));

  // Body.
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.setBrush(QColor(230, 230, 230));
  painter.drawRect(QRectF(26, 24, 12, 16));

  // Antenna and its signal.
  painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(32, 24), QPointF(32, 15));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 210, 80), 2.5, Qt::SolidLine, Qt::RoundCap));
  for (int r : {7, 12}) {
    const QRectF arc(32 - r, 15 - r, 2 * r, 2 * r);
    painter.drawArc(arc, 30 * 16, 120 * 16);
  }

  // The name as outlines, so that the scalable copy needs no font.
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setBold(true);
  QPainterPath name;
  name.addText(0, 0, font, QStringLiteral("KWEL"));
  name.translate(QRectF(2, 42, 60, 18).center() - name.boundingRect().center());
  painter.fillPath(name, Qt::white);
}

QImage drawAppIcon() {
  QImage image(kAppIconSize, kAppIconSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintAppIcon(painter);
  return image;
}

QIcon appIcon() {
  return QIcon(QPixmap::fromImage(drawAppIcon()));
}

}  // namespace kwel
