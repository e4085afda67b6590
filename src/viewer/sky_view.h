// SPDX-License-Identifier: GPL-3.0-or-later
// The sky of one pass as a polar plot: north up, east right, the horizon and
// rings at 30 and 60 degrees, the track with AOS and LOS, the beacons at
// their look angles (received and computed told apart) and, during a live
// pass, where the satellite is now. Drawn with QPainter, so the window, the
// PNG and the SVG are the same picture.
#pragma once

#include <optional>

#include <QWidget>

#include "model/export_file.h"
#include "model/sky_pass.h"

namespace kwel {

class SkyView : public QWidget {
  Q_OBJECT

 public:
  // A beacon's dot answers the pointer this far from its centre.
  static constexpr double kHitRadius = 6;

  explicit SkyView(QWidget* parent = nullptr);

  void setPass(SkyPass pass);
  const SkyPass& pass() const { return pass_; }
  // Moves the satellite's mark; none takes it away.
  void setNow(std::optional<SkyPoint> now);

  // Draws the picture into area of any paint device.
  void paint(QPainter& painter, const QRectF& area) const;
  // Where a point of the sky lies in area.
  static QPointF placeOf(const SkyPoint& point, const QRectF& area);
  // The beacon whose dot is nearest pos (within kHitRadius) in the widget.
  std::optional<SkyBeacon> beaconAt(const QPointF& pos) const;
  // "Beacon 12, 2026-10-16 12:03:04.000 UTC (computed)"; empty off the dots.
  QString toolTipAt(const QPointF& pos) const;

  // The picture as a PNG or (by the path's extension) an SVG of the view's
  // size, written through the safe writer; inputs are never written over.
  ExportResult saveImage(const QString& path, const QStringList& inputs) const;

  QSize sizeHint() const override { return {420, 420}; }
  QSize minimumSizeHint() const override { return {200, 200}; }

 Q_SIGNALS:
  // A click on a beacon's dot: the beacon's slot in the store.
  void beaconClicked(int number);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  SkyPass pass_;
};

}  // namespace kwel
