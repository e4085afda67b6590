// SPDX-License-Identifier: GPL-3.0-or-later
// The history chart on QCustomPlot: bars or lines over the records, by
// beacon, by reception time or against a parameter, labels thinned to the
// space they have, horizontal zoom and pan, the cursor, pass marks, the
// legend and value axes of several series, hover read-out and the
// statistics line.
#include "viewer/history_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include <QActionGroup>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolTip>
#include <QVBoxLayout>

#include "decode/vector_state.h"
#include "model/chart_time_axis.h"
#include "model/chart_values.h"
#include "model/display_formats.h"
#include "model/latin1_text.h"
#include "model/parameter_panel.h"
#include "viewer/custom_plot.h"
#include "viewer/dense_lines.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

const QColor kSeriesBlue(0x4F, 0x7F, 0xB0);
const QColor kSeriesOutline(0x3A, 0x62, 0x8C);
const QColor kGridGrey(0xE4, 0xE4, 0xE4);
const QColor kAxisGrey(0x9A, 0x9A, 0x9A);
const QColor kTextGrey(0x40, 0x40, 0x40);
const QColor kPassGrey(0xA8, 0xA8, 0xA8);
const QColor kCursorRed(0xC0, 0x30, 0x30);
// Limit lines and points beyond red: a yellow dark enough to read on white.
const QColor kLimitYellowLine(0xC8, 0xA0, 0x00);
const QColor kLimitRedLine(0xD0, 0x00, 0x00);

// One colour per series. The first is the chart's own blue; the others are
// from the Okabe-Ito set, which readers with the common colour-vision
// deficiencies still tell apart (its yellow and sky blue left out: too pale
// on white, too near the first).
const std::array<QColor, kMostChartSeries> kPalette{kSeriesBlue,
                                                    QColor(0xD5, 0x5E, 0x00),
                                                    QColor(0x00, 0x9E, 0x73),
                                                    QColor(0xE6, 0x9F, 0x00),
                                                    QColor(0xCC, 0x79, 0xA7),
                                                    QColor(0x20, 0x20, 0x20)};

QColor paletteColour(std::size_t index) {
  return kPalette[index % kPalette.size()];
}
// Lines and outlines: the first series keeps its darker blue.
QColor outlineColour(std::size_t index) {
  return index == 0 ? kSeriesOutline : paletteColour(index).darker(125);
}

// Never zoom in further than this many points, nor than this many
// milliseconds of reception time.
constexpr double kMinVisiblePoints = 5;
constexpr double kMinVisibleMs = 5000;
// A click that moves less than this is no drag; a point this close to a
// click on the time axis (or in a scatter) is the one clicked.
constexpr int kClickSlopPixels = 4;
constexpr double kNearPointPixels = 6;
// Of the space of one point.
constexpr double kBarWidth = 0.8;
// Bars at least this wide get an outline.
constexpr double kOutlinedBarPixels = 4;
// Points of a line get dots once they are this far apart.
constexpr double kDotSpacingPixels = 8;
// A point beyond red: a disc 5 pixels across.
QPixmap redDot() {
  constexpr int kSize = 5;
  QPixmap dot(kSize, kSize);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kLimitRedLine);
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  return dot;
}
// The layer above the points: pass marks, limit lines, red dots.
const QString kMarksLayer = QStringLiteral("marks");
// QCustomPlot lays out the axes before it knows how wide the plot area will
// be; the chart gets a say after each layout and may ask for another.
class ChartPlot : public QCustomPlot {
 public:
  using QCustomPlot::QCustomPlot;
  std::function<bool()> afterLayoutHook;
  // Told when the wheel, a drag or a double click moved the keys in view,
  // and only then: a range set by the program is no user's zoom.
  std::function<void()> userMovedHook;

 protected:
  void updateLayout() override {
    QCustomPlot::updateLayout();
    if (afterLayoutHook && afterLayoutHook()) QCustomPlot::updateLayout();
  }
  void wheelEvent(QWheelEvent* event) override {
    watchKeys([&] { QCustomPlot::wheelEvent(event); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    watchKeys([&] { QCustomPlot::mouseMoveEvent(event); });
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    watchKeys([&] { QCustomPlot::mouseDoubleClickEvent(event); });
  }

 private:
  void watchKeys(const std::function<void()>& handle) {
    const QCPRange before = xAxis->range();
    handle();
    if (userMovedHook && xAxis->range() != before) userMovedHook();
  }
};

// Value-axis labels in the locale, with as many decimals as the step needs
// (no "2.5e+03", no "-0").
class LocaleValueTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override {
    step_ = QCPAxisTicker::getTickStep(range);
    return step_;
  }
  QString getTickLabel(double tick, const QLocale& locale, QChar, int) override {
    if (std::abs(tick) < step_ * 1e-9) tick = 0;
    return locale.toString(tick, 'f', decimalsFor(step_));
  }

 private:
  static int decimalsFor(double step) {
    int decimals = 0;
    double scaled = step;
    while (decimals < 12 && std::abs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, scaled)) {
      scaled *= 10;
      ++decimals;
    }
    return decimals;
  }
  double step_ = 1;
};

// 1, 2, 5, 10, 20, 50, ...: the smallest such step of at least `points`.
int niceStep(double points) {
  if (!(points > 1)) return 1;
  for (double magnitude = 1;; magnitude *= 10) {
    for (double mantissa : {1.0, 2.0, 5.0}) {
      if (mantissa * magnitude >= points) return static_cast<int>(mantissa * magnitude);
    }
    if (magnitude > 1e8) return std::numeric_limits<int>::max();
  }
}

