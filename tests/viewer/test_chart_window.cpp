// SPDX-License-Identifier: GPL-3.0-or-later
// The chart in the main window, driven as a person would: a click on a bar
// shows its beacon, the cursor follows the scroll bar, the time axis and its
// labels over a day boundary and two passes, images saved and read back,
// the copied values and the statistics line.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "model/display_formats.h"
#include "viewer/custom_plot.h"
#include "window_fixtures.h"

QT_BEGIN_NAMESPACE
// Failures show the texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kwel::test {
namespace {

Bytes stampAt(const std::string& stamp) {
  return kissFrame(stationContent(stamp + ";123.4;12.5;1"));
}

// A beacon whose row 19 holds raw / 32 V and row 64 (Call1_lastRx) minutes.
Bytes beaconWith(int raw, std::uint32_t lastHeard = 0) {
  Bytes content = beaconContent();
  setAt(content, 67, {static_cast<std::uint8_t>(raw)});
  setAt(content, 180,
        {static_cast<std::uint8_t>(lastHeard >> 24), static_cast<std::uint8_t>(lastHeard >> 16),
         static_cast<std::uint8_t>(lastHeard >> 8), static_cast<std::uint8_t>(lastHeard)});
  return kissFrame(content);
}

std::string stampText(int day, int secondOfDay) {
  char text[40];
  std::snprintf(text, sizeof text, "2014-01-%02d %02d:%02d:%02d.000 UTC", day, secondOfDay / 3600,
                secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

// One beacon without a stamp, then two passes of 60 beacons 10 s apart: the
// first before midnight on 19 January, the second two hours later on the 20th.
Bytes twoPassesOverMidnight() {
  Bytes bytes = beaconWith(200);
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 60; ++k) {
      const int second = pass == 0 ? 23 * 3600 + 50 * 60 + k * 10 : 1 * 3600 + 40 * 60 + k * 10;
      bytes = concat(
          {bytes, stampAt(stampText(pass == 0 ? 19 : 20, second)), beaconWith(1 + pass * 60 + k)});
    }
  }
  return bytes;
}

class ChartWindowTest : public WindowTest {
 protected:
  HistoryChart& chart() const { return form->chart(); }
  QCustomPlot* plot() const { return chart().plot(); }
  void replot() const { plot()->replot(QCustomPlot::rpImmediateRefresh); }
  QPoint pixelOf(int beacon) const {
    return QPointF(plot()->xAxis->coordToPixel(chart().keyOf(beacon)),
                   plot()->axisRect()->rect().center().y())
        .toPoint();
  }
  void openBytes(const Bytes& bytes) {
    const QString file = path(QStringLiteral("chart.kss"));
    writeBytes(file, bytes);
    open({file});
    replot();
  }

