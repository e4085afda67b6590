// The history chart on QCustomPlot: bars or a line over the records, labels
// thinned to the space they have, horizontal zoom and pan, hover read-out.
#include "viewer/history_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>
#include <QVBoxLayout>

#include "model/display_formats.h"
#include "viewer/custom_plot.h"

namespace kwel {

namespace {

const QColor kWindowGrey(0xF0, 0xF0, 0xF0);
const QColor kSeriesBlue(0x4F, 0x7F, 0xB0);
const QColor kSeriesOutline(0x3A, 0x62, 0x8C);
const QColor kGridGrey(0xE4, 0xE4, 0xE4);
const QColor kAxisGrey(0x9A, 0x9A, 0x9A);
const QColor kTextGrey(0x40, 0x40, 0x40);

// Never zoom in further than this many points.
constexpr double kMinVisiblePoints = 5;
// Of the space of one point.
constexpr double kBarWidth = 0.8;
// Bars at least this wide get an outline.
constexpr double kOutlinedBarPixels = 4;
// Points of a line get dots once they are this far apart.
constexpr double kDotSpacingPixels = 8;
// QCustomPlot takes no axis reaching 1e250 (QCPRange::maxRange): larger
// values, which a station stamp can bring (up to 1.8e308), are not drawn and
// the chart says so; this bound leaves room for the axis' margin.
constexpr double kLargestCharted = 1e249;
// Nor an axis shorter than 1e-280 (QCPRange::minRange).
constexpr double kShortestValueAxis = 1e-270;

bool charted(double value) {
  return std::abs(value) <= kLargestCharted;  // false for NaN too
}

// QCustomPlot lays out the axes before it knows how wide the plot area will
// be; the chart gets a say after each layout and may ask for another.
class ChartPlot : public QCustomPlot {
 public:
  using QCustomPlot::QCustomPlot;
  std::function<bool()> afterLayoutHook;

 protected:
  void updateLayout() override {
    QCustomPlot::updateLayout();
    if (afterLayoutHook && afterLayoutHook()) QCustomPlot::updateLayout();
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

QCPRange fullKeyRange(int points) {
  return points == 0 ? QCPRange(0, 1) : QCPRange(0.5, points + 0.5);
}

void styleAxis(QCPAxis* axis) {
  axis->setBasePen(QPen(kAxisGrey));
  axis->setTickPen(QPen(kAxisGrey));
  axis->setSubTicks(false);
  axis->setTickLabelColor(kTextGrey);
  axis->grid()->setPen(QPen(kGridGrey));
  axis->grid()->setZeroLinePen(QPen(kAxisGrey));
}

}  // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* plot = new ChartPlot(this);
  plot->afterLayoutHook = [this] {
    if (plot_->axisRect()->width() == tickedAxisWidth_) return false;
    updateBarOutline();
    return updateCategoryTicks();
  };
  plot_ = plot;
  layout->addWidget(plot_);

  plot_->setLocale(locale());
  plot_->setBackground(QBrush(kWindowGrey));
  plot_->axisRect()->setBackground(QBrush(Qt::white));
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot_->axisRect()->setRangeDrag(Qt::Horizontal);
  plot_->axisRect()->setRangeZoom(Qt::Horizontal);
  plot_->setPlottingHint(QCP::phFastPolylines, true);

  styleAxis(plot_->xAxis);
  styleAxis(plot_->yAxis);
  plot_->xAxis->grid()->setVisible(false);
  ticker_.reset(new QCPAxisTickerText);
  plot_->xAxis->setTicker(ticker_);
  plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new LocaleValueTicker));
  notice_ = new QCPItemText(plot_);
  notice_->position->setType(QCPItemPosition::ptAxisRectRatio);
  notice_->position->setCoords(0.5, 0.05);
  notice_->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
  notice_->setColor(kTextGrey);
  notice_->setVisible(false);
  applyFont();

  const QString tip = QStringLiteral("graphical value");
  setToolTip(tip);
  plot_->setToolTip(tip);
  plot_->installEventFilter(this);
  plot_->setMouseTracking(true);

  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &HistoryChart::keyRangeChanged);
  connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { resetView(); });
  connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
    const QString text = event->buttons() == Qt::NoButton ? readoutAt(event->pos()) : QString();
    if (!text.isEmpty())
      QToolTip::showText(event->globalPosition().toPoint(), text, plot_);
    else if (QToolTip::isVisible() && QToolTip::text() != plot_->toolTip())
      QToolTip::hideText();
  });

  resetView();
}