// Measuring thousands of labels one by one costs milliseconds of text
// shaping; labels are short Latin-1 texts (times, record numbers), so their
// characters' advances are added up instead.
double widestText(const QStringList& texts, const QFont& font) {
  const QFontMetricsF metrics(font);
  std::array<double, 256> advance;
  advance.fill(-1);
  double widest = 0;
  for (const QString& text : texts) {
    double width = 0;
    for (const QChar ch : text) {
      const char16_t code = ch.unicode();
      if (code == u'\n') {
        // A label of two lines is as wide as its wider line.
        widest = std::max(widest, width);
        width = 0;
        continue;
      }
      if (code > 0xFF) {
        width = metrics.horizontalAdvance(text);
        break;
      }
      if (advance[code] < 0) advance[code] = metrics.horizontalAdvance(ch);
      width += advance[code];
    }
    widest = std::max(widest, width);
  }
  return widest;
}

void styleAxis(QCPAxis* axis) {
  axis->setBasePen(QPen(kAxisGrey));
  axis->setTickPen(QPen(kAxisGrey));
  axis->setSubTicks(false);
  axis->setTickLabelColor(kTextGrey);
  axis->grid()->setPen(QPen(kGridGrey));
  axis->grid()->setZeroLinePen(QPen(kAxisGrey));
}

// The value axis of a date row (minutes since 1970): dates and times at
// steps of the time ladder, labelled as the time axis is.
class MinuteDateTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override {
    const double minutes = range.size() / std::max(1, tickCount());
    stepMs_ = niceTimeStepMs(minutes * 60000);
    return static_cast<double>(stepMs_) / 60000;
  }
  QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar,
                                     int) override {
    std::vector<TimeTick> times;
    for (const double minutes : ticks)
      times.push_back({static_cast<std::int64_t>(std::llround(minutes * 60000)), {}});
    const QStringList labels = timeTickLabels(times, precisionForStep(stepMs_), true, locale);
    return QVector<QString>(labels.begin(), labels.end());
  }

 private:
  std::int64_t stepMs_ = 60000;
};

}  // namespace

// Thin vertical lines across the plot at keys of the x axis: the pass marks,
// and the cursor on a buffered layer of its own, so that moving it repaints
// that layer alone.
class VerticalMarks : public QCPLayerable {
 public:
  VerticalMarks(QCustomPlot* plot, const QString& layer, const QPen& pen)
      : QCPLayerable(plot, layer), pen_(pen) {}
  std::vector<double> keys;  // ascending

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    applyAntialiasingHint(painter, false, QCP::aeOther);
  }
  QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
  void draw(QCPPainter* painter) override {
    const QCPAxis* axis = mParentPlot->xAxis;
    const QRect rect = mParentPlot->axisRect()->rect();
    const QCPRange range = axis->range();
    painter->setPen(pen_);
    auto it = std::lower_bound(keys.begin(), keys.end(), range.lower);
    const auto end = std::upper_bound(it, keys.end(), range.upper);
    // Thousands of passes in a narrow view: one line per pixel column.
    int drawnX = std::numeric_limits<int>::min();
    for (; it != end; ++it) {
      const int x = static_cast<int>(std::lround(axis->coordToPixel(*it)));
      if (x == drawnX) continue;
      drawnX = x;
      painter->drawLine(QLine(x, rect.top(), x, rect.bottom()));
    }
  }

 private:
  QPen pen_;
};

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  statistics_ = new QLabel(this);
  statistics_->setObjectName(QStringLiteral("ChartStatistics"));
  statistics_->setIndent(4);
  // Its line is kept when empty, so that the plot does not jump. Its text
  // may be wider than the chart (all of it is in its tool tip): the chart
  // does not grow for it.
  statistics_->setMinimumHeight(statistics_->fontMetrics().height());
  statistics_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(statistics_);
  auto* plot = new ChartPlot(this);
  plot->afterLayoutHook = [this] {
    if (plot_->axisRect()->rect() == tickedAxisRect_) return false;
    updateBarOutline();
    return updateCategoryTicks();
  };
  plot->userMovedHook = [this] { Q_EMIT viewChanged(plot_->xAxis->range()); };
  plot_ = plot;
  layout->addWidget(plot_, 1);

  plot_->setLocale(locale());
  plot_->setBackground(QBrush(layout::kWindowGrey));
  plot_->axisRect()->setBackground(QBrush(Qt::white));
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot_->axisRect()->setRangeDrag(Qt::Horizontal);
  plot_->axisRect()->setRangeZoom(Qt::Horizontal);
  plot_->setPlottingHint(QCP::phFastPolylines, true);

  styleAxis(plot_->xAxis);
  styleAxis(plot_->yAxis);
  styleAxis(plot_->yAxis2);
  plot_->yAxis2->grid()->setVisible(false);
  plot_->xAxis->grid()->setVisible(false);
  ticker_.reset(new QCPAxisTickerText);
  plot_->xAxis->setTicker(ticker_);
  plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new LocaleValueTicker));
  plot_->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new LocaleValueTicker));
  barsGroup_ = new QCPBarsGroup(plot_);
  barsGroup_->setSpacingType(QCPBarsGroup::stAbsolute);
  barsGroup_->setSpacing(0);
  // In the top right corner, over the points; names with units.
  plot_->legend->setBrush(QColor(255, 255, 255, 215));
  plot_->legend->setBorderPen(QPen(kAxisGrey));
  plot_->legend->setTextColor(kTextGrey);
  plot_->legend->setVisible(false);
  notice_ = new QCPItemText(plot_);
  notice_->position->setType(QCPItemPosition::ptAxisRectRatio);
  notice_->position->setCoords(0.5, 0.05);
  notice_->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
  notice_->setColor(kTextGrey);
  notice_->setVisible(false);
  denseLines_ = new DenseLines(plot_, QStringLiteral("main"));

  // Pass marks above the points; the cursor on the buffered top layer.
  plot_->addLayer(kMarksLayer, plot_->layer(QStringLiteral("main")), QCustomPlot::limAbove);
  passMarks_ = new VerticalMarks(plot_, kMarksLayer, QPen(kPassGrey, 1, Qt::DashLine));
  cursor_ = new VerticalMarks(plot_, QStringLiteral("overlay"), QPen(kCursorRed, 1));
  applyFont();

  const QString tip = QStringLiteral("graphical value");
  setToolTip(tip);
  plot_->setToolTip(tip);
  plot_->installEventFilter(this);
  plot_->setMouseTracking(true);

  menu_ = new QMenu(this);
  auto* axes = new QActionGroup(menu_);
  byBeacon_ = menu_->addAction(QStringLiteral("By beacon"));
  byTime_ = menu_->addAction(QStringLiteral("By reception time"));
  for (QAction* action : {byBeacon_, byTime_}) {
    action->setCheckable(true);
    axes->addAction(action);
  }
  byBeacon_->setChecked(true);
  againstMenu_ = menu_->addMenu(QStringLiteral("Against"));
  fillAgainstMenu();
  for (QAction* action : againstMenu_->actions()) axes->addAction(action);
  normalise_ = menu_->addAction(QStringLiteral("Normalise"));
  normalise_->setCheckable(true);
  normalise_->setEnabled(false);
  menu_->addSeparator();
  saveImage_ = menu_->addAction(QStringLiteral("Save Chart Image..."));
  copyValues_ = menu_->addAction(QStringLiteral("Copy Values"));
  connect(byBeacon_, &QAction::triggered, this, [this] {
    setTimeAxis(TimeAxis::ByBeacon);
    menuChanged();
  });
  connect(byTime_, &QAction::triggered, this, [this] {
    setTimeAxis(TimeAxis::ByReceptionTime);
    menuChanged();
  });
  connect(normalise_, &QAction::triggered, this, [this](bool on) {
    setNormalise(on);
    menuChanged();
  });
  connect(saveImage_, &QAction::triggered, this, &HistoryChart::askAndSaveImage);
  connect(copyValues_, &QAction::triggered, this, &HistoryChart::copyValues);
  plot_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(plot_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { menu_->popup(plot_->mapToGlobal(pos)); });

  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &HistoryChart::keyRangeChanged);
  connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { resetView(); });
  connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    pressPos_ = event->pos();
  });
  connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    // A drag pans; a click shows the beacon under it.
    if ((event->pos() - pressPos_).manhattanLength() >= kClickSlopPixels) return;
    if (const int beacon = beaconAt(event->pos())) Q_EMIT beaconClicked(beacon);
  });
  connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
    const QString text = event->buttons() == Qt::NoButton ? readoutAt(event->pos()) : QString();
    if (!text.isEmpty())
      QToolTip::showText(event->globalPosition().toPoint(), text, plot_);
    else if (QToolTip::isVisible() && QToolTip::text() != plot_->toolTip())
      QToolTip::hideText();
  });

  resetView();
}