  // The labels along the time axis, with where they stand (plot pixels).
  void expectReadableLabels() const {
    const QVector<double> ticks = plot()->xAxis->tickVector();
    const QVector<QString> labels = plot()->xAxis->tickVectorLabels();
    ASSERT_GE(labels.size(), 3);
    const QFontMetrics metrics(plot()->xAxis->tickLabelFont());
    const QRect box = form->barsCheck()->geometry().translated(-chart().pos());
    for (qsizetype i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(labels[i].toStdString());
      EXPECT_FALSE(labels[i].isEmpty());
      if (i > 0) {
        EXPECT_NE(labels[i], labels[i - 1]) << "neighbours never read the same";
      }
      // Nothing under "B".
      const double x =
          plot()->mapTo(&chart(), QPoint(0, 0)).x() + plot()->xAxis->coordToPixel(ticks[i]);
      double half = 0;
      for (const QString& line : labels[i].split(u'\n'))
        half = std::max(half, metrics.horizontalAdvance(line) / 2.0);
      EXPECT_TRUE(x + half <= box.left() || x - half >= box.right() + 1) << x;
    }
  }
};

TEST_F(ChartWindowTest, AClickOnTheChartShowsThatBeacon) {
  open({capture(QStringLiteral("a.kss"), 50)});
  replot();
  QScrollBar* bar = form->beaconScrollBar();
  for (const HistoryChart::TimeAxis axis :
       {HistoryChart::TimeAxis::ByBeacon, HistoryChart::TimeAxis::ByReceptionTime}) {
    chart().setTimeAxis(axis);
    replot();
    for (const int beacon : {37, 1, 50}) {
      SCOPED_TRACE(beacon);
      QTest::mouseClick(plot(), Qt::LeftButton, {}, pixelOf(beacon));
      EXPECT_EQ(bar->value(), beacon) << "the scroll bar follows";
      EXPECT_EQ(counter(), QStringLiteral("#%1 / 50").arg(beacon));
      EXPECT_EQ(value(19), twoDecimals(beacon / 32.0, QLocale::c()));
      EXPECT_EQ(chart().cursorBeacon(), beacon);
      EXPECT_NEAR(chart().cursorPixel(), pixelOf(beacon).x(), 1);
    }
  }
  // A drag pans and shows no other beacon.
  chart().setTimeAxis(HistoryChart::TimeAxis::ByBeacon);
  plot()->xAxis->setRange(10.5, 30.5);
  replot();
  const QPoint from = pixelOf(20);
  QTest::mousePress(plot(), Qt::LeftButton, {}, from);
  QTest::mouseMove(plot(), from + QPoint(60, 0));
  QTest::mouseRelease(plot(), Qt::LeftButton, {}, from + QPoint(60, 0));
  EXPECT_EQ(bar->value(), 50);
  // The hover read-out names the unit.
  EXPECT_TRUE(chart().readoutAt(pixelOf(20)).endsWith(u" V")) << "row 19 is in volts";
}

TEST_F(ChartWindowTest, TheCursorFollowsEveryStep) {
  open({capture(QStringLiteral("a.kss"), 200)});
  replot();
  QScrollBar* bar = form->beaconScrollBar();
  ASSERT_EQ(bar->value(), 1);
  EXPECT_EQ(chart().cursorBeacon(), 1);
  double before = chart().cursorPixel();
  for (int step = 2; step <= 5; ++step) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(chart().cursorBeacon(), step);
    EXPECT_GT(chart().cursorPixel(), before) << "the line moves right with the beacon";
    before = chart().cursorPixel();
  }
  // Drawn where it says, over the plot.
  const QImage image = plot()->toPixmap().toImage();
  EXPECT_EQ(image.pixelColor(static_cast<int>(std::lround(chart().cursorPixel())),
                             plot()->axisRect()->top() + 5),
            QColor(0xC0, 0x30, 0x30));
  // Zoomed in, a step out of the view brings the view to the cursor.
  plot()->xAxis->setRange(0.5, 20.5);
  bar->setValue(150);
  EXPECT_TRUE(chart().cursorShown());
  EXPECT_TRUE(plot()->xAxis->range().contains(150));
  EXPECT_NEAR(plot()->xAxis->range().size(), 20, 1e-9) << "the zoom stays";
  // A new charted parameter keeps the cursor where it is.
  clickOption(3);
  EXPECT_EQ(chart().cursorBeacon(), 150);
  EXPECT_TRUE(chart().cursorShown());
}

TEST_F(ChartWindowTest, LabelsAcrossMidnightAndTwoPassesByBeacon) {
  openBytes(twoPassesOverMidnight());
  ASSERT_EQ(chart().pointCount(), 121);
  const QString jan19 = QLocale::c().toString(QDate(2014, 1, 19), QLocale::ShortFormat);
  const QString jan20 = QLocale::c().toString(QDate(2014, 1, 20), QLocale::ShortFormat);
  // The second pass begins at beacon 62 and is marked between 61 and 62.
  EXPECT_EQ(chart().passStartBeacons(), std::vector<int>{62});
  for (const bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed on the change of pass" : "whole load");
    if (zoomed) plot()->xAxis->setRange(52.5, 72.5);
    replot();
    expectReadableLabels();
    const QVector<QString> labels = plot()->xAxis->tickVectorLabels();
    // Labels of a load over two days carry the date of the first and of the
    // first of the new day.
    const auto dated = [&](const QString& date) {
      return std::count_if(labels.begin(), labels.end(),
                           [&](const QString& label) { return label.endsWith(u'\n' + date); });
    };
    if (!zoomed) {
      EXPECT_EQ(dated(jan19), 1) << labels.join(u'|').toStdString();
    }
    EXPECT_EQ(dated(jan20), 1) << labels.join(u'|').toStdString();
  }
  // Ten points of one pass, 10 s apart: times to the second, all different.
  plot()->xAxis->setRange(20.5, 30.5);
  replot();
  expectReadableLabels();
  EXPECT_EQ(plot()->xAxis->tickVectorLabels().front().split(u'\n').front().size(), 8) << "HH:mm:ss";
}

