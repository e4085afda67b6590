// SPDX-License-Identifier: GPL-3.0-or-later
// Limits in the window: the value boxes of values beyond a limit, a window
// without limits as it always was, the limits file at start-up and chosen,
// the Alarms window from a load and a live session, the Limits editor with
// its refusals and Save, and the silent-satellite warning with a fed clock.
#include <algorithm>

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTimeZone>

#include "file_fixtures.h"
#include "limits/limit_file.h"
#include "live_window_fixtures.h"
#include "model/orbit_choice.h"
#include "viewer/alarms_window.h"
#include "viewer/chart_window.h"
#include "viewer/custom_plot.h"
#include "viewer/history_chart.h"
#include "viewer/limits_window.h"
#include "viewer/status_line.h"
#include "viewer/window_layout.h"

namespace kwel {
namespace {

using test::waitUntil;

constexpr int kSolarVolt = 19;  // raw / 32
constexpr int kLastRx = 64;     // minutes since 1970, a date row
constexpr int kEl = 101;        // 12.5 from every station stamp
constexpr double kNone = kNoHighLimit;
const QString kUp = QString(QChar(0x25B2));
const QString kDown = QString(QChar(0x25BC));

// Minutes since 1970 of a UTC time.
std::uint32_t minutesOf(const char* iso) {
  return static_cast<std::uint32_t>(
      QDateTime::fromString(QLatin1StringView(iso), Qt::ISODate).toSecsSinceEpoch() / 60);
}

// A beacon with -Z SolarVolt raw and Call1_lastRx at 2014-01-19 10:54 UTC.
test::Bytes limitBeacon(int raw) {
  test::Bytes content = test::beaconContent();
  test::setAt(content, 67, {static_cast<std::uint8_t>(raw)});
  const std::uint32_t minutes = minutesOf("2014-01-19T10:54:00Z");
  test::setAt(content, 180,
              {static_cast<std::uint8_t>(minutes >> 24), static_cast<std::uint8_t>(minutes >> 16),
               static_cast<std::uint8_t>(minutes >> 8), static_cast<std::uint8_t>(minutes)});
  return test::kissFrame(content);
}

// Beacon n (from 1) with raw raws[n - 1], each after a station stamp.
test::Bytes limitCapture(std::initializer_list<int> raws) {
  test::Bytes bytes;
  int minute = 0;
  for (const int raw : raws) {
    const test::Bytes stamp = test::stampFrame(++minute);
    const test::Bytes beacon = limitBeacon(raw);
    bytes.insert(bytes.end(), stamp.begin(), stamp.end());
    bytes.insert(bytes.end(), beacon.begin(), beacon.end());
  }
  return bytes;
}

LimitSet limitsOf(std::initializer_list<std::pair<int, ParameterLimits>> rows) {
  LimitSet limits;
  for (const auto& [row, of] : rows) EXPECT_TRUE(limits.set(row, of)) << row;
  return limits;
}

// -Z SolarVolt: red below 2/32, yellow below 4/32, yellow above 16/32, red above 20/32.
const ParameterLimits kSolarLimits{0.0625, 0.125, 0.5, 0.625};

void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

class WindowLimitsTest : public test::LiveWindowTest {
 protected:
  // Beacons 1..24 with -Z SolarVolt raw 1..24.
  void openRamp() {
    const QString file = path(QStringLiteral("ramp.kss"));
    test::writeBytes(file, limitCapture({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    open({file});
    ASSERT_EQ(form->store().recordCount(), 24);
  }
  void show(int beacon) { form->beaconScrollBar()->setValue(beacon); }
  QColor background(int row) const { return form->grid().valueBackground(row); }
  QString tip(int row) const { return form->grid().valueBox(row)->toolTip(); }
  QImage clientPicture() const { return form->centralWidget()->grab().toImage(); }

  AlarmsWindow& alarms() {
    form->menus().alarmsAction->trigger();
    return *form->alarmsWindow();
  }
  // The texts of the Alarms window's rows, tab-separated as the command line prints them.
  QStringList alarmRows() {
    QStringList rows;
    QTableWidget* table = alarms().table();
    for (int row = 0; row < table->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < AlarmsWindow::ColumnCount; ++column)
        cells.append(table->item(row, column)->text());
      rows.append(cells.join(u'\t'));
    }
    return rows;
  }
};

// A table of values against their limits: the level, the arrow, the colour
// and the limit named in the tool tip, from the decoded value at full
// precision.
TEST_F(WindowLimitsTest, AValueBeyondALimitIsColouredWithAnArrowAndItsLimitInTheTip) {
  openRamp();
  struct Case {
    const char* what;
    int row;
    ParameterLimits limits;
    int beacon;
    LimitLevel level;
    QString arrow;
    const char* tip;
  };
  const ParameterLimits dateLimits{-kNone, double(minutesOf("2014-01-20T00:00:00Z")), kNone, kNone};
  const Case cases[] = {
      {"below red_low", kSolarVolt, kSolarLimits, 1, LimitLevel::Red, kDown,
       "red low: 0.03125 < 0.0625"},
      {"equal to red_low", kSolarVolt, kSolarLimits, 2, LimitLevel::Yellow, kDown,
       "yellow low: 0.0625 < 0.125"},
      {"equal to yellow_low", kSolarVolt, kSolarLimits, 4, LimitLevel::None, {}, ""},
      {"between", kSolarVolt, kSolarLimits, 10, LimitLevel::None, {}, ""},
      {"equal to yellow_high", kSolarVolt, kSolarLimits, 16, LimitLevel::None, {}, ""},
      {"equal to red_high", kSolarVolt, kSolarLimits, 20, LimitLevel::Yellow, kUp,
       "yellow high: 0.625 > 0.5"},
      {"above red_high", kSolarVolt, kSolarLimits, 21, LimitLevel::Red, kUp,
       "red high: 0.65625 > 0.625"},
      // Shown as "0.53", which is not above 0.531; the value is.
      {"above at full precision",
       kSolarVolt,
       {-kNone, -kNone, 0.531, kNone},
       17,
       LimitLevel::Yellow,
       kUp,
       "yellow high: 0.53125 > 0.531"},
      {"a station row",
       kEl,
       {-kNone, -kNone, 5, 10},
       3,
       LimitLevel::Red,
       kUp,
       "red high: 12.5 > 10"},
      {"a date row", kLastRx, dateLimits, 5, LimitLevel::Yellow, kDown,
       "yellow low: 2014-01-19T10:54:00Z < 2014-01-20T00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->applyLimits(limitsOf({{c.row, c.limits}}));
    show(c.beacon);
    const QString plain = form->panel().row(c.row).valueText;
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(form->grid().limitLevel(c.row), c.level);
    EXPECT_EQ(value(c.row), c.arrow + plain);
    if (c.level == LimitLevel::None) {
      EXPECT_NE(background(c.row), layout::kLimitRed);
      EXPECT_NE(background(c.row), layout::kLimitYellow);
      EXPECT_FALSE(tip(c.row).contains(u"low:") || tip(c.row).contains(u"high:"))
          << tip(c.row).toStdString();
    } else {
      EXPECT_EQ(background(c.row),
                c.level == LimitLevel::Red ? layout::kLimitRed : layout::kLimitYellow);
      EXPECT_TRUE(tip(c.row).endsWith(QLatin1StringView(c.tip))) << tip(c.row).toStdString();
    }
  }
  // The charted row keeps the colour of its level too, and regains its own
  // light yellow when back within.
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  show(24);
  EXPECT_EQ(form->selectedParameter(), kSolarVolt);
  EXPECT_EQ(background(kSolarVolt), layout::kLimitRed);
  show(10);
  EXPECT_EQ(background(kSolarVolt), layout::kChosenValue);
}

// No limits, or limits nothing is beyond: the window looks exactly as it
// did before there were limits.
TEST_F(WindowLimitsTest, WithoutLimitsTheWindowIsUnchanged) {
  openRamp();
  show(21);
  const QImage plain = clientPicture();
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  EXPECT_NE(clientPicture(), plain);
  form->applyLimits(limitsOf({{kSolarVolt, {-kNone, 0, 1, kNone}}}));
  EXPECT_EQ(clientPicture(), plain);
  form->applyLimits({});
  EXPECT_EQ(clientPicture(), plain);
  EXPECT_FALSE(form->limitWatch().active());
}

// The chart's lines of a limit: value, colour and dash, on the series' axis.
struct DrawnLine {
  double value;
  QColor colour;
  bool operator==(const DrawnLine&) const = default;
};
void PrintTo(const DrawnLine& line, std::ostream* out) {
  *out << line.value << ' ' << line.colour.name().toStdString();
}

const QColor kLineYellow(0xC8, 0xA0, 0x00);
const QColor kLineRed(0xD0, 0x00, 0x00);

std::vector<DrawnLine> drawnLines(const HistoryChart& chart) {
  std::vector<DrawnLine> lines;
  for (const QCPItemStraightLine* item : chart.limitLineItems()) {
    EXPECT_EQ(item->pen().style(), Qt::DashLine);
    EXPECT_EQ(item->point1->valueAxis(), chart.plot()->yAxis);
    EXPECT_EQ(item->point1->value(), item->point2->value()) << "level";
    EXPECT_TRUE(item->visible());
    lines.push_back({item->point1->value(), item->pen().color()});
  }
  return lines;
}

// The keys and values of the series' red points or bars; none without.
std::vector<std::pair<double, double>> redPoints(const HistoryChart& chart) {
  std::vector<std::pair<double, double>> points;
  if (QCPAbstractPlottable* red = chart.redPlottable(0)) {
    EXPECT_EQ(red->brush().style() == Qt::NoBrush ? red->pen().color() : red->brush().color(),
              kLineRed);
    for (int i = 0; i < red->interface1D()->dataCount(); ++i)
      points.emplace_back(red->interface1D()->dataMainKey(i), red->interface1D()->dataMainValue(i));
  }
  return points;
}

// The charted parameter's limits are dashed yellow and red lines, its
// beacons beyond red are red bars, red dots over a line and red dots of a
// scatter; other limits redraw both charts at once and keep the view, and
// no limits leave the chart as it was.
TEST_F(WindowLimitsTest, TheChartDrawsTheLimitsAndTheBeaconsBeyondRedInRed) {
  openRamp();
  HistoryChart& chart = form->chart();
  ASSERT_EQ(chart.seriesAt(0).name, u"-Z SolarVolt");
  ASSERT_EQ(chart.style(), ChartStyle::Bars);
  const auto picture = [&chart] {
    chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
    return chart.plot()->toPixmap().toImage();
  };
  chart.plot()->xAxis->setRange(0.5, 20.5);
  const QImage plain = picture();
  const std::vector<DrawnLine> solarLines{
      {0.0625, kLineRed}, {0.125, kLineYellow}, {0.5, kLineYellow}, {0.625, kLineRed}};
  // Raw 1 is below 2/32, raws 21 to 24 above 20/32; 2 and 20 are equal to them.
  const std::vector<std::pair<double, double>> beyond{
      {1, 1 / 32.0}, {21, 21 / 32.0}, {22, 22 / 32.0}, {23, 23 / 32.0}, {24, 24 / 32.0}};

  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  EXPECT_EQ(drawnLines(chart), solarLines);
  EXPECT_EQ(redPoints(chart), beyond);
  EXPECT_EQ(chart.plot()->xAxis->range(), QCPRange(0.5, 20.5)) << "the view is kept";
  auto* redBars = qobject_cast<QCPBars*>(chart.redPlottable(0));
  ASSERT_NE(redBars, nullptr);
  EXPECT_EQ(redBars->barBelow(), chart.plot()->plottable(0)) << "in its own bars' place";
  EXPECT_EQ(chart.plot()->plottable(0)->interface1D()->dataCount(), 24 - 5);
  EXPECT_NE(picture(), plain);

  form->applyLimits({});
  EXPECT_TRUE(chart.limitLineItems().empty());
  EXPECT_EQ(chart.redPlottable(0), nullptr);
  EXPECT_EQ(picture(), plain);

  // A line: red dots over it, which goes through every beacon.
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  form->barsCheck()->click();
  ASSERT_EQ(chart.style(), ChartStyle::Line);
  EXPECT_EQ(drawnLines(chart), solarLines);
  EXPECT_EQ(redPoints(chart), beyond);
  auto* dots = qobject_cast<QCPGraph*>(chart.redPlottable(0));
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->lineStyle(), QCPGraph::lsNone);
  // Red discs, painted once.
  ASSERT_EQ(dots->scatterStyle().shape(), QCPScatterStyle::ssPixmap);
  const QImage dot = dots->scatterStyle().pixmap().toImage();
  EXPECT_EQ(dot.pixelColor(dot.width() / 2, dot.height() / 2), QColor(0xD0, 0x00, 0x00));
  EXPECT_LT(dot.pixelColor(0, 0).alpha(), 128);  // round, not square
  EXPECT_EQ(chart.plot()->plottable(0)->interface1D()->dataCount(), 24);

  // Against El (12.5 for every beacon): the same beacons' points.
  chart.setAgainst(kEl);
  ASSERT_NE(chart.againstSeries(), nullptr);
  std::vector<std::pair<double, double>> scattered;
  for (const auto& [beacon, value] : beyond) scattered.emplace_back(12.5, value);
  EXPECT_EQ(redPoints(chart), scattered);
  EXPECT_EQ(drawnLines(chart), solarLines);

  // Other limits: other lines, and the chart window draws them too.
  form->menus().chartWindowAction->trigger();
  ASSERT_NE(form->chartWindow(), nullptr);
  HistoryChart& other = form->chartWindow()->chart();
  EXPECT_EQ(drawnLines(other), solarLines);
  form->applyLimits(limitsOf({{kSolarVolt, {-kNone, -kNone, 0.5, 0.75}}}));
  for (const HistoryChart* each : {&chart, &other}) {
    EXPECT_EQ(drawnLines(*each), (std::vector<DrawnLine>{{0.5, kLineYellow}, {0.75, kLineRed}}));
    EXPECT_EQ(each->redPlottable(0), nullptr) << "24/32 equals red_high: within";
  }
}

// Normalised, a series' limits and red points are scaled as the series is
// (to its range in view), and lie on the one value axis.
TEST_F(WindowLimitsTest, NormalisedTheLimitsAreScaledWithTheirSeries) {
  openRamp();
  HistoryChart chart;
  chart.resize(800, 400);
  chart.setLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  ChartRequest request;
  request.rows = {kSolarVolt, kEl, kLastRx};
  request.style = ChartStyle::Line;
  request.normalise = true;
  chart.draw(form->store(), request);
  ASSERT_TRUE(chart.request().normalise);
  // Raws 1 to 24 onto 0 to 1: a raw r at (r - 1) / 23.
  const auto scaled = [](double raw) { return (raw - 1) / 23; };
  const std::vector<DrawnLine> lines = drawnLines(chart);
  ASSERT_EQ(lines.size(), 4u);
  const double raws[] = {2, 4, 16, 20};
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_NEAR(lines[i].value, scaled(raws[i]), 1e-12) << i;
  const std::vector<std::pair<double, double>> red = redPoints(chart);
  ASSERT_EQ(red.size(), 5u);
  EXPECT_NEAR(red.front().second, 0, 1e-12);
  EXPECT_NEAR(red.back().second, 1, 1e-12);
  EXPECT_EQ(chart.redPlottable(1), nullptr) << "El has no limits";
}

// A date row's limits are dates on its value axis, as its values are.
TEST_F(WindowLimitsTest, TheChartOfADateRowDrawsItsLimitsAsDates) {
  openRamp();
  clickOption(kLastRx);
  HistoryChart& chart = form->chart();
  ASSERT_EQ(chart.seriesAt(0).row, kLastRx);
  const double nextDay = minutesOf("2014-01-20T00:00:00Z");
  form->applyLimits(limitsOf({{kLastRx, {nextDay, nextDay, kNone, kNone}}}));
  EXPECT_EQ(drawnLines(chart),
            (std::vector<DrawnLine>{{nextDay, kLineRed}, {nextDay, kLineYellow}}));
  EXPECT_EQ(redPoints(chart).size(), 24u) << "every beacon's last reception is the day before";
  EXPECT_EQ(redPoints(chart).front().second, minutesOf("2014-01-19T10:54:00Z"));
}

// At start-up the default file, else nothing; a chosen file is remembered
// in the settings and read instead the next time. Bad lines are counted
// in the status line and named in its tip; the rest is used.
TEST_F(WindowLimitsTest, TheLimitsFileIsReadAtStartUpWithItsBadLinesCounted) {
  const QString config = path(QStringLiteral("config"));
  ASSERT_TRUE(QDir().mkpath(config));
  const QString settingsPath = path(QStringLiteral("settings.ini"));

  {
    MainWindow none(QLocale::c());
    none.useSettings(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
    none.startUp(dir.path(), config);
    EXPECT_FALSE(none.limitWatch().active());
    EXPECT_TRUE(none.statusLine()->text().isEmpty());
  }

  writeText(QDir(config).filePath(QStringLiteral("limits.csv")),
            "parameter,red_low,yellow_low,yellow_high,red_high\n"
            "-Z SolarVolt,0.0625,0.125,0.5,0.625\n"
            "Nope,1,2,3,4\n"
            "El,,,,x\n"
            "minus_z_temp_c,-40,-30,60,70\n");
  {
    MainWindow first(QLocale::c());
    first.useSettings(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
    first.startUp(dir.path(), config);
    EXPECT_EQ(first.limitWatch().limits().count(), 2);
    EXPECT_TRUE(first.limitWatch().limits().has(kSolarVolt));
    EXPECT_TRUE(first.statusLine()->text().startsWith(QStringLiteral("2 of the lines of ")))
        << first.statusLine()->text().toStdString();
    EXPECT_EQ(first.statusLine()->toolTip(),
              QStringLiteral("line 3: unknown parameter 'Nope'\n"
                             "line 4: red_high 'x' is not a number"));
    EXPECT_EQ(first.statusLine()->palette().color(QPalette::Text), kStatusErrorRed);

    // Another file, chosen in the Limits window.
    const QString other = path(QStringLiteral("other.csv"));
    writeText(other, "parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,,10\n");
    first.setLimitsOpenDialog([other](QWidget*, const QString&) { return std::optional(other); });
    first.menus().limitsAction->trigger();
    QTest::mouseClick(first.limitsWindow()->openButton(), Qt::LeftButton);
    EXPECT_EQ(first.limitsPath(), other);
    EXPECT_EQ(first.limitWatch().limits(), limitsOf({{kEl, {-kNone, -kNone, kNone, 10}}}));
    EXPECT_TRUE(
        first.limitsWindow()->pathLabel()->text().endsWith(QDir::toNativeSeparators(other)));
    EXPECT_EQ(first.statusLine()->text(), QStringLiteral("Limits of 1 parameter in use, from ") +
                                              QDir::toNativeSeparators(other));
  }

  MainWindow second(QLocale::c());
  second.useSettings(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
  second.startUp(dir.path(), config);
  EXPECT_EQ(second.limitsPath(), path(QStringLiteral("other.csv")));
  EXPECT_EQ(second.limitWatch().limits(), limitsOf({{kEl, {-kNone, -kNone, kNone, 10}}}));
}

// The Alarms window of a load: one row per parameter, level and side in the
// command line's order; a double click shows the worst beacon.
TEST_F(WindowLimitsTest, TheAlarmsOfALoadAreListedAndADoubleClickShowsTheWorstBeacon) {
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}, {kEl, {-kNone, -kNone, 12, kNone}}}));
  AlarmsWindow& window = alarms();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.table()->rowCount(), 0);
  openRamp();
  // Parameter, level, direction, beacons, the first and the last with their
  // times, the worst value as the panel shows it, the limit crossed, unit.
  EXPECT_EQ(alarmRows(),
            (QStringList{
                QStringLiteral("-Z SolarVolt\tred\tlow\t1\t1\t2014-01-19 00:01:00\t1\t"
                               "2014-01-19 00:01:00\t0.03\t0.0625\tV"),
                QStringLiteral("-Z SolarVolt\tred\thigh\t4\t21\t2014-01-19 00:21:00\t24\t"
                               "2014-01-19 00:24:00\t0.75\t0.625\tV"),
                QStringLiteral("-Z SolarVolt\tyellow\tlow\t2\t2\t2014-01-19 00:02:00\t3\t"
                               "2014-01-19 00:03:00\t0.06\t0.125\tV"),
                QStringLiteral("-Z SolarVolt\tyellow\thigh\t4\t17\t2014-01-19 00:17:00\t20\t"
                               "2014-01-19 00:20:00\t0.63\t0.5\tV"),
                QStringLiteral("El\tyellow\thigh\t24\t1\t2014-01-19 00:01:00\t24\t"
                               "2014-01-19 00:24:00\t12.5\t12\tdeg"),
            }));
  // The worst at full precision, and where it is, in its tip.
  EXPECT_EQ(window.table()->item(2, AlarmsWindow::WorstColumn)->toolTip(),
            QStringLiteral("beacon 2: 0.0625"));
  show(1);
  QTableWidget* table = window.table();
  const QRect cell = table->visualItemRect(table->item(3, AlarmsWindow::ParameterColumn));
  // As a platform sends it: a click, then the double click.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(form->beaconScrollBar()->value(), 20);
  EXPECT_EQ(form->grid().limitLevel(kSolarVolt), LimitLevel::Yellow);