void HistoryChart::fillAgainstMenu() {
  // The station's values first: what a panel's output is most often set
  // against.
  const auto add = [this](int row) {
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row)];
    QAction* action = againstMenu_->addAction(latin1(def.name));
    action->setCheckable(true);
    action->setData(row);
    connect(action, &QAction::triggered, this, [this, row] {
      setAgainst(row);
      menuChanged();
    });
  };
  for (const int row : {100, 101, 102}) add(row);
  againstMenu_->addSeparator();
  for (int row = 0; row < 100; ++row)
    if (ChartRequest::chartableRow(row)) add(row);
}

QAction* HistoryChart::againstAction(int row) const {
  for (QAction* action : againstMenu_->actions())
    if (!action->isSeparator() && action->data().toInt() == row) return action;
  return nullptr;
}

void HistoryChart::menuChanged() {
  Q_EMIT requestChanged(request_);
}

void HistoryChart::draw(const RecordStore& store, const ChartRequest& request) {
  // The series are computed from the store: after the window's events, which
  // may leave the vector registers' upper halves dirty.
  clearVectorUpperState();
  draw(store, request, chartDrawing(store, request));
}

void HistoryChart::draw(const RecordStore& store, const ChartRequest& request, ChartDrawing drawing,
                        ChartView view) {
  const QCPRange shown = plot_->xAxis->range();
  const QCPRange whole = fullKeyRange();
  const double slack = 1e-9 * std::max(1.0, std::abs(whole.size()));
  const bool zoomed =
      view == ChartView::Kept && !series_.empty() &&
      (std::abs(shown.lower - whole.lower) > slack || std::abs(shown.upper - whole.upper) > slack);
  store_ = &store;
  request_ = request;
  if (request_.axis == TimeAxis::AgainstParameter && !request_.against())
    request_.axis = TimeAxis::ByBeacon;
  if (drawing.series.empty()) drawing.series.emplace_back();
  takeSeries(std::move(drawing.series), std::move(drawing.against));
  if (zoomed) showKeyRange(shown);
}

void HistoryChart::takeSeries(std::vector<ChartSeries> series, std::optional<ChartSeries> against) {
  series_ = std::move(series);
  against_ = std::move(against);
  for (ChartSeries& s : series_) completeSeries(s);
  if (against_) completeSeries(*against_);
  times_ = seriesTimes(base());
  axes_ = valueAxes(series_);
  if (!axes_.normaliseOffered) request_.normalise = false;
  normalise_->setEnabled(axes_.normaliseOffered);
  normalise_->setChecked(request_.normalise);
  againstMenu_->setEnabled(store_ != nullptr);
  QAction* checked = request_.against()                           ? againstAction(request_.xRow)
                     : request_.axis == TimeAxis::ByReceptionTime ? byTime_
                                                                  : byBeacon_;
  if (checked) checked->setChecked(true);
  widestLabel_ = widestText(base().labels, plot_->xAxis->tickLabelFont());
  findBeyondRed();
  rebuildPlottable();
}

void HistoryChart::setTimeAxis(TimeAxis axis) {
  if (axis == TimeAxis::AgainstParameter) return;  // needs a row: setAgainst
  (axis == TimeAxis::ByBeacon ? byBeacon_ : byTime_)->setChecked(true);
  if (axis == request_.axis) return;
  request_.axis = axis;
  against_.reset();
  rebuildPlottable();
}

