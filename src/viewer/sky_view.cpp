// SPDX-License-Identifier: GPL-3.0-or-later
// The sky view's drawing, pointing and image.
#include "viewer/sky_view.h"

#include <array>
#include <cmath>
#include <numbers>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <QToolTip>

namespace kwel {

namespace {

const QColor kTrackColour{0x1f, 0x5f, 0xbf};
const QColor kReceivedColour{0xd0, 0x50, 0x00};
const QColor kComputedColour{0x00, 0x80, 0x60};
const QColor kNowColour{0xe0, 0xb0, 0x00};
const QColor kGridColour{0xb0, 0xb0, 0xb0};
constexpr double kDotRadius = 4;
// Room around the horizon circle for the compass letters.
constexpr double kMargin = 22;
// The legend's room under the circle.
constexpr double kLegendHeight = 20;

QRectF circleArea(const QRectF& area) {
  const double side =
      std::max(1.0, std::min(area.width(), area.height() - kLegendHeight) - 2 * kMargin);
  const QPointF centre(area.center().x(), area.top() + kMargin + side / 2);
  return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

void drawDot(QPainter& painter, const QPointF& at, bool computed) {
  if (computed) {
    painter.setPen(QPen(kComputedColour, 2));
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(QPen(kReceivedColour.darker(130), 1));
    painter.setBrush(kReceivedColour);
  }
  painter.drawEllipse(at, kDotRadius, kDotRadius);
}

}  // namespace

SkyView::SkyView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SkyView"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkyView::setPass(SkyPass pass) {
  pass_ = std::move(pass);
  update();
}

void SkyView::setNow(std::optional<SkyPoint> now) {
  pass_.hasNow = now.has_value();
  if (now) pass_.now = *now;
  update();
}

QPointF SkyView::placeOf(const SkyPoint& point, const QRectF& area) {
  const QRectF circle = circleArea(area);
  const double radius = circle.width() / 2 * (90 - std::clamp(point.elevationDeg, 0.0, 90.0)) / 90;
  const double azimuth = point.azimuthDeg * std::numbers::pi / 180;
  // North up, east right: as the sky looks on a map, seen from above.
  return {circle.center().x() + radius * std::sin(azimuth),
          circle.center().y() - radius * std::cos(azimuth)};
}

void SkyView::paint(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, Qt::white);
  const QRectF circle = circleArea(area);
  const QPointF centre = circle.center();
  const double radius = circle.width() / 2;

  painter.setPen(QPen(kGridColour, 1));
  painter.setBrush(Qt::NoBrush);
  for (const double elevation : {0.0, 30.0, 60.0}) {
    const double r = radius * (90 - elevation) / 90;
    painter.drawEllipse(centre, r, r);
  }
  painter.drawLine(QPointF(centre.x() - radius, centre.y()),
                   QPointF(centre.x() + radius, centre.y()));
  painter.drawLine(QPointF(centre.x(), centre.y() - radius),
                   QPointF(centre.x(), centre.y() + radius));
  painter.setPen(QPen(Qt::black, 1.5));
  painter.drawEllipse(centre, radius, radius);

  const QFontMetricsF metrics(painter.font());
  painter.setPen(Qt::black);
  const double gap = metrics.height() * 0.7;
  const std::array<std::pair<QString, QPointF>, 4> compass{{
      {QStringLiteral("N"), {centre.x(), centre.y() - radius - gap}},
      {QStringLiteral("E"), {centre.x() + radius + gap, centre.y()}},
      {QStringLiteral("S"), {centre.x(), centre.y() + radius + gap}},
      {QStringLiteral("W"), {centre.x() - radius - gap, centre.y()}},
  }};
  for (const auto& [letter, at] : compass) {
    const QRectF box(at.x() - metrics.height(), at.y() - metrics.height() / 2, 2 * metrics.height(),
                     metrics.height());
    painter.drawText(box, Qt::AlignCenter, letter);
  }
  painter.setPen(kGridColour.darker(140));
  for (const int elevation : {30, 60}) {
    const double r = radius * (90 - elevation) / 90;
    painter.drawText(QPointF(centre.x() + 3, centre.y() - r - 2),
                     QStringLiteral("%1°").arg(elevation));
  }