  // Changed limits count the load again.
  form->applyLimits(limitsOf({{kSolarVolt, {-kNone, -kNone, kNone, 0.7}}}));
  EXPECT_EQ(alarmRows(),
            QStringList{QStringLiteral("-Z SolarVolt\tred\thigh\t2\t23\t2014-01-19 00:23:00\t24\t"
                                       "2014-01-19 00:24:00\t0.75\t0.7\tV")});
}

// Live: rows appear as violations arrive; an acknowledged row is grey until
// its next violation.
TEST_F(WindowLimitsTest, LiveAlarmsAppearAndAnAcknowledgedRowGreysUntilItsNextViolation) {
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  connectToServer();
  AlarmsWindow& window = alarms();
  server.send(limitCapture({1, 2, 10}), 50);
  ASSERT_TRUE(recordsArrive(3));
  ASSERT_EQ(window.table()->rowCount(), 2);

  window.table()->selectRow(0);  // red low
  QTest::mouseClick(window.acknowledgeButton(), Qt::LeftButton);
  EXPECT_TRUE(window.isGreyed(0));
  EXPECT_FALSE(window.isGreyed(1));

  // Another alarm's violation leaves it grey; a new row comes in between.
  server.send(limitCapture({3, 24}), 50);
  ASSERT_TRUE(recordsArrive(5));
  EXPECT_EQ(alarmRows(),
            (QStringList{
                QStringLiteral("-Z SolarVolt\tred\tlow\t1\t1\t2014-01-19 00:01:00\t1\t"
                               "2014-01-19 00:01:00\t0.03\t0.0625\tV"),
                QStringLiteral("-Z SolarVolt\tred\thigh\t1\t5\t2014-01-19 00:02:00\t5\t"
                               "2014-01-19 00:02:00\t0.75\t0.625\tV"),
                QStringLiteral("-Z SolarVolt\tyellow\tlow\t2\t2\t2014-01-19 00:02:00\t4\t"
                               "2014-01-19 00:01:00\t0.06\t0.125\tV"),
            }));
  EXPECT_TRUE(window.isGreyed(0));
  EXPECT_FALSE(window.isGreyed(1));
  // Its own next violation brings it back.
  server.send(limitCapture({1}), 50);
  ASSERT_TRUE(recordsArrive(6));
  EXPECT_FALSE(window.isGreyed(0));
  EXPECT_EQ(window.table()->item(0, AlarmsWindow::CountColumn)->text(), QStringLiteral("2"));
  form->menus().disconnectAction->trigger();
}

// Rows selected with Ctrl stay selected while live beacons come in, a new
// row between them included, and Acknowledge greys them all.
TEST_F(WindowLimitsTest, ASelectionOfSeveralAlarmsOutlivesLiveUpdates) {
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  connectToServer();
  AlarmsWindow& window = alarms();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  server.send(limitCapture({1, 3}), 50);
  ASSERT_TRUE(recordsArrive(2));
  QTableWidget* table = window.table();
  ASSERT_EQ(table->rowCount(), 2);  // red low, yellow low
  const auto click = [table](int row, Qt::KeyboardModifiers keys) {
    const QRect cell = table->visualItemRect(table->item(row, AlarmsWindow::ParameterColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, keys, cell.center());
  };
  click(0, {});
  click(1, Qt::ControlModifier);
  ASSERT_EQ(table->selectionModel()->selectedRows().size(), 2);
  // Ctrl let go, as the next beacons find it.
  QTest::keyRelease(window.windowHandle(), Qt::Key_Control);
  ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);

  server.send(limitCapture({24}), 50);  // red high, listed between them
  ASSERT_TRUE(recordsArrive(3));
  ASSERT_EQ(table->rowCount(), 3);
  QList<int> selected;
  for (const QModelIndex& index : table->selectionModel()->selectedRows())
    selected.append(index.row());
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (QList<int>{0, 2}));