void HistoryChart::setAgainst(int row) {
  if (!store_ || !ChartRequest::chartableRow(row)) return;
  if (QAction* action = againstAction(row)) action->setChecked(true);
  if (request_.against() && request_.xRow == row) return;
  ChartRequest request = request_;
  request.axis = TimeAxis::AgainstParameter;
  request.xRow = row;
  // The series are read again with the values on x: a load begun since the
  // last draw has replaced the records they were read from.
  draw(*store_, request);
}

void HistoryChart::setNormalise(bool normalise) {
  normalise = normalise && axes_.normaliseOffered;
  normalise_->setChecked(normalise);
  if (normalise == request_.normalise) return;
  request_.normalise = normalise;
  rebuildPlottable();
}

bool HistoryChart::onRightAxis(int index) const {
  return valueAxisOf(static_cast<std::size_t>(index)) == plot_->yAxis2;
}

QColor HistoryChart::seriesColour(int index) const {
  return paletteColour(static_cast<std::size_t>(index));
}

QCPAxis* HistoryChart::valueAxisOf(std::size_t index) const {
  const bool right = !request_.normalise && index < axes_.onRight.size() && axes_.onRight[index];
  return right ? plot_->yAxis2 : plot_->yAxis;
}

double HistoryChart::keyOf(int beacon) const {
  return chartKey(base(), request_.axis, beacon, againstSeries());
}

// The points in key order for the current axis, and the plottables from them.
void HistoryChart::rebuildPlottable() {
  placed_.clear();
  QStringList notices;
  for (const ChartSeries& s : series_) {
    placed_.push_back(placeSeries(s, request_.axis, request_.style, locale(), againstSeries()));
    // Every series shares the beacons left out; values are each its own.
    for (const QString& notice : placed_.back().notices) {
      const QString said = series_.size() > 1 && !notice.contains(u"left out")
                               ? s.name + QStringLiteral(": ") + notice
                               : notice;
      if (!notices.contains(said)) notices << said;
    }
  }
  scales_.assign(series_.size(), ValueScale{});
  notice_->setVisible(!notices.isEmpty());
  notice_->setText(notices.join(u'\n'));

  const auto valueTicker = [](bool dates) {
    return dates ? QSharedPointer<QCPAxisTicker>(new MinuteDateTicker)
                 : QSharedPointer<QCPAxisTicker>(new LocaleValueTicker);
  };
  const bool normalised = request_.normalise;
  plot_->yAxis->setTicker(valueTicker(axes_.leftDates && !normalised));
  plot_->yAxis2->setTicker(valueTicker(axes_.rightDates));
  plot_->yAxis2->setVisible(axes_.rightUsed && !normalised);
  // Axis titles only where a reader needs them to tell what is what: one
  // series by beacon or time, as the chart always was, has none.
  QString leftTitle;
  if (normalised)
    leftTitle = QStringLiteral("normalised to the range in view");
  else if (scatter() && series_.size() == 1)
    leftTitle = base().heading;
  else if (axes_.rightUsed)
    leftTitle = axes_.leftLabel;
  plot_->yAxis->setLabel(leftTitle);
  plot_->yAxis2->setLabel(axes_.rightLabel);
  if (scatter()) {
    plot_->xAxis->setTicker(valueTicker(against_->display == DisplayClass::MinuteDate));
    plot_->xAxis->setLabel(against_->heading);
  } else {
    plot_->xAxis->setTicker(ticker_);
    plot_->xAxis->setLabel(QString());
  }
  plot_->legend->setVisible(series_.size() > 1);
  thinBars_ = false;
  makeSeriesPlottable(false);
  makeLimitLines();

  passMarks_->keys.clear();
  if (request_.axis == TimeAxis::ByBeacon) {
    // Between the last beacon of a pass and the first of the next.
    for (const int beacon : times_.passStartBeacons) passMarks_->keys.push_back(beacon - 0.5);
  }
  cursor_->keys.clear();
  const double cursorKey = keyOf(cursorBeacon_);
  if (!std::isnan(cursorKey)) cursor_->keys.push_back(cursorKey);
  tickedAxisRect_ = QRect();
  resetView();
}

// The axes take the plot's font once, when they are made; later fonts of the
// chart (the window's, set after the chart was made inside its frame) have to
// be handed on.
void HistoryChart::applyFont() {
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2}) {
    axis->setTickLabelFont(font());
    axis->setLabelFont(font());
  }
  notice_->setFont(font());
  statistics_->setMinimumHeight(QFontMetrics(font()).height());
  plot_->legend->setFont(font());
  widestLabel_ = widestText(base().labels, plot_->xAxis->tickLabelFont());
  // The label step depends on the labels' width.
  tickedAxisRect_ = QRect();
  updateCategoryTicks();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

QCPRange HistoryChart::fullKeyRange() const {
  const std::vector<double>& keys = shared().keys;
  if (keys.empty()) return QCPRange(0, 1);
  if (request_.axis == TimeAxis::ByBeacon) return QCPRange(0.5, pointCount() + 0.5);
  if (scatter()) {
    // The values on x with the margin a value axis has.
    const double ends[] = {keys.front(), keys.back()};
    const auto [lower, upper] = valueAxisRange(ends, false, against_->display);
    return QCPRange(lower, upper);
  }
  // Half a bar beyond the first and the last point.
  const double margin = shared().spacing / 2;
  return QCPRange(keys.front() - margin, keys.back() + margin);
}