TEST_F(ChartWindowTest, ByReceptionTimeLeavesOutUnstampedBeaconsAndSaysSo) {
  openBytes(twoPassesOverMidnight());
  chart().contextMenu();
  chart().byTimeAction()->trigger();
  EXPECT_EQ(chart().timeAxis(), HistoryChart::TimeAxis::ByReceptionTime);
  EXPECT_TRUE(chart().byTimeAction()->isChecked());
  EXPECT_FALSE(chart().byBeaconAction()->isChecked());
  replot();
  EXPECT_EQ(chart().unstampedCount(), 1);
  EXPECT_EQ(chart().notice(), u"1 beacon without a reception time is left out");
  EXPECT_EQ(plot()->plottable(0)->interface1D()->dataCount(), 120);
  EXPECT_TRUE(std::isnan(chart().keyOf(1)));
  // The keys are times: from 23:59:50 to 01:40:00 between the passes.
  EXPECT_EQ(chart().keyOf(62) - chart().keyOf(61), 6010 * 1000.0);
  expectReadableLabels();
  const QString jan20 = QLocale::c().toString(QDate(2014, 1, 20), QLocale::ShortFormat);
  const QVector<QString> labels = plot()->xAxis->tickVectorLabels();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QString& label) {
    return label.endsWith(u'\n' + jan20);
  })) << labels.join(u'|').toStdString();
  // No pass marks on a time axis: the gap itself shows.
  chart().byBeaconAction()->trigger();
  EXPECT_EQ(chart().timeAxis(), HistoryChart::TimeAxis::ByBeacon);
  EXPECT_TRUE(chart().notice().isEmpty());
  EXPECT_EQ(chart().keyOf(1), 1);
}

TEST_F(ChartWindowTest, SavesEachKindOfImageAndReadsItBack) {
  open({capture(QStringLiteral("a.kss"), 30)});
  replot();
  const QSize chartSize = chart().size();
  QString chosen;
  chart().setSaveDialog([&](QWidget*, const QString& suggested) -> std::optional<QString> {
    EXPECT_EQ(suggested, path(QStringLiteral("a.minus_z_solar_volt_v.png")))
        << "beside the capture, named after the parameter";
    return chosen;
  });
  for (const char* name : {"chart.png", "chart.svg", "chart.pdf"}) {
    SCOPED_TRACE(name);
    chosen = path(QString::fromLatin1(name));
    chart().saveImageAction()->trigger();
    EXPECT_EQ(form->statusLine()->text(), chosen + u" has been written"_qs);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 1000);
    if (chosen.endsWith(u".png")) {
      const QImage image = QImage::fromData(bytes, "png");
      ASSERT_FALSE(image.isNull());
      EXPECT_GE(image.width(), chartSize.width());
      EXPECT_GE(image.height(), chartSize.height());
      // Not one colour: the bars are in it.
      EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2), image.pixelColor(2, 2));
    } else if (chosen.endsWith(u".svg")) {
      QXmlStreamReader xml(bytes);
      while (!xml.atEnd()) xml.readNext();
      EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
      QSvgRenderer svg(bytes);
      ASSERT_TRUE(svg.isValid());
      EXPECT_GE(svg.defaultSize().width(), chartSize.width());
      EXPECT_GE(svg.defaultSize().height(), chartSize.height());
      EXPECT_TRUE(bytes.contains("<path") || bytes.contains("<polyline"));
    } else {
      EXPECT_TRUE(bytes.startsWith("%PDF-"));
      const QRegularExpressionMatch box =
          QRegularExpression(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))"))
              .match(QString::fromLatin1(bytes));
      ASSERT_TRUE(box.hasMatch());
      EXPECT_GE(box.captured(1).toDouble(), chartSize.width());
      EXPECT_GE(box.captured(2).toDouble(), chartSize.height());
    }
  }
  // A file that cannot be written: the status says why and the old file
  // stays as it was.
  const QString old = path(QStringLiteral("chart.png"));
  QFile oldFile(old);
  ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
  const QByteArray oldBytes = oldFile.readAll();
  oldFile.close();
  chosen = old + u"/inside.png"_qs;
  chart().saveImageAction()->trigger();
  EXPECT_TRUE(form->statusLine()->text().startsWith(chosen + u" could not be written: "_qs))
      << form->statusLine()->text().toStdString();
  ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(oldFile.readAll(), oldBytes);
  // A cancelled dialog writes nothing and says nothing.
  form->statusLine()->clear();
  chart().setSaveDialog([](QWidget*, const QString&) { return std::optional<QString>(); });
  chart().saveImageAction()->trigger();
  EXPECT_TRUE(form->statusLine()->text().isEmpty());
}