  QTest::mouseClick(window.acknowledgeButton(), Qt::LeftButton);
  EXPECT_TRUE(window.isGreyed(0));
  EXPECT_FALSE(window.isGreyed(1));
  EXPECT_TRUE(window.isGreyed(2));
  form->menus().disconnectAction->trigger();
}

// The columns are fitted when rows come or go, not at every beacon: a
// column sized by hand stays as it is while only the counts change.
TEST_F(WindowLimitsTest, AlarmColumnsAreFittedWhenRowsComeNotAtEveryBeacon) {
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}}));
  connectToServer();
  AlarmsWindow& window = alarms();
  server.send(limitCapture({1}), 50);
  ASSERT_TRUE(recordsArrive(1));
  QHeaderView* header = window.table()->horizontalHeader();
  const int fitted = header->sectionSize(AlarmsWindow::ParameterColumn);
  header->resizeSection(AlarmsWindow::ParameterColumn, fitted + 77);

  server.send(limitCapture({1, 10}), 50);  // the same alarm again, and a beacon within
  ASSERT_TRUE(recordsArrive(3));
  EXPECT_EQ(window.table()->item(0, AlarmsWindow::CountColumn)->text(), QStringLiteral("2"));
  EXPECT_EQ(header->sectionSize(AlarmsWindow::ParameterColumn), fitted + 77);

  // A count that gains a digit widens its column, and only that one.
  header->resizeSection(AlarmsWindow::CountColumn, 1);
  server.send(limitCapture({1, 1, 1, 1, 1, 1, 1, 1}), 50);
  ASSERT_TRUE(recordsArrive(11));
  EXPECT_EQ(window.table()->item(0, AlarmsWindow::CountColumn)->text(), QStringLiteral("10"));
  EXPECT_GT(header->sectionSize(AlarmsWindow::CountColumn),
            window.table()->fontMetrics().horizontalAdvance(QStringLiteral("10")));
  EXPECT_EQ(header->sectionSize(AlarmsWindow::ParameterColumn), fitted + 77);

  server.send(limitCapture({24}), 50);  // a new alarm
  ASSERT_TRUE(recordsArrive(12));
  ASSERT_EQ(window.table()->rowCount(), 2);
  EXPECT_EQ(header->sectionSize(AlarmsWindow::ParameterColumn), fitted);
  form->menus().disconnectAction->trigger();
}

