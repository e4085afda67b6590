// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit a user chose, read with its errors worded for people; station
// values computed for beacons and what they say about the elements; the
// passes of a load with the beacons heard in each.
#include "model/orbit_beacons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "decode/utc_time.h"
#include "model/orbit_choice.h"

namespace kwel {
namespace {

constexpr const char* kIssName = "ISS (ZARYA)";
constexpr const char* kIssLine1 =
    "1 25544U 98067A   24122.50000000  .00016717  00000-0  30092-3 0  9995";
constexpr const char* kIssLine2 =
    "2 25544  51.6393 185.2133 0004514  68.4567  58.6301 15.50100107451230";
constexpr std::int64_t kEpochMs = 1714564800000;  // 2024-05-01 12:00 UTC
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

QString Q(const char* text) {
  return QString::fromUtf8(text);
}

QByteArray issText() {
  return QByteArray(kIssName) + '\n' + kIssLine1 + '\n' + kIssLine2 + '\n';
}

class OrbitFiles : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
  }
  OrbitContext iss() {
    OrbitReading reading =
        readOrbitChoice({write(Q("iss.tle"), issText()), {}, Q("52.52,13.40,35")});
    EXPECT_TRUE(reading.ok()) << reading.elementError.toStdString();
    return *reading.context;
  }

  QTemporaryDir dir;
};