  if (!pass_.track.empty()) {
    QPainterPath path(placeOf(pass_.track.front(), area));
    for (std::size_t k = 1; k < pass_.track.size(); ++k) path.lineTo(placeOf(pass_.track[k], area));
    painter.setPen(QPen(kTrackColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    const QPointF aos = placeOf(pass_.track.front(), area);
    const QPointF los = placeOf(pass_.track.back(), area);
    painter.setBrush(kTrackColour);
    painter.drawEllipse(aos, 5, 5);
    painter.drawRect(QRectF(los.x() - 4.5, los.y() - 4.5, 9, 9));
    painter.setPen(kTrackColour.darker(130));
    painter.drawText(aos + QPointF(7, -6), QStringLiteral("AOS"));
    painter.drawText(los + QPointF(7, -6), QStringLiteral("LOS"));
  }

  for (const SkyBeacon& beacon : pass_.beacons)
    drawDot(painter, placeOf(beacon.at, area), beacon.computed);

  if (pass_.hasNow) {
    const QPointF at = placeOf(pass_.now, area);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(kNowColour);
    QPolygonF diamond;
    diamond << at + QPointF(0, -7) << at + QPointF(7, 0) << at + QPointF(0, 7)
            << at + QPointF(-7, 0);
    painter.drawPolygon(diamond);
  }

  // The legend: the two kinds of dots.
  const double y = area.bottom() - kLegendHeight / 2;
  double x = area.left() + 10;
  painter.setPen(Qt::black);
  const auto legend = [&](bool computed, const QString& text) {
    drawDot(painter, QPointF(x + kDotRadius, y), computed);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x + 2 * kDotRadius + 4, y + metrics.ascent() / 2 - 1), text);
    x += 2 * kDotRadius + 4 + metrics.horizontalAdvance(text) + 16;
  };
  legend(false, QStringLiteral("received (station frame)"));
  legend(true, QStringLiteral("computed (elements)"));
  painter.restore();
}

std::optional<SkyBeacon> SkyView::beaconAt(const QPointF& pos) const {
  const QRectF area = rect();
  std::optional<SkyBeacon> nearest;
  double best = kHitRadius * kHitRadius;
  for (const SkyBeacon& beacon : pass_.beacons) {
    const QPointF d = placeOf(beacon.at, area) - pos;
    const double distance = QPointF::dotProduct(d, d);
    if (distance <= best) {
      best = distance;
      nearest = beacon;
    }
  }
  return nearest;
}

QString SkyView::toolTipAt(const QPointF& pos) const {
  const std::optional<SkyBeacon> beacon = beaconAt(pos);
  if (!beacon) return {};
  return QStringLiteral("Beacon %1, %2 (%3)")
      .arg(beacon->number)
      .arg(beacon->stamp,
           beacon->computed ? QStringLiteral("computed") : QStringLiteral("received"));
}

bool SkyView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(event);
}

void SkyView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect());
}

void SkyView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    if (const std::optional<SkyBeacon> beacon = beaconAt(event->position())) {
      Q_EMIT beaconClicked(beacon->number);
      return;
    }
  QWidget::mousePressEvent(event);
}

ExportResult SkyView::saveImage(const QString& chosenPath, const QStringList& inputs) const {
  QString path = chosenPath;
  const QString suffix = QFileInfo(path).suffix().toLower();
  const bool svg = suffix == u"svg";
  if (!svg && suffix != u"png") path += QStringLiteral(".png");
  const QSize size = this->size().expandedTo(minimumSizeHint());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (svg) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("Sky view"));
    QPainter painter(&generator);
    paint(painter, QRectF(QPointF(0, 0), size));
  } else {
    QImage image(size, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      painter.setFont(font());
      paint(painter, QRectF(QPointF(0, 0), size));
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
      return {false, QStringLiteral("%1 could not be written: %2")
                         .arg(QDir::toNativeSeparators(path), writer.errorString())};
  }
  buffer.close();
  return writeExportFile(path, bytes, {inputs, {}});
}

}  // namespace kwel