// An edit in the Limits window is used at once; an edit the file would
// refuse is refused in its cell with the reason.
TEST_F(WindowLimitsTest, AnEditIsUsedAtOnceAndABadOneIsRefusedWithItsReason) {
  openRamp();
  show(10);  // 0.3125
  form->menus().limitsAction->trigger();
  LimitsWindow& editor = *form->limitsWindow();
  AlarmsWindow& window = alarms();
  const int tableRow = editor.tableRowOf(kSolarVolt);
  ASSERT_GE(tableRow, 0);
  EXPECT_EQ(editor.tableRowOf(62), -1) << "a call row has no limits";
  QTableWidgetItem* redHigh = editor.table()->item(tableRow, LimitsWindow::RedHighColumn);
  QTableWidgetItem* redLow = editor.table()->item(tableRow, LimitsWindow::RedLowColumn);

  redHigh->setText(QStringLiteral("0.3"));
  EXPECT_EQ(form->grid().limitLevel(kSolarVolt), LimitLevel::Red);
  const QString shown = form->panel().row(kSolarVolt).valueText;
  EXPECT_EQ(value(kSolarVolt), kUp + shown);
  EXPECT_EQ(window.table()->rowCount(), 1);
  EXPECT_EQ(window.table()->item(0, AlarmsWindow::CountColumn)->text(), QStringLiteral("15"));

  struct Refused {
    QTableWidgetItem* cell;
    QString text;
    QString reason;
  };
  const Refused refused[] = {
      {redLow, QStringLiteral("abc"),
       QStringLiteral("-Z SolarVolt red_low: 'abc' is not a number")},
      {redLow, QStringLiteral("inf"),
       QStringLiteral("-Z SolarVolt red_low: 'inf' is not a number")},
      {redLow, QStringLiteral("0.5"),
       QStringLiteral("-Z SolarVolt: a low limit is above a high limit")},
      {editor.table()->item(tableRow, LimitsWindow::YellowHighColumn), QStringLiteral("0.4"),
       QStringLiteral("-Z SolarVolt: yellow_high is above red_high")},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text.toStdString());
    r.cell->setText(r.text);
    EXPECT_EQ(editor.noteLabel()->text(), QStringLiteral("Refused: ") + r.reason);
    EXPECT_EQ(r.cell->toolTip(), QStringLiteral("Refused: ") + r.reason);
    EXPECT_EQ(form->limitWatch().limits(), limitsOf({{kSolarVolt, {-kNone, -kNone, kNone, 0.3}}}));
  }
  EXPECT_TRUE(redLow->text().isEmpty());

  // An emptied cell is no limit.
  redHigh->setText(QString());
  EXPECT_FALSE(form->limitWatch().active());
  EXPECT_EQ(value(kSolarVolt), shown);
  EXPECT_EQ(window.table()->rowCount(), 0);
}

