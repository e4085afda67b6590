// The history chart: one parameter over every record of the load, as bars or
// a line, with thinned category labels, zoom, pan and a hover read-out.
#pragma once

#include <vector>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "decode/record_store.h"

class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxisTickerText;
class QCPItemText;
class QCPRange;

namespace kwel {

class HistoryChart : public QWidget {
  Q_OBJECT

 public:
  enum class Style { Bars, Line };

  explicit HistoryChart(QWidget* parent = nullptr);

  // Replaces everything the chart shows: point i (from 1) has values[i-1],
  // category label labels[i-1] and, for the read-out, stamps[i-1].
  void setSeries(Style style, std::vector<double> values, QStringList labels, QStringList stamps);

  Style style() const { return style_; }
  int pointCount() const { return static_cast<int>(values_.size()); }
  double valueAt(int point) const { return values_.at(static_cast<std::size_t>(point - 1)); }
  QString labelAt(int point) const { return labels_.at(point - 1); }
  QString stampAt(int point) const { return stamps_.at(point - 1); }
  // Back to the whole series (also on a double click).
  void resetView();

  // Points from one category label to the next, chosen so that no two
  // labels overlap at the current zoom and size.
  int labelStep() const { return labelStep_; }
  // The hover text for a position in plot() coordinates; empty away from
  // the points.
  QString readoutAt(const QPoint& plotPos) const;

  QCustomPlot* plot() const { return plot_; }
  // What the chart says above the points about values it cannot draw;
  // empty when it draws them all.
  QString notice() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void keyRangeChanged(const QCPRange& range);
  void applyFont();
  void fitValueAxis();
  void updateBarOutline();
  bool updateCategoryTicks();
  double pixelsPerPoint() const;

  QCustomPlot* plot_ = nullptr;
  QCPAbstractPlottable* series_ = nullptr;
  QSharedPointer<QCPAxisTickerText> ticker_;
  QCPItemText* notice_ = nullptr;
  Style style_ = Style::Bars;
  std::vector<double> values_;
  QStringList labels_;
  QStringList stamps_;
  double widestLabel_ = 0;  // pixels, in the axis' tick label font
  int labelStep_ = 1;
  int tickedAxisWidth_ = -1;
  double tickedLower_ = 0;
  double tickedUpper_ = 0;
  bool adjustingRange_ = false;
};

// The category label of a record: the 5 characters that begin 13 before the
// first "UTC" of its stamp; the record number when the stamp is empty or
// "UTC" begins too early for that.
QString chartLabel(const std::string& utcStamp, int recordNumber);

// Fills the chart with the parameter over records 1..recordCount.
void drawHistoryChart(HistoryChart& chart, const RecordStore& store, int parameter, bool bars);

}  // namespace kwel