void HistoryChart::setSeries(Style style, std::vector<double> values, QStringList labels,
                             QStringList stamps) {
  style_ = style;
  values_ = std::move(values);
  labels_ = std::move(labels);
  stamps_ = std::move(stamps);
  const int count = pointCount();
  // A caller's short list must not leave points without a label or stamp.
  labels_.resize(count);
  stamps_.resize(count);
  for (int i = 0; i < count; ++i) {
    if (labels_[i].isEmpty()) labels_[i] = QString::number(i + 1);
  }

  plot_->clearPlottables();
  series_ = nullptr;
  QVector<double> keys;
  QVector<double> points;
  keys.reserve(count);
  points.reserve(count);
  int uncharted = 0;
  for (int i = 0; i < count; ++i) {
    const double value = values_[static_cast<std::size_t>(i)];
    if (!charted(value)) {
      ++uncharted;
      // A gap in the line; no bar at all.
      if (style_ == Style::Bars) continue;
    }
    keys.append(i + 1);
    points.append(charted(value) ? value : std::numeric_limits<double>::quiet_NaN());
  }
  notice_->setVisible(uncharted > 0);
  notice_->setText(
      uncharted == 1
          ? QStringLiteral("1 value is too large to chart")
          : QStringLiteral("%1 values are too large to chart").arg(locale().toString(uncharted)));
  if (style_ == Style::Bars) {
    auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
    bars->setAntialiased(false);
    bars->setAntialiasedFill(false);
    bars->setBrush(kSeriesBlue);
    bars->setData(keys, points, true);
    series_ = bars;
  } else {
    QCPGraph* graph = plot_->addGraph(plot_->xAxis, plot_->yAxis);
    // A pen wider than one pixel costs three times as much on 10000 points.
    graph->setPen(QPen(kSeriesOutline, 1));
    graph->setData(keys, points, true);
    series_ = graph;
  }

  widestLabel_ = widestText(labels_, plot_->xAxis->tickLabelFont());

  resetView();
}