// Save writes the limits in use to the file shown; a failed write says why
// and keeps the old file.
TEST_F(WindowLimitsTest, SaveWritesTheFileAndAFailedSaveKeepsTheOldOne) {
  const QString file = path(QStringLiteral("limits.csv"));
  writeText(file, "parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,,10\n");
  ASSERT_TRUE(form->useLimitsFile(file));
  form->menus().limitsAction->trigger();
  LimitsWindow& editor = *form->limitsWindow();
  editor.table()
      ->item(editor.tableRowOf(kSolarVolt), LimitsWindow::YellowLowColumn)
      ->setText(QStringLiteral("0.125"));
  QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(file) + QStringLiteral(" has been written"));
  EXPECT_EQ(editor.noteLabel()->text(), form->statusLine()->text());
  // A parameter without a line gets one at the end.
  EXPECT_EQ(readAll(file),
            "parameter,red_low,yellow_low,yellow_high,red_high\n"
            "El,,,,10\n"
            "-Z SolarVolt,,0.125,,\n");

  testing_support::SmallDisk disk;
  if (!disk.failure().isEmpty()) GTEST_SKIP() << disk.failure().toStdString();
  const QString full = disk.path(QStringLiteral("limits.csv"));
  writeText(full, readAll(file));
  ASSERT_TRUE(form->useLimitsFile(full));
  ASSERT_EQ(disk.fill(), QString());
  editor.table()
      ->item(editor.tableRowOf(kEl), LimitsWindow::RedHighColumn)
      ->setText(QStringLiteral("20"));
  QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(full) +
                QStringLiteral(" could not be written: No space left on device"));
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), kStatusErrorRed);
  EXPECT_EQ(editor.noteLabel()->text(), form->statusLine()->text());
  EXPECT_EQ(readAll(full), readAll(file));
}

