// SPDX-License-Identifier: GPL-3.0-or-later
// The history chart: one parameter over every record of the load, as bars or
// a line, by beacon or on a time axis, with a cursor on the beacon shown,
// zoom, pan, a hover read-out, statistics of the points in view, and a
// context menu to switch the axis, save an image and copy the values.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "decode/parameter_table.h"
#include "decode/record_store.h"
#include "model/chart_values.h"
#include "model/export_file.h"
#include "viewer/status_line.h"

class QAction;
class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxisTickerText;
class QCPItemText;
class QCPRange;
class QLabel;
class QMenu;

namespace kwel {

class VerticalMarks;

class HistoryChart : public QWidget {
  Q_OBJECT

 public:
  using Style = ChartStyle;
  using TimeAxis = ChartAxis;

  // Asks where to save the chart's image, starting from a suggested path:
  // the chosen path, or nothing when the dialog was cancelled.
  using SaveDialog =
      std::function<std::optional<QString>(QWidget* parent, const QString& suggested)>;

  explicit HistoryChart(QWidget* parent = nullptr);

  // Replaces everything the chart shows.
  void setSeries(Style style, ChartSeries series);

  Style style() const { return style_; }
  int pointCount() const { return series_.pointCount(); }
  double valueAt(int point) const { return series_.values.at(static_cast<std::size_t>(point - 1)); }
  QString labelAt(int point) const { return series_.labels.at(point - 1); }
  QString stampAt(int point) const { return series_.stamps.at(point - 1); }
  // Back to the whole series (also on a double click).
  void resetView();

  // "By beacon" (evenly spaced, the default) or "By reception time", as the
  // context menu chooses.
  void setTimeAxis(TimeAxis axis);
  TimeAxis timeAxis() const { return timeAxis_; }
  // The key of a beacon on the current axis: its number, or its reception
  // time in ms; NaN for a beacon the time axis leaves out.
  double keyOf(int beacon) const;
  // Beacons the time axis leaves out for want of a stamp.
  int unstampedCount() const { return times_.unstamped; }
  // The beacons that begin a pass, in load order.
  const std::vector<int>& passStartBeacons() const { return times_.passStartBeacons; }

  // The thin line on the beacon on display; 0 for none. A beacon outside the
  // view brings the view to it.
  void setCursorBeacon(int beacon);
  int cursorBeacon() const { return cursorBeacon_; }
  // Whether the cursor line is drawn, and where (plot() pixels).
  bool cursorShown() const;
  double cursorPixel() const;
  // The beacon a click at this plot() position shows; 0 away from the points.
  int beaconAt(const QPoint& plotPos) const;

  // Where a widget lies over the chart (its coordinates): no axis label is
  // put under it.
  void setLabelKeepOut(const QRect& chartRect) { labelKeepOut_ = chartRect; }

  // Points from one category label to the next (by beacon), chosen so that
  // no two labels overlap at the current zoom and size.
  int labelStep() const { return labelStep_; }
  // The hover text for a position in plot() coordinates; empty away from
  // the points.
  QString readoutAt(const QPoint& plotPos) const;
  // The statistics line of the points in view.
  QString statisticsText() const;
  QLabel* statisticsLabel() const { return statistics_; }
  // The beacons in view, in axis order.
  std::vector<int> beaconsInView() const;

  QCustomPlot* plot() const { return plot_; }
  // What the chart says above the points about values it cannot draw or
  // beacons it leaves out; empty when it draws them all.
  QString notice() const;

  // The context menu and its commands.
  QMenu* contextMenu() const { return menu_; }
  QAction* byBeaconAction() const { return byBeacon_; }
  QAction* byTimeAction() const { return byTime_; }
  QAction* saveImageAction() const { return saveImage_; }
  QAction* copyValuesAction() const { return copyValues_; }

  void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }
  // The path the save dialog starts from ("" for the current folder).
  // The files of the load: an image never goes over one of them.
  void setLoadInputs(std::function<QStringList()> inputs) { loadInputs_ = std::move(inputs); }
  void setImagePathSuggestion(std::function<QString()> suggestion) {
    imagePathSuggestion_ = std::move(suggestion);
  }
  // Writes the chart as PNG, SVG or PDF (by the name's extension; none
  // adds ".png"), at least at the chart's size, replacing an old file only
  // when the new one is whole. Returns the outcome and its status text.
  ExportResult saveImage(const QString& path);
  // The values in view as tab-separated text (beacon, stamp, value).
  QString valuesText() const;

 Q_SIGNALS:
  void beaconClicked(int beacon);
  // A file that could not be written is an error.
  void statusChanged(const QString& text, StatusKind kind = StatusKind::Notice);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuildPlottable();
  void makeSeriesPlottable(bool thinBars);
  void keyRangeChanged(const QCPRange& range);
  QCPRange fullKeyRange() const;
  void applyFont();
  void fitValueAxis();
  void updateBarOutline();
  void updateStatistics();
  bool updateCategoryTicks();
  QMap<double, QString> beaconTicks(double pixelsPerKey, const QCPRange& range);
  QMap<double, QString> timeTicks(double pixelsPerKey, const QCPRange& range);
  bool fitsBetweenTicks(const QStringList& labels, double pixelsApart) const;
  void dropLabelsUnderKeepOut(QMap<double, QString>& ticks) const;
  double pixelsPerPoint() const;
  // Indices into placed_.keys of the points in view: [first, last).
  std::pair<std::size_t, std::size_t> visibleRange() const;
  // The values of the points in view, in axis order.
  std::vector<double> valuesInView() const;
  void askAndSaveImage();
  void copyValues();

  QCustomPlot* plot_ = nullptr;
  QLabel* statistics_ = nullptr;
  QCPAbstractPlottable* plottable_ = nullptr;
  QSharedPointer<QCPAxisTickerText> ticker_;
  QCPItemText* notice_ = nullptr;
  VerticalMarks* passMarks_ = nullptr;
  VerticalMarks* cursor_ = nullptr;
  Style style_ = Style::Bars;
  TimeAxis timeAxis_ = TimeAxis::ByBeacon;
  ChartSeries series_;
  SeriesTimes times_;
  // The series on the current axis.
  PlacedSeries placed_;
  int cursorBeacon_ = 0;
  QRect labelKeepOut_;
  double widestLabel_ = 0;  // pixels, in the axis' tick label font
  int labelStep_ = 1;
  QRect tickedAxisRect_;
  double tickedLower_ = 0;
  double tickedUpper_ = 0;
  bool adjustingRange_ = false;
  QPoint pressPos_;
  bool pressed_ = false;

  QMenu* menu_ = nullptr;
  QAction* byBeacon_ = nullptr;
  QAction* byTime_ = nullptr;
  QAction* saveImage_ = nullptr;
  QAction* copyValues_ = nullptr;
  SaveDialog saveDialog_;
  std::function<QString()> imagePathSuggestion_;
  std::function<QStringList()> loadInputs_;
};

// Fills the chart with the parameter over records 1..recordCount.
void drawHistoryChart(HistoryChart& chart, const RecordStore& store, int parameter, bool bars);

}  // namespace kwel
