// SPDX-License-Identifier: GPL-3.0-or-later
// The history chart: up to six parameters over every record of the load, as
// bars or lines, by beacon, on a time axis or against another parameter,
// with a legend, a second value axis for a second unit, a cursor on the
// beacon shown, zoom, pan, a hover read-out, statistics of the points in
// view, and a context menu to switch the axis, normalise, save an image and
// copy the values. Needs no main window: draw() takes a load and a request.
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
#include "limits/limit_set.h"
#include "model/chart_limits.h"
#include "model/chart_request.h"
#include "model/chart_values.h"
#include "model/export_file.h"
#include "viewer/status_line.h"

class QAction;
class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxis;
class QCPAxisTickerText;
class QCPBarsGroup;
class QCPItemStraightLine;
class QCPItemText;
class QCPRange;
class QLabel;
class QMenu;

namespace kwel {

class DenseLines;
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

  // Replaces everything the chart shows with what the request asks of the
  // load. The store is read again when the menu puts another parameter on
  // x: it has to outlive the chart or its next draw().
  void draw(const RecordStore& store, const ChartRequest& request);
  // The same with the series already read from the store for this request
  // (two charts of one request read it once).
  void draw(const RecordStore& store, const ChartRequest& request, ChartDrawing drawing,
            ChartView view = ChartView::Whole);
  // What is drawn: the rows as last drawn, the axis and normalising as the
  // menu left them.
  const ChartRequest& request() const { return request_; }

  Style style() const { return request_.style; }
  int seriesCount() const { return static_cast<int>(series_.size()); }
  const ChartSeries& seriesAt(int index) const {
    return series_.at(static_cast<std::size_t>(index));
  }
  // The parameter on x; nothing on the beacon and time axes.
  const ChartSeries* againstSeries() const { return against_ ? &*against_ : nullptr; }
  // Of the first series.
  int pointCount() const { return base().pointCount(); }
  double valueAt(int point) const { return base().values.at(static_cast<std::size_t>(point - 1)); }
  QString labelAt(int point) const { return base().labels.at(point - 1); }
  QString stampAt(int point) const { return base().stamps.at(point - 1); }
  // Whether a series is drawn against the right value axis.
  bool onRightAxis(int index) const;
  // The colour a series is drawn in, as the legend shows it.
  QColor seriesColour(int index) const;
  // Back to the whole series (also on a double click).
  void resetView();
  // These keys in view (kept within the series), the value axes fitted and
  // the statistics of the points in view, as after a zoom; tells no one.
  void showKeyRange(const QCPRange& range);

  // The limits drawn as dashed lines on each series' value axis, its
  // points beyond a red limit drawn red; the view stays where it is.
  void setLimits(const LimitSet& limits);
  const LimitSet& limits() const { return limits_; }
  // The dashed lines of the limits of the series, in series order.
  std::vector<QCPItemStraightLine*> limitLineItems() const;
  // The red points or bars of a series; nullptr when none is beyond red.
  QCPAbstractPlottable* redPlottable(int index) const;

  // "By beacon" (evenly spaced, the default) or "By reception time", as the
  // context menu chooses.
  void setTimeAxis(TimeAxis axis);
  TimeAxis timeAxis() const { return request_.axis; }
  // A scatter of points against a parameter row (of the load last drawn).
  void setAgainst(int row);
  // Each series scaled to its range in view; offered with more than two
  // units.
  void setNormalise(bool normalise);
  bool normaliseOffered() const { return axes_.normaliseOffered; }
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
  QMenu* againstMenu() const { return againstMenu_; }
  // The menu's command that puts this row on x.
  QAction* againstAction(int row) const;
  QAction* normaliseAction() const { return normalise_; }
  QAction* saveImageAction() const { return saveImage_; }
  QAction* copyValuesAction() const { return copyValues_; }