// A file written by hand keeps what Save has no say over: its comments,
// blank lines and the lines left out as unreadable stay where they were,
// and so does each parameter's line whose limits were not edited; an edited
// one changes in its place.
TEST_F(WindowLimitsTest, SaveKeepsTheCommentsAndUnreadableLinesOfAFileWrittenByHand) {
  const QString file = path(QStringLiteral("limits.csv"));
  const QByteArray handWritten =
      readAll(QStringLiteral(KWEL_SAMPLES_DIR "/../tests/limits/hand-written-limits.csv"));
  writeText(file, handWritten);
  ASSERT_TRUE(form->useLimitsFile(file));
  ASSERT_EQ(form->limitWatch().limits().count(), 3);
  form->menus().limitsAction->trigger();
  LimitsWindow& editor = *form->limitsWindow();
  const auto edit = [&editor](int row, int column, const char* text) {
    editor.table()->item(editor.tableRowOf(row), column)->setText(QString::fromLatin1(text));
  };
  edit(kSolarVolt, LimitsWindow::YellowLowColumn, "0.1");
  edit(parameterRowNamed("-Z Temp"), LimitsWindow::RedLowColumn, "");
  edit(kEl, LimitsWindow::RedHighColumn, "90");
  QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(file) + QStringLiteral(" has been written"));
  QByteArray expected = handWritten;
  expected.replace("-Z SolarVolt,0.0625,0.125,0.5,0.625", "-Z SolarVolt,0.0625,0.1,0.5,0.625");
  expected.replace("\"minus_z_temp_c\",-40,-30,60,70", "minus_z_temp_c,,-30,60,70");
  expected += "El,,,,90\n";
  EXPECT_EQ(readAll(file).toStdString(), expected.toStdString());

  // Read again, it gives what the window had, and leaves out what it did.
  const LimitReading again = readLimitFile(file.toStdString());
  EXPECT_EQ(again.limits, form->limitWatch().limits());
  EXPECT_EQ(again.leftOut, 3);
  // Saved again unchanged, not a byte moves.
  QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
  EXPECT_EQ(readAll(file).toStdString(), expected.toStdString());
}