TEST_F(OrbitFiles, ChoicesReadOrSayWhatIsWrong) {
  QByteArray badChecksum = issText();
  badChecksum[badChecksum.indexOf("9995") + 3] = '7';
  QByteArray malformed = issText();
  malformed.replace("51.6393", "51.6x93");
  const QString iss = write(Q("iss.tle"), issText());
  struct Case {
    const char* name;
    OrbitChoice choice;
    QString stationError;
    QString elementError;
    QStringList warnings;
    QString satellite;
  };
  const QString missing = dir.filePath(Q("missing.tle"));
  const Case cases[] = {
      {"by name, any case", {iss, Q("iss (zarya)"), Q("JO62qm")}, {}, {}, {}, Q(kIssName)},
      {"by number", {iss, Q("25544"), Q("52.5,13.4")}, {}, {}, {}, Q(kIssName)},
      {"wrong checksum: a warning, and on",
       {write(Q("sum.tle"), badChecksum), {}, Q("52.5,13.4")},
       {},
       {},
       {dir.filePath(Q("sum.tle")) + Q(": line 2: wrong checksum 7 (the line gives 5)")},
       Q(kIssName)},
      {"malformed field",
       {write(Q("bad.tle"), malformed), {}, Q("52.5,13.4")},
       {},
       dir.filePath(Q("bad.tle")) + Q(": line 3, column 9: inclination is not a number"),
       {dir.filePath(Q("bad.tle")) + Q(": line 3: wrong checksum 0 (the line gives 7)")},
       {}},
      {"no such set",
       {iss, Q("HUBBLE"), Q("52.5,13.4")},
       {},
       iss + Q(": no element set named or numbered 'HUBBLE' among the 1 read"),
       {},
       {}},
      {"binary junk",
       {write(Q("junk.tle"), QByteArray("\x01\x00\xff", 3)), {}, Q("52.5,13.4")},
       {},
       dir.filePath(Q("junk.tle")) + Q(": binary data, no element sets (a zero byte at offset 1)"),
       {},
       {}},
      {"missing file", {missing, {}, Q("52.5,13.4")}, {}, missing + Q(": "), {}, {}},
      // The station is read first: its error is the one said.
      {"latitude beyond 90", {missing, {}, Q("91,10")}, Q("station '91,10': "), {}, {}, {}},
      {"malformed locator", {iss, {}, Q("JO6")}, Q("station 'JO6': "), {}, {}, {}},
      // What was typed or named is shown without its control characters.
      {"control characters in the station",
       {iss, {}, Q("\x1b[2J,0")},
       Q("station '?[2J,0': latitude '?[2J' is not a number of degrees"),
       {},
       {},
       {}},
      {"control characters in the file's name",
       {dir.filePath(Q("e\x1b[2J\xc2\x9b.tle")), {}, Q("52.5,13.4")},
       {},
       dir.filePath(Q("e?[2J?.tle: ")),
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrbitReading reading = readOrbitChoice(c.choice);
    EXPECT_TRUE(reading.stationError.startsWith(c.stationError) &&
                (c.stationError.isEmpty() == reading.stationError.isEmpty()))
        << reading.stationError.toStdString();
    EXPECT_TRUE(reading.elementError.startsWith(c.elementError) &&
                (c.elementError.isEmpty() == reading.elementError.isEmpty()))
        << reading.elementError.toStdString();
    EXPECT_EQ(reading.warnings.join(u'\n').toStdString(), c.warnings.join(u'\n').toStdString());
    EXPECT_EQ(reading.ok(), !c.satellite.isEmpty());
    if (reading.ok()) {
      EXPECT_EQ(QString::fromStdString(reading.context->elements().name), c.satellite);
      EXPECT_EQ(epochText(*reading.context), QStringLiteral("2024-05-01 12:00:00 UTC"));
    }
  }
}

TEST_F(OrbitFiles, ComputedValuesAndWhatTheySayAboutTheElements) {
  const OrbitContext context = iss();
  const std::vector<Pass> passes = context.passes({kEpochMs, 24, 0});
  ASSERT_GE(passes.size(), 2u);
  OrbitBeaconFill fill(context);
  TelemetryRecord record;
  // In a pass: plausible, nothing to say.
  ASSERT_TRUE(fill.fillStationValues(passes[0].maxElevationMs, record));
  EXPECT_NEAR(record.values[101], passes[0].maxElevationDeg, 0.01);
  EXPECT_GE(record.values[102], 0);
  EXPECT_TRUE(orbitBeaconProblems(fill.summary(), QLocale::c()).isEmpty());
  EXPECT_EQ(orbitBeaconDoneText(fill.summary(), context, QLocale::c()),
            QStringLiteral("Az, El and Illum of 1 beacon computed from the elements of ISS "
                           "(ZARYA), epoch 2024-05-01 12:00:00 UTC"));
  // A name from an OMM's escapes, which would retitle and clear a terminal.
  OrbitalElements hostile = context.elements();
  hostile.name = "\x1b]0;owned\x07\x1b[2J\xc2\x9b";
  EXPECT_EQ(
      orbitBeaconDoneText(fill.summary(),
                          std::get<OrbitContext>(OrbitContext::create(hostile, context.station())),
                          QLocale::c()),
      QStringLiteral("Az, El and Illum of 1 beacon computed from the elements of "
                     "?]0;owned??[2J?, epoch 2024-05-01 12:00:00 UTC"));

  // Below the horizon, twice, and three weeks after the epoch.
  ASSERT_TRUE(fill.fillStationValues(passes[0].aosMs - 600000, record));
  EXPECT_LT(record.values[101], 0);
  ASSERT_TRUE(fill.fillStationValues(kEpochMs + 20 * kDayMs + 7 * 3600000, record));
  EXPECT_FALSE(fill.fillStationValues(std::nullopt, record));
  EXPECT_EQ(fill.summary().computed, 3);
  EXPECT_EQ(fill.summary().belowHorizon, 2);
  EXPECT_EQ(fill.summary().farFromEpoch, 1);
  EXPECT_EQ(
      orbitBeaconProblems(fill.summary(), QLocale::c()),
      (QStringList{QStringLiteral("1 beacon without a reception time kept its station values"),
                   QStringLiteral("2 beacons were heard while the elements put the satellite below "
                                  "the horizon: old elements, or the wrong station?"),
                   QStringLiteral("1 beacon was received more than 14 days from the elements' "
                                  "epoch (up to 20 days): old elements?")}));
}

TEST_F(OrbitFiles, AnOrbitWithoutAnswerLeavesTheValuesAndSaysWhy) {
  OrbitalElements low = iss().elements();
  low.meanMotionRevPerDay = 16.4;
  low.bstarPerEarthRadius = 0.05;
  OrbitBeaconFill fill(std::get<OrbitContext>(OrbitContext::create(low, {52.5, 13.4, 0})));
  TelemetryRecord record;
  record.values[100] = 7;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fill.fillStationValues(kEpochMs + 300 * kDayMs, record));
  EXPECT_EQ(record.values[100], 7);
  ASSERT_EQ(fill.summary().failedCount(), 3);
  const QString text = orbitBeaconProblems(fill.summary(), QLocale::c()).value(0);
  EXPECT_TRUE(text.startsWith(QStringLiteral(
      "3 beacons kept their station values: the elements give no orbit at their time (")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(
      QString::fromLatin1(sgp4ErrorText(fill.summary().failed.front().first)) + u')'));
}

TEST_F(OrbitFiles, PassesOfALoadCountTheBeaconsHeardInEach) {
  const OrbitContext context = iss();
  const std::vector<Pass> day = context.passes({kEpochMs, 24, 0});
  ASSERT_GE(day.size(), 3u);
  RecordStore store;
  const auto add = [&store](std::int64_t ms) {
    char text[kStampTextLength];
    store.appendRecord()->utcStamp.assign(text, static_cast<std::size_t>(writeStampText(ms, text)));
  };
  add(day[2].aosMs + 1000);  // out of order: a second file of the load
  add(day[0].aosMs + 1000);
  add(day[0].maxElevationMs);
  add(day[0].losMs - 1000);
  add(day[0].losMs + 600000);  // between passes
  store.appendRecord();        // no reception time

  const std::vector<LoadPass> passes = passesOfLoad(context, store, 0);
  ASSERT_EQ(passes.size(), 3u);
  // Found from another start: the same AOS within the finder's tenth of a second.
  EXPECT_NEAR(static_cast<double>(passes[0].pass.aosMs), static_cast<double>(day[0].aosMs), 200);
  EXPECT_EQ(passes[0].beacons, 3);
  EXPECT_EQ(passes[1].beacons, 0);
  EXPECT_EQ(passes[2].beacons, 1);
  EXPECT_TRUE(passesOfLoad(context, RecordStore(), 0).empty());
}

}  // namespace
}  // namespace kwel