// The axes take the plot's font once, when they are made; later fonts of the
// chart (the window's, set after the chart was made inside its frame) have to
// be handed on.
void HistoryChart::applyFont() {
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    axis->setTickLabelFont(font());
    axis->setLabelFont(font());
  }
  notice_->setFont(font());
  widestLabel_ = widestText(labels_, plot_->xAxis->tickLabelFont());
  // The label step depends on the labels' width.
  tickedAxisWidth_ = -1;
  updateCategoryTicks();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryChart::resetView() {
  plot_->xAxis->setRange(fullKeyRange(pointCount()));
  // Also when the range was already the whole series and no signal came.
  keyRangeChanged(plot_->xAxis->range());
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryChart::keyRangeChanged(const QCPRange& range) {
  if (adjustingRange_) return;
  adjustingRange_ = true;
  // Zoom and pan stay within the series.
  const QCPRange full = fullKeyRange(pointCount());
  const double span =
      std::clamp(range.size(), std::min(kMinVisiblePoints, full.size()), full.size());
  const double lower = std::clamp(range.lower, full.lower, full.upper - span);
  if (lower != range.lower || lower + span != range.upper)
    plot_->xAxis->setRange(lower, lower + span);
  fitValueAxis();
  updateBarOutline();
  updateCategoryTicks();
  adjustingRange_ = false;
}

void HistoryChart::fitValueAxis() {
  const QCPRange keys = plot_->xAxis->range();
  const int first = std::max(1, static_cast<int>(std::ceil(keys.lower)));
  const int last = std::min(pointCount(), static_cast<int>(std::floor(keys.upper)));
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (int i = first; i <= last; ++i) {
    const double v = values_[static_cast<std::size_t>(i - 1)];
    if (!charted(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (low > high) {
    plot_->yAxis->setRange(0, 1);
    return;
  }
  // Bars grow from zero, so zero stays in view.
  if (style_ == Style::Bars) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  const double spread = high - low;
  const double pad = spread > 0 ? spread * 0.05 : std::max(std::abs(high) * 0.1, 1.0);
  const bool barsFromZero = style_ == Style::Bars;
  double lower = barsFromZero && low == 0 ? 0 : low - pad;
  double upper = barsFromZero && high == 0 && spread > 0 ? 0 : high + pad;
  // Values of a few 1e-300 lie closer together than any axis can show:
  // they get the shortest axis there is, around them.
  if (upper - lower < kShortestValueAxis) {
    const double middle = lower / 2 + upper / 2;
    lower = middle - kShortestValueAxis / 2;
    upper = middle + kShortestValueAxis / 2;
  }
  plot_->yAxis->setRange(lower, upper);
}

double HistoryChart::pixelsPerPoint() const {
  const double width = std::max(1, plot_->axisRect()->width());
  return width / std::max(plot_->xAxis->range().size(), 1e-9);
}

void HistoryChart::updateBarOutline() {
  if (auto* bars = qobject_cast<QCPBars*>(series_)) {
    // Bars narrower than a pixel might fall between pixel centres and vanish;
    // at one whole pixel each is sure to leave a mark. Outlines only where
    // they can be seen: they cost more than the fill.
    const double barPixels = pixelsPerPoint() * kBarWidth;
    if (barPixels < 1) {
      bars->setWidthType(QCPBars::wtAbsolute);
      bars->setWidth(1);
    } else {
      bars->setWidthType(QCPBars::wtPlotCoords);
      bars->setWidth(kBarWidth);
    }
    bars->setPen(barPixels < kOutlinedBarPixels ? QPen(Qt::NoPen) : QPen(kSeriesOutline));
  } else if (auto* graph = qobject_cast<QCPGraph*>(series_)) {
    const bool sparse = pixelsPerPoint() >= kDotSpacingPixels;
    graph->setScatterStyle(sparse ? QCPScatterStyle(QCPScatterStyle::ssDisc, kSeriesOutline, 5)
                                  : QCPScatterStyle());
  }
}

bool HistoryChart::updateCategoryTicks() {
  const int axisWidth = plot_->axisRect()->width();
  const QCPRange range = plot_->xAxis->range();
  if (axisWidth == tickedAxisWidth_ && range.lower == tickedLower_ && range.upper == tickedUpper_ &&
      ticker_->ticks().size() > 0)
    return false;
  tickedAxisWidth_ = axisWidth;
  tickedLower_ = range.lower;
  tickedUpper_ = range.upper;

  // Neighbouring labels are centred on their points: they stay clear of each
  // other when the points are at least the widest label and a gap apart.
  const QFontMetrics metrics(plot_->xAxis->tickLabelFont());
  const double needed = widestLabel_ + 2 * metrics.averageCharWidth();
  labelStep_ = niceStep(needed / pixelsPerPoint());

  const int first = std::max(1, static_cast<int>(std::ceil(range.lower)));
  const int last = std::min(pointCount(), static_cast<int>(std::floor(range.upper)));
  QMap<double, QString> ticks;
  // Labels on multiples of the step, so that they do not jump while panning.
  const long long step = labelStep_;
  for (long long key = (first + step - 1) / step * step; key <= last; key += step)
    ticks.insert(static_cast<double>(key), labels_[static_cast<qsizetype>(key - 1)]);
  const bool changed = ticks != ticker_->ticks();
  if (changed) ticker_->setTicks(ticks);
  return changed;
}

QString HistoryChart::notice() const {
  return notice_->visible() ? notice_->text() : QString();
}

QString HistoryChart::readoutAt(const QPoint& plotPos) const {
  if (pointCount() == 0 || !plot_->axisRect()->rect().contains(plotPos)) return {};
  const double key = std::round(plot_->xAxis->pixelToCoord(plotPos.x()));
  if (!(key >= 1 && key <= pointCount())) return {};
  const int point = static_cast<int>(key);
  // Written as the counter writes the record number and the Az row its value.
  QStringList lines{u'#' + QString::number(point)};
  if (!stamps_[point - 1].isEmpty()) lines << stamps_[point - 1];
  lines << plainNumber(valueAt(point), locale());
  return lines.join(u'\n');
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
    plot_->replot(QCustomPlot::rpQueuedReplot);
  }
  if (event->type() == QEvent::FontChange) applyFont();
  QWidget::changeEvent(event);
}

QString chartLabel(const std::string& utcStamp, int recordNumber) {
  // "UTC" at character 13 or earlier (counted from 1) leaves no room for the
  // 13 characters before it; a stamp without "UTC" has no time to show.
  const std::size_t utc = utcStamp.find("UTC");
  if (utc == std::string::npos || utc < 13) return QString::number(recordNumber);
  return QString::fromLatin1(utcStamp.data() + (utc - 13), 5);
}

void drawHistoryChart(HistoryChart& chart, const RecordStore& store, int parameter, bool bars) {
  const int count = store.recordCount();
  std::vector<double> values;
  QStringList labels;
  QStringList stamps;
  // A row that does not exist charts nothing rather than reading past the values.
  if (parameter >= 0 && parameter < kParameterCount) {
    values.reserve(static_cast<std::size_t>(count));
    labels.reserve(count);
    stamps.reserve(count);
    for (int i = 1; i <= count; ++i) {
      const TelemetryRecord* record = store.recordAt(i);
      values.push_back(record->values[static_cast<std::size_t>(parameter)]);
      labels << chartLabel(record->utcStamp, i);
      stamps << QString::fromLatin1(record->utcStamp.data(),
                                    static_cast<qsizetype>(record->utcStamp.size()));
    }
  }
  chart.setSeries(bars ? HistoryChart::Style::Bars : HistoryChart::Style::Line, std::move(values),
                  std::move(labels), std::move(stamps));
}

}  // namespace kwel