// The editor's parameter column shows every name whole, at the window's
// first size and widened.
TEST_F(WindowLimitsTest, TheEditorShowsEveryParameterNameWhole) {
  form->menus().limitsAction->trigger();
  LimitsWindow& editor = *form->limitsWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QTableWidget* table = editor.table();
  const int longest = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(
      LimitsWindow::ParameterColumn);
  const int longestName =
      table->fontMetrics().horizontalAdvance(QStringLiteral("timeToNextContactBoundary"));
  ASSERT_GT(longest, longestName);
  for (const int width : {editor.width(), editor.width() + 300}) {
    editor.resize(width, editor.height());
    QTest::qWait(10);
    EXPECT_GE(table->columnWidth(LimitsWindow::ParameterColumn), longest) << width;
    // And the four limits beside it, at the first size too.
    EXPECT_LE(table->horizontalHeader()->sectionViewportPosition(LimitsWindow::RedHighColumn) +
                  table->columnWidth(LimitsWindow::RedHighColumn),
              table->viewport()->width())
        << width;
  }
}

// An acknowledgement holds until its own row gets worse or its own limit
// changes: editing another limit, of another parameter or of its own,
// leaves it grey.
TEST_F(WindowLimitsTest, AnAcknowledgementHoldsUntilItsOwnRowGetsWorseOrItsLimitChanges) {
  openRamp();
  form->applyLimits(limitsOf({{kSolarVolt, kSolarLimits}, {kEl, {-kNone, -kNone, 12, kNone}}}));
  AlarmsWindow& window = alarms();
  QTableWidget* table = window.table();
  ASSERT_EQ(table->rowCount(), 5);
  table->selectAll();
  QTest::mouseClick(window.acknowledgeButton(), Qt::LeftButton);
  // The greyed rows by parameter, level and direction.
  const auto greyed = [&window, table] {
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
      if (window.isGreyed(row))
        rows.append(QStringList{table->item(row, AlarmsWindow::ParameterColumn)->text(),
                                table->item(row, AlarmsWindow::LevelColumn)->text(),
                                table->item(row, AlarmsWindow::SideColumn)->text()}
                        .join(u' '));
    return rows;
  };
  const QStringList all{
      QStringLiteral("-Z SolarVolt red low"), QStringLiteral("-Z SolarVolt red high"),
      QStringLiteral("-Z SolarVolt yellow low"), QStringLiteral("-Z SolarVolt yellow high"),
      QStringLiteral("El yellow high")};
  ASSERT_EQ(greyed(), all);

  form->menus().limitsAction->trigger();
  LimitsWindow& editor = *form->limitsWindow();
  const auto edit = [&editor](int row, int column, const char* text) {
    editor.table()->item(editor.tableRowOf(row), column)->setText(QString::fromLatin1(text));
  };
  // Another parameter's limit, and one of El's that no beacon crosses.
  edit(parameterRowNamed("-Z Temp"), LimitsWindow::RedHighColumn, "70");
  edit(kEl, LimitsWindow::RedHighColumn, "20");
  EXPECT_EQ(greyed(), all);
  // Red high at 0.7: its own limit changed, and raws 21 and 22 (0.66, 0.69)
  // are now yellow high, beyond what was acknowledged there.
  edit(kSolarVolt, LimitsWindow::RedHighColumn, "0.7");
  EXPECT_EQ(greyed(), (QStringList{QStringLiteral("-Z SolarVolt red low"),
                                   QStringLiteral("-Z SolarVolt yellow low"),
                                   QStringLiteral("El yellow high")}));
  // Yellow low moved: the same beacons, but not the limit acknowledged.
  edit(kSolarVolt, LimitsWindow::YellowLowColumn, "0.1");
  EXPECT_EQ(greyed(), (QStringList{QStringLiteral("-Z SolarVolt red low"),
                                   QStringLiteral("El yellow high")}));
  // Moved back, it stays as it is now: acknowledged again or not at all.
  edit(kSolarVolt, LimitsWindow::YellowLowColumn, "0.125");
  EXPECT_EQ(greyed(), (QStringList{QStringLiteral("-Z SolarVolt red low"),
                                   QStringLiteral("El yellow high")}));
}