  void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }
  // The path the save dialog starts from ("" for the current folder).
  // The files of the load: an image never goes over one of them.
  void setLoadInputs(std::function<QStringList()> inputs) { loadInputs_ = std::move(inputs); }
  void setImagePathSuggestion(std::function<QString()> suggestion) {
    imagePathSuggestion_ = std::move(suggestion);
  }
  // The name of the load in the image's title: its first capture's file
  // name or the live source.
  void setLoadName(std::function<QString()> name) { loadName_ = std::move(name); }
  // The image's title: the parameters, the load and its reception times.
  QString title() const;
  // Writes the chart as PNG, SVG or PDF (by the name's extension; none
  // adds ".png") with its title and legend, at least at the chart's size
  // (or at `size`), replacing an old file only when the new one is whole.
  // Returns the outcome and its status text.
  ExportResult saveImage(const QString& path, QSize size = {});
  // The values in view as tab-separated text (beacon, stamp, value).
  QString valuesText() const;

 Q_SIGNALS:
  void beaconClicked(int beacon);
  // The menu changed the x axis or normalising.
  void requestChanged(const ChartRequest& request);
  // A file that could not be written is an error.
  void statusChanged(const QString& text, StatusKind kind = StatusKind::Notice);
  // The user zoomed or panned (wheel, drag, double click): the keys now in
  // view.
  void viewChanged(const QCPRange& keys);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  const ChartSeries& base() const { return series_.front(); }
  // The keys and beacons every series shares.
  const PlacedSeries& shared() const { return placed_.front(); }
  bool scatter() const { return against_.has_value(); }
  void takeSeries(std::vector<ChartSeries> series, std::optional<ChartSeries> against);
  void rebuildPlottable();
  void makeSeriesPlottable(bool thinBars);
  void setDrawnData(std::size_t index);
  void setPoints(std::size_t index, QCPAbstractPlottable* plottable,
                 const std::vector<double>& keys, const std::vector<double>& values) const;
  void findBeyondRed();
  void makeRedPlottable(std::size_t index);
  void makeLimitLines();
  void placeLimitLines();
  QCPAxis* valueAxisOf(std::size_t index) const;
  // A series' value as drawn: normalised or as it is.
  double drawnValue(std::size_t index, double value) const;
  void fillAgainstMenu();
  void menuChanged();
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
  // The values of a series' points in view, in axis order.
  std::vector<double> valuesInView(std::size_t index = 0) const;
  void askAndSaveImage();
  void copyValues();

  QCustomPlot* plot_ = nullptr;
  QLabel* statistics_ = nullptr;
  std::vector<QCPAbstractPlottable*> plottables_;
  LimitSet limits_;
  // Per series: its beacons beyond red, and its points at them as placed.
  std::vector<std::vector<bool>> beyondRed_;
  std::vector<RedPoints> red_;
  std::vector<QCPAbstractPlottable*> redPlottables_;  // nullptr where none
  struct DrawnLimit {
    QCPItemStraightLine* item = nullptr;
    std::size_t series = 0;
    double value = 0;
  };
  std::vector<DrawnLimit> limitLines_;
  QCPBarsGroup* barsGroup_ = nullptr;
  bool thinBars_ = false;
  QSharedPointer<QCPAxisTickerText> ticker_;
  QCPItemText* notice_ = nullptr;
  DenseLines* denseLines_ = nullptr;
  VerticalMarks* passMarks_ = nullptr;
  VerticalMarks* cursor_ = nullptr;
  ChartRequest request_;
  const RecordStore* store_ = nullptr;
  std::vector<ChartSeries> series_{1};  // never empty
  std::optional<ChartSeries> against_;
  SeriesTimes times_;
  // The series on the current axis, and on which value axis.
  std::vector<PlacedSeries> placed_{1};
  ValueAxes axes_;
  std::vector<ValueScale> scales_;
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
  QMenu* againstMenu_ = nullptr;
  QAction* normalise_ = nullptr;
  QAction* saveImage_ = nullptr;
  QAction* copyValues_ = nullptr;
  SaveDialog saveDialog_;
  std::function<QString()> imagePathSuggestion_;
  std::function<QStringList()> loadInputs_;
  std::function<QString()> loadName_;
};

// The kinds of image the chart writes, told by a name's extension (any
// case); nothing for another.
enum class ImageKind { Png, Svg, Pdf };
std::optional<ImageKind> imageKindOf(const QString& path);

}  // namespace kwel