void HistoryChart::resetView() {
  plot_->xAxis->setRange(fullKeyRange());
  // Also when the range was already the whole series and no signal came.
  keyRangeChanged(plot_->xAxis->range());
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryChart::showKeyRange(const QCPRange& range) {
  plot_->xAxis->setRange(range);
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryChart::keyRangeChanged(const QCPRange& range) {
  if (adjustingRange_) return;
  adjustingRange_ = true;
  // Zoom and pan stay within the series.
  const QCPRange full = fullKeyRange();
  const double shortest = request_.axis == TimeAxis::ByBeacon ? kMinVisiblePoints
                          : scatter()                         ? full.size() / 1000
                                                              : kMinVisibleMs;
  const double span = std::clamp(range.size(), std::min(shortest, full.size()), full.size());
  const double lower = std::clamp(range.lower, full.lower, full.upper - span);
  if (lower != range.lower || lower + span != range.upper)
    plot_->xAxis->setRange(lower, lower + span);
  fitValueAxis();
  updateBarOutline();
  updateCategoryTicks();
  updateStatistics();
  adjustingRange_ = false;
}

std::pair<std::size_t, std::size_t> HistoryChart::visibleRange() const {
  const QCPRange range = plot_->xAxis->range();
  return shared().indicesWithin(range.lower, range.upper);
}

std::vector<int> HistoryChart::beaconsInView() const {
  const auto [first, last] = visibleRange();
  return {shared().beacons.begin() + static_cast<std::ptrdiff_t>(first),
          shared().beacons.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::vector<double> HistoryChart::valuesInView(std::size_t index) const {
  const auto [first, last] = visibleRange();
  const std::vector<double>& values = series_[index].values;
  const std::vector<int>& beacons = shared().beacons;
  std::vector<double> inView;
  inView.reserve(last - first);
  for (std::size_t i = first; i < last; ++i)
    inView.push_back(values[static_cast<std::size_t>(beacons[i] - 1)]);
  return inView;
}

void HistoryChart::fitValueAxis() {
  const bool bars = request_.style == Style::Bars && !scatter();
  if (request_.normalise) {
    // Each series to its range in view: the data change with the view, when
    // the range in view does.
    for (std::size_t i = 0; i < series_.size(); ++i) {
      const ValueScale scale = normalisingScale(valuesInView(i));
      if (scale == scales_[i]) continue;
      scales_[i] = scale;
      setDrawnData(i);
    }
    placeLimitLines();
    const double unit[] = {0, 1};
    const auto [lower, upper] = valueAxisRange(unit, bars, DisplayClass::PlainNumber);
    plot_->yAxis->setRange(lower, upper);
    return;
  }
  for (QCPAxis* axis : {plot_->yAxis, plot_->yAxis2}) {
    std::vector<double> values;
    DisplayClass display = DisplayClass::PlainNumber;
    for (std::size_t i = 0; i < series_.size(); ++i) {
      if (valueAxisOf(i) != axis) continue;
      const std::vector<double> inView = valuesInView(i);
      values.insert(values.end(), inView.begin(), inView.end());
      display = series_[i].display;
    }
    if (values.empty() && axis == plot_->yAxis2) continue;
    const auto [lower, upper] = valueAxisRange(values, bars, display);
    axis->setRange(lower, upper);
  }
}

void HistoryChart::updateStatistics() {
  std::vector<ValueStatistics> statistics;
  for (std::size_t i = 0; i < series_.size(); ++i)
    statistics.push_back(valueStatistics(valuesInView(i)));
  const QString text = kwel::statisticsText(series_, statistics, locale());
  if (statistics_->text() != text) {
    statistics_->setText(text);
    // Several series may say more than the line holds: all of it, a series
    // a line, on hover.
    statistics_->setToolTip(series_.size() > 1 ? text.split(QStringLiteral("  |  ")).join(u'\n')
                                               : QString());
  }
}

QString HistoryChart::statisticsText() const {
  return statistics_->text();
}

double HistoryChart::pixelsPerPoint() const {
  const double width = std::max(1, plot_->axisRect()->width());
  return width / std::max(plot_->xAxis->range().size(), 1e-9) * shared().spacing;
}

double HistoryChart::drawnValue(std::size_t index, double value) const {
  return request_.normalise && index < scales_.size() ? scales_[index](value) : value;
}

void HistoryChart::setDrawnData(std::size_t index) {
  const PlacedSeries& placed = placed_[index];
  QCPAbstractPlottable* red = redPlottables_[index];
  if (red && qobject_cast<QCPBars*>(plottables_[index])) {
    // Red bars stand in the place of their own.
    std::vector<double> keys = placed.drawnKeys;
    std::vector<double> values = placed.drawnValues;
    leaveOutRed(keys, values, red_[index]);
    setPoints(index, plottables_[index], keys, values);
  } else {
    setPoints(index, plottables_[index], placed.drawnKeys, placed.drawnValues);
  }
  if (red) setPoints(index, red, red_[index].keys, red_[index].values);
}

void HistoryChart::setPoints(std::size_t index, QCPAbstractPlottable* plottable,
                             const std::vector<double>& keys,
                             const std::vector<double>& values) const {
  const QVector<double> drawnKeys(keys.begin(), keys.end());
  QVector<double> drawnValues(values.begin(), values.end());
  if (request_.normalise)
    for (double& value : drawnValues) value = drawnValue(index, value);
  if (auto* bars = qobject_cast<QCPBars*>(plottable))
    bars->setData(drawnKeys, drawnValues, true);
  else if (auto* graph = qobject_cast<QCPGraph*>(plottable))
    graph->setData(drawnKeys, drawnValues, true);
}

void HistoryChart::setLimits(const LimitSet& limits) {
  if (limits == limits_) return;
  limits_ = limits;
  findBeyondRed();
  makeSeriesPlottable(thinBars_);
  updateBarOutline();
  makeLimitLines();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<QCPItemStraightLine*> HistoryChart::limitLineItems() const {
  std::vector<QCPItemStraightLine*> items;
  for (const DrawnLimit& line : limitLines_) items.push_back(line.item);
  return items;
}

QCPAbstractPlottable* HistoryChart::redPlottable(int index) const {
  const auto at = static_cast<std::size_t>(index);
  return at < redPlottables_.size() ? redPlottables_[at] : nullptr;
}

// Judged on the load's values as the value boxes judge them; a series of
// no load has no limits.
void HistoryChart::findBeyondRed() {
  beyondRed_.clear();
  for (const ChartSeries& s : series_)
    beyondRed_.push_back(store_ && s.row >= 0 ? beaconsBeyondRed(*store_, s.row, limits_)
                                              : std::vector<bool>{});
}

void HistoryChart::makeRedPlottable(std::size_t index) {
  red_[index] = redPoints(placed_[index], series_[index], beyondRed_[index]);
  if (red_[index].empty()) return;
  QCPAbstractPlottable* own = plottables_[index];
  QCPAbstractPlottable* red = nullptr;
  if (auto* ownBars = qobject_cast<QCPBars*>(own)) {
    // Stacked on the series' own bars, whose bar at its key is left out:
    // it takes that bar's place, side by side with the other series too.
    auto* bars = new QCPBars(plot_->xAxis, ownBars->valueAxis());
    bars->setAntialiased(false);
    bars->setAntialiasedFill(false);
    bars->setBrush(kLimitRedLine);
    bars->moveAbove(ownBars);
    if (ownBars->barsGroup()) bars->setBarsGroup(ownBars->barsGroup());
    red = bars;
  } else {
    auto* ownGraph = qobject_cast<QCPGraph*>(own);
    auto* graph = new QCPGraph(plot_->xAxis, own->valueAxis());
    if (ownGraph && ownGraph->lineStyle() == QCPGraph::lsImpulse) {
      graph->setLineStyle(QCPGraph::lsImpulse);
      graph->setAntialiased(false);
      graph->setPen(QPen(kLimitRedLine, 1));
    } else {
      // Dots over the line or the scatter, wherever the points are.
      graph->setLineStyle(QCPGraph::lsNone);
      // A disc painted once: thousands of ellipses are a chart's slowest part.
      graph->setScatterStyle(QCPScatterStyle(redDot()));
      graph->setPen(QPen(kLimitRedLine));
      graph->setLayer(kMarksLayer);
    }
    red = graph;
  }
  red->setName(series_[index].heading + QStringLiteral(" beyond red"));
  red->removeFromLegend();
  redPlottables_[index] = red;
}

void HistoryChart::makeLimitLines() {
  for (const DrawnLimit& line : limitLines_) plot_->removeItem(line.item);
  limitLines_.clear();
  for (std::size_t i = 0; i < series_.size(); ++i) {
    if (series_[i].row < 0 || !mayHaveLimits(series_[i].row)) continue;
    for (const LimitLine& limit : limitLines(limits_.of(series_[i].row))) {
      auto* item = new QCPItemStraightLine(plot_);
      item->setLayer(kMarksLayer);
      const QColor colour = limit.level == LimitLevel::Red ? kLimitRedLine : kLimitYellowLine;
      item->setPen(QPen(colour, 1, Qt::DashLine));
      // Across the plot whatever its keys: x in the axis rect's width.
      for (QCPItemPosition* end : {item->point1, item->point2}) {
        end->setAxes(plot_->xAxis, valueAxisOf(i));
        end->setTypeX(QCPItemPosition::ptAxisRectRatio);
        end->setTypeY(QCPItemPosition::ptPlotCoords);
      }
      limitLines_.push_back({item, i, limit.value});
    }
  }
  placeLimitLines();
}

// A line in its series' scale: normalised with it. A limit beyond the
// range in view is off the plot: the value axis is fitted to the data.
void HistoryChart::placeLimitLines() {
  for (const DrawnLimit& line : limitLines_) {
    const double value = drawnValue(line.series, line.value);
    line.item->setVisible(charted(value));
    line.item->point1->setCoords(0, value);
    line.item->point2->setCoords(1, value);
  }
}

void HistoryChart::makeSeriesPlottable(bool thinBars) {
  denseLines_->setGraphs({});
  plot_->clearPlottables();
  plottables_.clear();
  redPlottables_.assign(series_.size(), nullptr);
  red_.assign(series_.size(), RedPoints{});
  beyondRed_.resize(series_.size());  // none judged yet for the first empty series
  barsGroup_->clear();
  thinBars_ = thinBars;
  const bool several = series_.size() > 1;
  for (std::size_t i = 0; i < series_.size(); ++i) {
    QCPAxis* valueAxis = valueAxisOf(i);
    if (request_.style == Style::Bars && !thinBars && !scatter()) {
      auto* bars = new QCPBars(plot_->xAxis, valueAxis);
      bars->setAntialiased(false);
      bars->setAntialiasedFill(false);
      bars->setBrush(paletteColour(i));
      // Several series stand side by side within a beacon's room.
      if (several) bars->setBarsGroup(barsGroup_);
      plottables_.push_back(bars);
    } else {
      auto* graph = new DenseLineGraph(plot_->xAxis, valueAxis);
      if (scatter()) {
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, outlineColour(i), 4));
        graph->setPen(QPen(outlineColour(i)));
      } else if (thinBars && !several) {
        // Bars of a pixel or less are lines from zero, one per pixel column at
        // most (the graph keeps each column's highest and lowest value).
        graph->setLineStyle(QCPGraph::lsImpulse);
        graph->setAntialiased(false);
        graph->setPen(QPen(kSeriesBlue, 1));
      } else {
        // Several series' bars of a pixel or less would hide each other:
        // lines instead. A pen wider than one pixel costs three times as
        // much on 10000 points.
        graph->setPen(QPen(outlineColour(i), 1));
      }
      plottables_.push_back(graph);
    }
    plottables_.back()->setName(series_[i].heading);
    makeRedPlottable(i);
    setDrawnData(i);
  }
}

void HistoryChart::updateBarOutline() {
  const double perBeacon = static_cast<double>(series_.size());
  if (request_.style == Style::Bars && !scatter()) {
    // Bars narrower than a pixel might fall between pixel centres and vanish,
    // and ten thousand of them take long to fill: then each pixel column
    // gets one line. Outlines only where they can be seen: they cost more
    // than the fill.
    const double barPixels = pixelsPerPoint() * kBarWidth / perBeacon;
    const bool thin = barPixels < 1;
    if (thin != thinBars_) makeSeriesPlottable(thin);
    for (std::size_t i = 0; i < plottables_.size(); ++i) {
      for (QCPAbstractPlottable* plottable : {plottables_[i], redPlottables_[i]}) {
        auto* bars = qobject_cast<QCPBars*>(plottable);
        if (!bars) continue;
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(kBarWidth * shared().spacing / perBeacon);
        const QColor outline =
            plottable == plottables_[i] ? outlineColour(i) : kLimitRedLine.darker(125);
        bars->setPen(barPixels < kOutlinedBarPixels ? QPen(Qt::NoPen) : QPen(outline));
      }
    }
  }
  if (scatter() || (request_.style == Style::Bars && !thinBars_)) return;
  const double pointPixels = pixelsPerPoint();
  const bool sparse = pointPixels >= kDotSpacingPixels;
  // Several lines of more points than pixels are strokes up and down each
  // pixel column: smoothing their edges costs several times the drawing
  // and shows nothing.
  const bool smooth = series_.size() == 1 || pointPixels >= 1;
  // Those strokes are drawn as the runs of pixels they cover in each
  // column instead, all lines in one go.
  std::vector<DenseLineGraph*> dense;
  for (std::size_t i = 0; i < plottables_.size(); ++i) {
    auto* graph = dynamic_cast<DenseLineGraph*>(plottables_[i]);
    if (!graph || graph->lineStyle() == QCPGraph::lsImpulse) continue;
    graph->setAntialiased(smooth);
    graph->setScatterStyle(sparse ? QCPScatterStyle(QCPScatterStyle::ssDisc, outlineColour(i), 5)
                                  : QCPScatterStyle());
    if (!smooth) dense.push_back(graph);
  }
  denseLines_->setGraphs(dense);
}

bool HistoryChart::fitsBetweenTicks(const QStringList& labels, double pixelsApart) const {
  // Neighbouring labels are centred on their points: they stay clear of each
  // other when the points are at least the widest label and a gap apart.
  const QFont font = plot_->xAxis->tickLabelFont();
  return widestText(labels, font) + 2 * QFontMetrics(font).averageCharWidth() <= pixelsApart;
}

QMap<double, QString> HistoryChart::beaconTicks(double pixelsPerKey, const QCPRange& range) {
  const QFontMetrics metrics(plot_->xAxis->tickLabelFont());
  const double needed = widestLabel_ + 2 * metrics.averageCharWidth();
  labelStep_ = niceStep(needed / pixelsPerKey);
  const int first = std::max(1, static_cast<int>(std::ceil(range.lower)));
  const int last = std::min(pointCount(), static_cast<int>(std::floor(range.upper)));
  // A finer time or a date makes labels wider than the guess: then fewer.
  for (int attempt = 0; attempt < 12; ++attempt) {
    std::vector<TimeTick> ticks;
    std::vector<int> beacons;
    // Labels on multiples of the step, so that they do not jump while panning.
    const long long step = labelStep_;
    for (long long key = (first + step - 1) / step * step; key <= last; key += step) {
      const auto beacon = static_cast<int>(key);
      beacons.push_back(beacon);
      ticks.push_back(
          {base().timesMs[static_cast<std::size_t>(beacon - 1)], base().labels[beacon - 1]});
    }
    const QStringList labels =
        timeTickLabels(ticks, TimePrecision::Minutes, times_.spansDays, locale());
    if (fitsBetweenTicks(labels, pixelsPerKey * static_cast<double>(step)) || step > pointCount()) {
      QMap<double, QString> result;
      for (std::size_t i = 0; i < beacons.size(); ++i)
        if (!labels[static_cast<qsizetype>(i)].isEmpty())
          result.insert(beacons[i], labels[static_cast<qsizetype>(i)]);
      return result;
    }
    labelStep_ = niceStep(static_cast<double>(labelStep_) + 1);
  }
  return {};
}

QMap<double, QString> HistoryChart::timeTicks(double pixelsPerKey, const QCPRange& range) {
  const QFontMetrics metrics(plot_->xAxis->tickLabelFont());
  const double needed = widestLabel_ + 2 * metrics.averageCharWidth();
  std::int64_t step = niceTimeStepMs(needed / pixelsPerKey);
  for (int attempt = 0; attempt < 40; ++attempt) {
    const std::vector<std::int64_t> times = timeTicksMs(range.lower, range.upper, step);
    std::vector<TimeTick> ticks;
    for (const std::int64_t time : times) ticks.push_back({time, {}});
    const QStringList labels =
        timeTickLabels(ticks, precisionForStep(step), times_.spansDays, locale());
    if (fitsBetweenTicks(labels, pixelsPerKey * static_cast<double>(step))) {
      QMap<double, QString> result;
      for (std::size_t i = 0; i < times.size(); ++i)
        if (!labels[static_cast<qsizetype>(i)].isEmpty())
          result.insert(static_cast<double>(times[i]), labels[static_cast<qsizetype>(i)]);
      return result;
    }
    step = niceTimeStepMs(static_cast<double>(step) + 1);
  }
  return {};
}

void HistoryChart::dropLabelsUnderKeepOut(QMap<double, QString>& ticks) const {
  if (labelKeepOut_.isEmpty()) return;
  const QRect keepOut(plot_->mapFrom(this, labelKeepOut_.topLeft()), labelKeepOut_.size());
  // Only what lies below the plot area can cover a label.
  if (keepOut.bottom() <= plot_->axisRect()->bottom()) return;
  const QFont font = plot_->xAxis->tickLabelFont();
  for (auto it = ticks.begin(); it != ticks.end();) {
    const double half = widestText({it.value()}, font) / 2 + 1;
    const double x = plot_->xAxis->coordToPixel(it.key());
    if (x + half > keepOut.left() && x - half < keepOut.right() + 1)
      it = ticks.erase(it);
    else
      ++it;
  }
}

bool HistoryChart::updateCategoryTicks() {
  if (scatter()) return false;  // values on x: the ticker finds its own
  const QRect axisRect = plot_->axisRect()->rect();
  const QCPRange range = plot_->xAxis->range();
  if (axisRect == tickedAxisRect_ && range.lower == tickedLower_ && range.upper == tickedUpper_)
    return false;
  tickedAxisRect_ = axisRect;
  tickedLower_ = range.lower;
  tickedUpper_ = range.upper;

  const double pixelsPerKey = std::max(1, axisRect.width()) / std::max(range.size(), 1e-9);
  QMap<double, QString> ticks;
  if (!shared().keys.empty()) {
    ticks = request_.axis == TimeAxis::ByBeacon ? beaconTicks(pixelsPerKey, range)
                                                : timeTicks(pixelsPerKey, range);
  }
  dropLabelsUnderKeepOut(ticks);
  const bool changed = ticks != ticker_->ticks();
  if (changed) ticker_->setTicks(ticks);
  return changed;
}

QString HistoryChart::notice() const {
  return notice_->visible() ? notice_->text() : QString();
}

int HistoryChart::beaconAt(const QPoint& plotPos) const {
  const std::vector<double>& keys = shared().keys;
  if (keys.empty() || !plot_->axisRect()->rect().contains(plotPos)) return 0;
  const double key = plot_->xAxis->pixelToCoord(plotPos.x());
  if (scatter()) {
    // The nearest point of any series, if it is near enough: only the points
    // in view within reach on x (and a pixel for rounding) can be.
    const QCPRange view = plot_->xAxis->range();
    const double reach =
        std::abs(plot_->xAxis->pixelToCoord(plotPos.x() + kNearPointPixels + 1) - key);
    const auto [first, last] = shared().indicesWithin(std::max(key - reach, view.lower),
                                                      std::min(key + reach, view.upper));
    double nearest = kNearPointPixels * kNearPointPixels;
    int found = 0;
    for (std::size_t k = first; k < last; ++k) {
      const double dx = plot_->xAxis->coordToPixel(keys[k]) - plotPos.x();
      if (dx * dx > nearest) continue;
      const auto index = static_cast<std::size_t>(shared().beacons[k] - 1);
      for (std::size_t i = 0; i < series_.size(); ++i) {
        const double value = series_[i].values[index];
        if (!charted(value)) continue;
        const double dy = valueAxisOf(i)->coordToPixel(drawnValue(i, value)) - plotPos.y();
        if (dx * dx + dy * dy <= nearest) {
          nearest = dx * dx + dy * dy;
          found = shared().beacons[k];
        }
      }
    }
    return found;
  }
  if (request_.axis == TimeAxis::ByBeacon) {
    const double beacon = std::round(key);
    return beacon >= 1 && beacon <= pointCount() ? static_cast<int>(beacon) : 0;
  }
  // The nearest point, if it is near enough (or the click is on its bar).
  const auto after = std::lower_bound(keys.begin(), keys.end(), key);
  auto nearest = after;
  if (after == keys.end() || (after != keys.begin() && key - *(after - 1) < *after - key))
    nearest = after - 1;
  const double pixels = std::abs(plot_->xAxis->coordToPixel(*nearest) - plotPos.x());
  const double reach = std::max(kNearPointPixels, pixelsPerPoint() * kBarWidth / 2);
  if (pixels > reach) return 0;
  return shared().beacons[static_cast<std::size_t>(nearest - keys.begin())];
}

void HistoryChart::setCursorBeacon(int beacon) {
  if (beacon == cursorBeacon_ && !cursor_->keys.empty()) return;
  cursorBeacon_ = beacon;
  const double key = keyOf(beacon);
  cursor_->keys.clear();
  if (std::isnan(key)) {
    plot_->layer(QStringLiteral("overlay"))->replot();
    return;
  }
  cursor_->keys.push_back(key);
  const QCPRange range = plot_->xAxis->range();
  if (key < range.lower || key > range.upper) {
    // The view follows the cursor, the beacon in its middle.
    plot_->xAxis->setRange(key - range.size() / 2, key + range.size() / 2);
    plot_->replot(QCustomPlot::rpQueuedReplot);
    return;
  }
  // Only the cursor's own layer is painted again.
  plot_->layer(QStringLiteral("overlay"))->replot();
}

bool HistoryChart::cursorShown() const {
  if (cursor_->keys.empty()) return false;
  return plot_->xAxis->range().contains(cursor_->keys.front());
}

double HistoryChart::cursorPixel() const {
  return cursorShown() ? plot_->xAxis->coordToPixel(cursor_->keys.front())
                       : std::numeric_limits<double>::quiet_NaN();
}

QString HistoryChart::readoutAt(const QPoint& plotPos) const {
  return readoutText(series_, againstSeries(), beaconAt(plotPos), locale());
}

bool HistoryChart::eventFilter(QObject* watched, QEvent* event) {
  if (watched == plot_) {
    if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<QHelpEvent*>(event);
      const QString text = readoutAt(help->pos());
      QToolTip::showText(help->globalPos(), text.isEmpty() ? plot_->toolTip() : text, plot_);
      return true;
    }
    if (event->type() == QEvent::Leave) QToolTip::hideText();
  }
  return QWidget::eventFilter(watched, event);
}

void HistoryChart::changeEvent(QEvent* event) {
  // The plot keeps a locale of its own, so it does not follow by itself.
  if (event->type() == QEvent::LocaleChange) {
    plot_->setLocale(locale());
    tickedAxisRect_ = QRect();
    updateCategoryTicks();
    updateStatistics();
    plot_->replot(QCustomPlot::rpQueuedReplot);
  }
  if (event->type() == QEvent::FontChange) applyFont();
  QWidget::changeEvent(event);
}

}  // namespace kwel