// A limits file that could not be read at start-up is not Save's to
// replace: an edit and Save leave it as it was and ask for a file. A
// default file not there yet is Save's to make, its folder too.
TEST_F(WindowLimitsTest, SaveKeepsALimitsFileThatCouldNotBeReadAtStartUp) {
  // A window started with this configuration folder, El's red_high edited
  // to 10 and saved.
  const auto startEditAndSave = [this](MainWindow& window, const QString& config) {
    window.useSettings(
        std::make_unique<QSettings>(config + QStringLiteral(".ini"), QSettings::IniFormat));
    window.startUp(dir.path(), config);
    window.menus().limitsAction->trigger();
    LimitsWindow& editor = *window.limitsWindow();
    editor.table()
        ->item(editor.tableRowOf(kEl), LimitsWindow::RedHighColumn)
        ->setText(QStringLiteral("10"));
    QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
  };

  const QString config = path(QStringLiteral("config"));
  ASSERT_TRUE(QDir().mkpath(config));
  const QString file = QDir(config).filePath(QStringLiteral("limits.csv"));
  QByteArray large("parameter,red_low,yellow_low,yellow_high,red_high\n");
  while (large.size() <= static_cast<qsizetype>(kMaxLimitFileBytes))
    large += "# the station's own notes, kept by hand\n";
  writeText(file, large);
  MainWindow window(QLocale::c());
  startEditAndSave(window, config);
  EXPECT_EQ(readAll(file), large);
  EXPECT_EQ(window.statusLine()->palette().color(QPalette::Text), kStatusErrorRed);
  EXPECT_TRUE(window.statusLine()->text().contains(u"open one first"))
      << window.statusLine()->text().toStdString();

  MainWindow fresh(QLocale::c());
  startEditAndSave(fresh, path(QStringLiteral("fresh/kwel")));
  EXPECT_EQ(readAll(path(QStringLiteral("fresh/kwel/limits.csv"))),
            "parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,,10\n");
}

// The age of the last beacon in the live status, and the warning after
// five minutes of silence while connected; with an orbit, only while the
// satellite is above the minimum elevation. The clock is fed.
TEST_F(WindowLimitsTest, ASilentSatelliteIsWarnedOfOnlyWhileItIsUp) {
  const std::optional<Pass> pass = sampleOrbitsFirstPass();
  ASSERT_TRUE(pass);
  // An hour before the pass: the satellite is below the horizon.
  std::int64_t now = pass->aosMs - 3600 * 1000;
  form->setClock([&now] { return now; });
  const auto statusShows = [&](const QString& text) {
    return waitUntil([&] { return form->statusLine()->text().contains(text); }, 5000);
  };
  const auto warned = [&] {
    return form->statusLine()->palette().color(QPalette::Text) == kStatusErrorRed;
  };

  connectToServer();
  server.send(test::beaconFrame(1), 50);
  ASSERT_TRUE(recordsArrive(1));
  EXPECT_FALSE(form->statusLine()->text().contains(u"last beacon"));
  now += 42 * 1000;
  EXPECT_TRUE(statusShows(QStringLiteral("; last beacon 00:42 ago")))
      << form->statusLine()->text().toStdString();
  EXPECT_FALSE(warned());
  now += 5 * 60 * 1000;
  EXPECT_TRUE(statusShows(QStringLiteral("; no beacon for 05:42")))
      << form->statusLine()->text().toStdString();
  EXPECT_TRUE(warned());
  // A beacon ends the warning.
  server.send(test::beaconFrame(2), 50);
  ASSERT_TRUE(recordsArrive(2));
  EXPECT_FALSE(form->statusLine()->text().contains(u"no beacon"));
  EXPECT_FALSE(warned());

  // With the orbit, silence below the horizon is expected: only the age.
  ASSERT_TRUE(form->applyOrbitChoice(sampleOrbit()));
  now += 6 * 60 * 1000;
  EXPECT_TRUE(statusShows(QStringLiteral("; last beacon 06:00 ago")))
      << form->statusLine()->text().toStdString();
  EXPECT_FALSE(warned());
  // In the pass it is warned of.
  now = (pass->aosMs + pass->losMs) / 2;
  ASSERT_TRUE(waitUntil([&] { return warned(); }, 5000))
      << form->statusLine()->text().toStdString();
  EXPECT_TRUE(form->statusLine()->text().contains(u"; no beacon for "));
  form->menus().disconnectAction->trigger();
  EXPECT_FALSE(form->statusLine()->text().contains(u"no beacon"));
}

// The silence warning shows whenever it applies: a notice shown since
// stays a while, then gives way to it, and not only until the next beacon.
TEST_F(WindowLimitsTest, ASilenceWarningReturnsAfterAnotherNotice) {
  std::int64_t now = 0;
  form->setClock([&now] { return now; });
  const auto statusShows = [&](const QString& text) {
    return waitUntil([&] { return form->statusLine()->text().contains(text); }, 5000);
  };
  connectToServer();
  server.send(test::beaconFrame(1), 50);
  ASSERT_TRUE(recordsArrive(1));
  now += 6 * 60 * 1000;
  ASSERT_TRUE(statusShows(QStringLiteral("; no beacon for 06:00")))
      << form->statusLine()->text().toStdString();

  // A notice while silent: it is read first, then the warning is back.
  const QString file = path(QStringLiteral("limits.csv"));
  writeText(file, "parameter,red_low,yellow_low,yellow_high,red_high\nEl,,,,10\n");
  ASSERT_TRUE(form->useLimitsFile(file));
  const QString notice = form->statusLine()->text();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("Limits of 1 parameter in use")))
      << notice.toStdString();
  QTest::qWait(1500);
  EXPECT_EQ(form->statusLine()->text(), notice);
  now += 30 * 1000;
  EXPECT_TRUE(statusShows(QStringLiteral("; no beacon for 06:30")))
      << form->statusLine()->text().toStdString();
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), kStatusErrorRed);
  form->menus().disconnectAction->trigger();
}

}  // namespace
}  // namespace kwel