TEST_F(ChartWindowTest, CopyValuesPutsTheValuesInViewOnTheClipboard) {
  const QString file = path(QStringLiteral("c.kss"));
  writeBytes(file, concat({beaconWith(64), stampAt(stampText(19, 3600)), beaconWith(80),
                           stampAt(stampText(19, 3607)), beaconWith(96), beaconWith(112)}));
  open({file});
  chart().copyValuesAction()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            u"beacon\treception\t-Z SolarVolt (V)\n"
            "1\t\t2\n"
            "2\t2014-01-19 01:00:00.000 UTC\t2.5\n"
            "3\t2014-01-19 01:00:07.000 UTC\t3\n"
            "4\t2014-01-19 01:00:07.000 UTC\t3.5\n");
  EXPECT_EQ(form->statusLine()->text(), u"4 values copied to the clipboard");
  // On the time axis the unstamped beacon is not in view.
  chart().byTimeAction()->trigger();
  chart().copyValuesAction()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 4);
  EXPECT_FALSE(QApplication::clipboard()->text().contains(u"\n1\t"));
}

TEST_F(ChartWindowTest, StatisticsOfThePointsInView) {
  const QString file = path(QStringLiteral("s.kss"));
  // 2, 4, 4, 6 V, then five of 1 V; last-heard times an hour and a day apart.
  const std::uint32_t day = 23'000'000;
  Bytes bytes =
      concat({stampAt(stampText(19, 60)), beaconWith(64, day), stampAt(stampText(19, 120)),
              beaconWith(128, day + 60), stampAt(stampText(19, 180)), beaconWith(128, day + 1440),
              stampAt(stampText(19, 240)), beaconWith(192, day + 1440)});
  for (int k = 0; k < 5; ++k) bytes = concat({bytes, beaconWith(32, day + 1440)});
  writeBytes(file, bytes);
  open({file});
  replot();
  QLabel* line = chart().statisticsLabel();
  EXPECT_TRUE(line->isVisible());
  EXPECT_TRUE(form->chartFrame()->isAncestorOf(line)) << "in the chart frame";
  EXPECT_EQ(line->text(),
            u"min 1.00 V   max 6.00 V   mean 2.333 V   std. dev. 1.764 V   (9 beacons)");
  // Zoomed to the fourth to the eighth: only they count.
  plot()->xAxis->setRange(3.5, 8.5);
  EXPECT_EQ(chart().beaconsInView(), (std::vector<int>{4, 5, 6, 7, 8}));
  EXPECT_EQ(line->text(),
            u"min 1.00 V   max 6.00 V   mean 2.000 V   std. dev. 2.000 V   (5 beacons)");

  // A date row: dates on its value axis and in its statistics, the values
  // themselves as they were.
  clickOption(64);
  replot();
  EXPECT_EQ(chart().valueAt(1), day);
  const QLocale c = QLocale::c();
  EXPECT_TRUE(line->text().startsWith(u"min "_qs + minuteDate(day, c) + u"   max "_qs +
                                      minuteDate(day + 1440, c)))
      << line->text().toStdString();
  // One date alone: an hour either side of it.
  plot()->xAxis->setRange(4.5, 9.5);
  EXPECT_NEAR(plot()->yAxis->range().lower, day + 1440 - 60, 1e-6);
  EXPECT_NEAR(plot()->yAxis->range().upper, day + 1440 + 60, 1e-6);
  chart().resetView();
  replot();
  const QVector<QString> values = plot()->yAxis->tickVectorLabels();
  ASSERT_FALSE(values.isEmpty());
  for (const QString& label : values) {
    SCOPED_TRACE(label.toStdString());
    EXPECT_TRUE(label.contains(u':') || label.contains(u"2013")) << "a time or a date";
    EXPECT_FALSE(label.contains(u"23000")) << "no raw minutes";
  }
}

}  // namespace
}  // namespace kwel::test
