// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode run as a process with orbital elements and a station: computed
// look angles in the CSV and the table for beacons without station frames,
// received ones kept, what it says of implausible ones, the passes it lists
// (their format, and AOS and LOS against a fine scan of the elevation), and
// the bad stations, element files and options it refuses.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <variant>

#include "decode/utc_time.h"
#include "decode_process.h"
#include "frame_fixtures.h"
#include "orbit/element_reader.h"
#include "orbit/orbit_context.h"

namespace kwel::test {
namespace {

// A TLE line of 68 characters and its checksum.
std::string tleLine(const std::string& body) {
  int sum = 0;
  for (const char c : body) sum += c == '-' ? 1 : (c >= '0' && c <= '9' ? c - '0' : 0);
  return body + std::to_string(sum % 10);
}

const std::string kIss =
    "ISS (ZARYA)\n" +
    tleLine("1 25544U 98067A   24122.50000000  .00016717  00000-0  30092-3 0  999") + "\n" +
    tleLine("2 25544  51.6393 185.2133 0004514  68.4567  58.6301 15.5010010745123") + "\n";
constexpr std::int64_t kEpochMs = 1714564800000;  // 2024-05-01 12:00 UTC
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
const Station kStation{52.52, 13.40, 35};
const QString kStationText = QStringLiteral("52.52,13.40,35");

OrbitContext issContext() {
  const ElementReading reading = readElementText(kIss);
  EXPECT_TRUE(reading.ok() && reading.warnings.empty()) << reading.error;
  return std::get<OrbitContext>(OrbitContext::create(reading.elements.at(0), kStation));
}

Bytes sdrStamped(std::int64_t ms) {
  return concat(
      {kissFrame(timeStampContent(static_cast<std::uint64_t>(ms))), kissFrame(beaconContent())});
}

class DecodeOrbit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
  }
  QString write(const QString& name, const Bytes& bytes) {
    return write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size())));
  }
  QString tle() { return write(QStringLiteral("iss.tle"), QByteArray::fromStdString(kIss)); }
  QStringList orbitArguments() {
    return {QStringLiteral("--tle"), tle(), QStringLiteral("--station"), kStationText};
  }

  QTemporaryDir dir;
};

// The table's rows split at commas (no callsign here holds one).
QList<QList<QByteArray>> tableRows(const QByteArray& text) {
  QList<QList<QByteArray>> rows;
  for (const QByteArray& line : text.split('\n'))
    if (!line.trimmed().isEmpty()) rows.append(line.trimmed().split(','));
  return rows;
}

TEST_F(DecodeOrbit, BeaconsWithoutStationFramesGetTheOrbitsValuesAndReceivedOnesStay) {
  const OrbitContext context = issContext();
  const std::vector<Pass> passes = context.passes({kEpochMs, 24, 0});
  ASSERT_FALSE(passes.empty());
  const Pass& pass = passes.front();
  // An SDR's pass: a time stamp before each beacon, no station frame.
  std::vector<std::int64_t> times;
  Bytes sdr;
  for (std::int64_t t = pass.aosMs + 5000; t < pass.losMs; t += 60000) {
    times.push_back(t);
    sdr = concat({sdr, sdrStamped(t)});
  }
  // A station's capture: its frame's values stay, also after a time stamp.
  const Bytes station =
      concat({kissFrame(stationContent("2024-05-01 22:30:00.000 UTC;123.4;12.5;87")),
              kissFrame(beaconContent()), sdrStamped(pass.maxElevationMs)});
  const QString sdrPath = write(QStringLiteral("sdr.kss"), sdr);
  const QString stationPath = write(QStringLiteral("station.kss"), station);

  const ProcessRun run =
      decode(orbitArguments() +
             QStringList{QStringLiteral("--table"), QStringLiteral("-"), sdrPath, stationPath});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.err, "");  // every beacon in the pass: nothing to say
  const QList<QList<QByteArray>> rows = tableRows(run.out);
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(times.size()) + 3);
  EXPECT_EQ(rows[0].mid(2, 4), (QList<QByteArray>{"azimuth_deg", "elevation_deg",
                                                  "illumination_pct", "station_values"}));
  // As a station frame gives them: angles in tenths, illumination in percent.
  const auto tenths = [](double value) { return std::round(value * 10) / 10; };
  for (std::size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(i);
    const QList<QByteArray>& row = rows[static_cast<qsizetype>(i) + 1];
    const SkyAnswer expected = context.at(times[i]);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(row[5], "orbit");
    EXPECT_EQ(row[2].toDouble(), tenths(expected.position.azimuthDeg));
    EXPECT_EQ(row[3].toDouble(), tenths(expected.position.elevationDeg));
    EXPECT_GE(row[3].toDouble(), 0);
    EXPECT_EQ(row[4].toDouble(), std::round(expected.position.illuminationPct));
  }
  const qsizetype received = static_cast<qsizetype>(times.size()) + 1;
  for (const qsizetype n : {received, received + 1}) {
    EXPECT_EQ(rows[n].mid(2, 4), (QList<QByteArray>{"123.4", "12.5", "87", "station"})) << n;
  }

  // The CSV carries the same values, as the panel shows them.
  const ProcessRun csv =
      decode(orbitArguments() + QStringList{QStringLiteral("--csv"), QStringLiteral("-"), sdrPath});
  ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
  const QList<QByteArray> lines = csv.out.split('\n');
  const QList<QByteArray> header = lines[0].trimmed().split(';');
  const qsizetype az = header.indexOf("Az");
  const qsizetype el = header.indexOf("El");
  ASSERT_GE(az, 0);
  ASSERT_GE(el, 0);
  const QList<QByteArray> first = lines[1].trimmed().split(';');
  const SkyAnswer expected = context.at(times[0]);
  EXPECT_EQ(first[az], QByteArray::number(tenths(expected.position.azimuthDeg), 'f', 2));
  EXPECT_EQ(first[el], QByteArray::number(tenths(expected.position.elevationDeg), 'f', 2));

  // Without elements all stays as read: zeros, no origin.
  const ProcessRun plain = decode({QStringLiteral("--table"), QStringLiteral("-"), sdrPath});
  ASSERT_EQ(plain.exitCode, 0);
  for (const QList<QByteArray>& row : tableRows(plain.out).mid(1))
    EXPECT_EQ(row.mid(2, 4), (QList<QByteArray>{"0", "0", "0", ""}));
}

TEST_F(DecodeOrbit, ImplausibleValuesAreSaidWithTheirCounts) {
  const OrbitContext context = issContext();
  // Three weeks after the epoch, a beacon every 7 minutes for an hour: the
  // satellite is mostly below the horizon.
  Bytes late;
  int below = 0;
  int count = 0;
  for (std::int64_t t = kEpochMs + 21 * kDayMs; t < kEpochMs + 21 * kDayMs + 3600000; t += 420000) {
    late = concat({late, sdrStamped(t)});
    ++count;
    if (context.at(t).position.elevationDeg < 0) ++below;
  }
  ASSERT_GT(below, 0);
  const Bytes unstamped = kissFrame(beaconContent());
  const ProcessRun run =
      decode(orbitArguments() + QStringList{QStringLiteral("--table"), QStringLiteral("-"),
                                            // First: a later file keeps the stamp in force.
                                            write(QStringLiteral("bare.kss"), unstamped),
                                            write(QStringLiteral("late.kss"), late)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(
      run.err.toStdString(),
      QStringLiteral("kwel-decode: 1 beacon without a reception time kept its station values\n"
                     "kwel-decode: %1 beacons were heard while the elements put the satellite "
                     "below the horizon: old elements, or the wrong station?\n"
                     "kwel-decode: %2 beacons were received more than 14 days from the "
                     "elements' epoch (up to 21 days): old elements?\n")
          .arg(below)
          .arg(count)
          .toStdString());

  // A satellite decayed before the beacons were heard: their values stay.
  const std::string decaying =
      "DECAYING\n" +
      tleLine("1 99999U 24001A   24122.50000000  .00000000  00000-0  50000-1 0  999") + "\n" +
      tleLine("2 99999  51.6393 185.2133 0004514  68.4567  58.6301 16.4000000000001") + "\n";
  const ProcessRun gone =
      decode({QStringLiteral("--tle"),
              write(QStringLiteral("decaying.tle"), QByteArray::fromStdString(decaying)),
              QStringLiteral("--station"), kStationText, QStringLiteral("--table"),
              QStringLiteral("-"), write(QStringLiteral("late.kss"), late)});
  ASSERT_EQ(gone.exitCode, 0) << gone.err.toStdString();
  EXPECT_TRUE(
      gone.err.startsWith(QStringLiteral("kwel-decode: %1 beacons kept their station values: the "
                                         "elements give no orbit at their time (")
                              .arg(count)
                              .toUtf8()))
      << gone.err.toStdString();
  for (const QList<QByteArray>& row : tableRows(gone.out).mid(1))
    EXPECT_EQ(row.mid(2, 4), (QList<QByteArray>{"0", "0", "0", ""}));
}

// The time of a line, rounded as printed: milliseconds since 1970.
std::int64_t printedMs(const QByteArray& text) {
  const std::optional<std::int64_t> ms = isoTimeMs(text.toStdString());
  EXPECT_TRUE(ms.has_value()) << text.toStdString();
  return ms.value_or(0);
}

// Where the elevation crosses minElevationDeg near aroundMs, by 10 ms steps.
std::int64_t crossingNear(const OrbitContext& context, std::int64_t aroundMs,
                          double minElevationDeg) {
  const auto above = [&](std::int64_t t) {
    return context.at(t).position.elevationDeg >= minElevationDeg;
  };
  const bool startAbove = above(aroundMs - 3000);
  for (std::int64_t t = aroundMs - 3000; t <= aroundMs + 3000; t += 10)
    if (above(t) != startAbove) return t;
  ADD_FAILURE() << "no crossing within 3 s of " << aroundMs;
  return 0;
}

TEST_F(DecodeOrbit, PassesOneALineWithAosAndLosWithinASecond) {
  const OrbitContext context = issContext();
  const QRegularExpression line(QStringLiteral(
      R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\t(\d+\.\d)\t(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\t(\d+\.\d)\t)"
      R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\t(\d+\.\d)$)"));
  for (const double minElevation : {0.0, 10.0}) {
    SCOPED_TRACE(minElevation);
    const ProcessRun run =
        decode(orbitArguments() + QStringList{QStringLiteral("--passes"), QStringLiteral("--from"),
                                              QStringLiteral("2024-05-01T12:00:00Z"),
                                              QStringLiteral("--hours"), QStringLiteral("48"),
                                              QStringLiteral("--min-elevation"),
                                              QString::number(minElevation)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(run.out.endsWith('\n'));
    const QList<QByteArray> lines = run.out.chopped(1).split('\n');
    EXPECT_GE(lines.size(), minElevation == 0 ? 8 : 4);
    std::int64_t previousAos = 0;
    for (const QByteArray& text : lines) {
      SCOPED_TRACE(text.toStdString());
      const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
      ASSERT_TRUE(match.hasMatch());
      const std::int64_t aos = printedMs(match.captured(1).toLatin1());
      const std::int64_t peak = printedMs(match.captured(3).toLatin1());
      const std::int64_t los = printedMs(match.captured(5).toLatin1());
      EXPECT_GT(aos, previousAos);
      EXPECT_GE(aos, kEpochMs);
      EXPECT_LE(aos, kEpochMs + 48 * 3600000);
      EXPECT_LT(aos, peak);
      EXPECT_LT(peak, los);
      previousAos = aos;
      EXPECT_LT(std::llabs(crossingNear(context, aos, minElevation) - aos), 1000);
      EXPECT_LT(std::llabs(crossingNear(context, los, minElevation) - los), 1000);
      EXPECT_NEAR(match.captured(2).toDouble(), context.at(aos).position.azimuthDeg, 0.5);
      EXPECT_NEAR(match.captured(4).toDouble(), context.at(peak).position.elevationDeg, 0.15);
      EXPECT_GE(match.captured(4).toDouble(), minElevation);
      EXPECT_NEAR(match.captured(6).toDouble(), context.at(los).position.azimuthDeg, 0.5);
    }
  }
}

// A 12 h orbit (e 0.69) with an epoch a year before 2025-05-01: a year of
// its passes from then takes long enough to be interrupted.
const std::string kOldMolniya =
    "MOLNIYA 2-14\n" +
    tleLine("1 08195U 75081A   24122.50000000  .00000099  00000-0  11873-3 0   81") + "\n" +
    tleLine("2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.0049138322565") + "\n";

// Ctrl+C (or SIGTERM) during a search ends it at once: the passes found
// until then are listed, and the run says it was interrupted.
TEST_F(DecodeOrbit, ASignalEndsASearchWithThePassesFoundUntilThen) {
  const QString elements =
      write(QStringLiteral("molniya.tle"), QByteArray::fromStdString(kOldMolniya));
  const QRegularExpression line(QStringLiteral(
      R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\t\d+\.\d\t\S+\t\d+\.\d\t\S+\t\d+\.\d$)"));
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    QProcess process;
    process.start(kDecoder, {QStringLiteral("--tle"), elements, QStringLiteral("--station"),
                             kStationText, QStringLiteral("--passes"), QStringLiteral("--from"),
                             QStringLiteral("2025-05-01T00:00:00Z"), QStringLiteral("--hours"),
                             QStringLiteral("8784")});
    ASSERT_TRUE(process.waitForStarted());
    // Well into the search, which takes many seconds here.
    QThread::msleep(1500);
    ASSERT_EQ(process.state(), QProcess::Running) << "the search ended before the signal";
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(process.processId()), signal);
    const bool ended = process.waitForFinished(5000);
    if (!ended) {
      process.kill();  // by its own process id
      process.waitForFinished(-1);
    }
    ASSERT_TRUE(ended) << "still searching after the signal";
    EXPECT_LT(sinceSignal.elapsed(), 5000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + signal);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.endsWith("kwel-decode: interrupted; the passes found until then are listed\n"))
        << err.toStdString();
    // The passes found, in time order: a search of one second finds days of them.
    const QByteArray out = process.readAllStandardOutput();
    ASSERT_TRUE(out.endsWith('\n')) << out.toStdString();
    const QList<QByteArray> lines = out.chopped(1).split('\n');
    EXPECT_GE(lines.size(), 2);
    std::int64_t previousAos = 0;
    for (const QByteArray& text : lines) {
      const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
      ASSERT_TRUE(match.hasMatch()) << text.toStdString();
      const std::int64_t aos = printedMs(match.captured(1).toLatin1());
      EXPECT_GT(aos, previousAos);
      previousAos = aos;
    }
  }
}

// Where the orbit has no answer, or an old one, the run says so as the
// decoding does; with no answer at all it fails.
TEST_F(DecodeOrbit, PassesSayWhereTheOrbitHasNoAnswerOrAnOldOne) {
  // Low, with a heavy drag: its last passes, then nothing for days.
  const std::string decaying =
      "DECAYING\n" +
      tleLine("1 25544U 98067A   24122.50000000  .00016717  00000-0  20000-1 0  999") + "\n" +
      tleLine("2 25544  51.6393 185.2133 0004514  68.4567  58.6301 16.2010010745123") + "\n";
  const QString omm = QStringLiteral(
      R"([{"OBJECT_NAME":"OLD","OBJECT_ID":"1998-067A","EPOCH":"0000-01-01T00:00:00",)"
      R"("MEAN_MOTION":15.5,"ECCENTRICITY":0.0004514,"INCLINATION":51.6393,)"
      R"("RA_OF_ASC_NODE":185.2133,"ARG_OF_PERICENTER":68.4567,"MEAN_ANOMALY":58.6301,)"
      R"("EPHEMERIS_TYPE":0,"CLASSIFICATION_TYPE":"U","NORAD_CAT_ID":25544,)"
      R"("ELEMENT_SET_NO":999,"REV_AT_EPOCH":45123,"BSTAR":0.00030092,)"
      R"("MEAN_MOTION_DOT":0.00016717,"MEAN_MOTION_DDOT":0}])");
  const QString noAnswer = QStringLiteral(
      "^kwel-decode: the elements give no orbit at any time searched \\(time too far from the "
      "epoch of the elements\\)\n$");
  struct Case {
    const char* name;
    QString elements;
    QString from;
    QString hours;
    int exitCode;
    bool passes;
    QString error;  // a pattern for the whole of standard error
  };
  const Case cases[] = {
      {"decaying", write(QStringLiteral("decaying.tle"), QByteArray::fromStdString(decaying)),
       QStringLiteral("2024-05-01T12:00:00Z"), QStringLiteral("96"), 0, true,
       QStringLiteral("^kwel-decode: the elements give no orbit at the times searched from "
                      "2024-05-02 \\d\\d:\\d\\d:\\d\\d UTC to 2024-05-05 12:0\\d:\\d\\d UTC "
                      "\\(mean eccentricity out of range\\)\n$")},
      {"epoch in the year 0", write(QStringLiteral("old.json"), omm.toUtf8()),
       QStringLiteral("2026-10-16T12:00:00Z"), QStringLiteral("72"), 1, false, noAnswer},
      {"from the last second of 9999", tle(), QStringLiteral("9999-12-31T23:59:59Z"),
       QStringLiteral("72"), 1, false, noAnswer},
      {"30 years after the epoch", QStringLiteral(KWEL_SAMPLES_DIR "/kwel.tle"),
       QStringLiteral("2056-10-17T00:00:00Z"), QStringLiteral("24"), 0, true,
       QStringLiteral("^kwel-decode: \\d passes lie more than 14 days from the elements' epoch "
                      "\\(up to 1095\\d days\\): old elements\\?\n$")},
      {"15 days after the epoch", tle(), QStringLiteral("2024-05-16T12:00:00Z"),
       QStringLiteral("24"), 0, true,
       QStringLiteral("^kwel-decode: \\d passes lie more than 14 days from the elements' epoch "
                      "\\(up to 15 days\\): old elements\\?\n$")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRun run =
        decode({QStringLiteral("--tle"), c.elements, QStringLiteral("--station"), kStationText,
                QStringLiteral("--passes"), QStringLiteral("--from"), c.from,
                QStringLiteral("--hours"), c.hours});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(!run.out.isEmpty(), c.passes) << run.out.toStdString();
    EXPECT_TRUE(QRegularExpression(c.error).match(QString::fromLocal8Bit(run.err)).hasMatch())
        << run.err.toStdString();
  }
}

TEST_F(DecodeOrbit, BadStationsElementFilesAndOptionsAreRefusedClearly) {
  const QString iss = tle();
  QByteArray wrongSum = QByteArray::fromStdString(kIss);
  wrongSum[wrongSum.indexOf('\n', wrongSum.indexOf('\n') + 1) - 1] ^= 1;  // line 2's checksum
  QByteArray malformed = QByteArray::fromStdString(kIss);
  malformed.replace("51.6393", "51.6x93");
  const QString huge = dir.filePath(QStringLiteral("huge.tle"));
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(100LL * 1024 * 1024));
  }
  const QString capture = write(QStringLiteral("one.kss"), sdrStamped(kEpochMs));
  const QString binary = write(QStringLiteral("junk.tle"), QByteArray("\x7F"
                                                                      "ELF\x02\x01\x01\x00\x00",
                                                                      9));
  const QString sum = write(QStringLiteral("sum.tle"), wrongSum);
  const QString bad = write(QStringLiteral("bad.tle"), malformed);
  const QString cut = write(QStringLiteral("cut.tle"),
                            QByteArray::fromStdString(kIss.substr(0, kIss.rfind("2 25544"))));
  // The same elements as OMM, numbered beyond 99999, the number given as
  // text: what would be too long, and a name that would retitle and clear a
  // terminal in an error.
  const auto omm = [](const char* name, const char* meanMotion) {
    return QStringLiteral(R"([{"OBJECT_NAME": "%1", "NORAD_CAT_ID": 101234,
      "EPOCH": "2024-05-01T12:00:00", "MEAN_MOTION": %2, "ECCENTRICITY": 0.0004514,
      "INCLINATION": 51.6393, "RA_OF_ASC_NODE": 185.2133, "ARG_OF_PERICENTER": 68.4567,
      "MEAN_ANOMALY": 58.6301, "BSTAR": 0.00030092}])")
        .arg(QLatin1StringView(name), QLatin1StringView(meanMotion))
        .toUtf8();
  };
  const QString alpha = write(QStringLiteral("alpha.json"), omm("ISS", "15.50100107"));
  const QString longNumber =
      write(QStringLiteral("long.json"),
            omm("ISS", QByteArray("15.50100107" + QByteArray(200, '0') + "e1").constData()));
  const QString hostileName =
      write(QStringLiteral("name.json"), omm(R"(\u001b]0;owned\u0007\u001b[2J)", "-1"));
  const QString hostilePath = dir.filePath(QStringLiteral("e\x1b[2J.tle"));
  const QString passes = QStringLiteral("--passes");
  const QString tleOption = QStringLiteral("--tle");
  const QString station = QStringLiteral("--station");
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString error;  // the start of standard error
  };
  const Case cases[] = {
      {"latitude beyond 90",
       {tleOption, iss, station, QStringLiteral("90.5,10"), capture},
       2,
       QStringLiteral("kwel-decode: --station '90.5,10': ")},
      {"longitude beyond 180",
       {tleOption, iss, station, QStringLiteral("10,-180.5"), passes},
       2,
       QStringLiteral("kwel-decode: --station '10,-180.5': ")},
      {"malformed locator",
       {tleOption, iss, station, QStringLiteral("JO6"), capture},
       2,
       QStringLiteral("kwel-decode: --station 'JO6': ")},
      {"not a number",
       {tleOption, iss, station, QStringLiteral("north,east"), capture},
       2,
       QStringLiteral("kwel-decode: --station 'north,east': ")},
      {"wrong checksum: a warning, and on",
       {tleOption, sum, station, kStationText, QStringLiteral("--table"), QStringLiteral("-"),
        capture},
       0,
       QStringLiteral("kwel-decode: warning: %1: line 2: wrong checksum ").arg(sum)},
      {"malformed field",
       {tleOption, bad, station, kStationText, capture},
       1,
       QStringLiteral("kwel-decode: warning: %1: line 3: wrong checksum 0 (the line gives 7)\n"
                      "kwel-decode: %1: line 3, column 9: inclination is not a number\n")
           .arg(bad)},
      {"100 MB",
       {tleOption, huge, station, kStationText, passes},
       1,
       QStringLiteral("kwel-decode: %1: too large for element sets").arg(huge)},
      {"binary",
       {tleOption, binary, station, kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1: binary data").arg(binary)},
      {"missing",
       {tleOption, dir.filePath(QStringLiteral("none.tle")), station, kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1: ").arg(dir.filePath(QStringLiteral("none.tle")))},
      {"no such satellite",
       {tleOption, iss, QStringLiteral("--satellite"), QStringLiteral("99999"), station,
        kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1: no element set named or numbered '99999'").arg(iss)},
      {"station without elements",
       {station, kStationText, capture},
       2,
       QStringLiteral("kwel-decode: --tle and --station go together\n")},
      {"satellite without elements",
       {QStringLiteral("--satellite"), QStringLiteral("ISS"), capture},
       2,
       QStringLiteral("kwel-decode: --satellite goes with --tle\n")},
      {"passes without elements",
       {passes},
       2,
       QStringLiteral("kwel-decode: --passes needs --tle and --station\n")},
      {"passes of a capture",
       {tleOption, iss, station, kStationText, passes, capture},
       2,
       QStringLiteral("kwel-decode: --passes reads no capture files\n")},
      {"passes with an output",
       {tleOption, iss, station, kStationText, passes, QStringLiteral("--csv"),
        QStringLiteral("-")},
       2,
       QStringLiteral("kwel-decode: --csv decodes captures and cannot go with --passes\n")},
      {"from without passes",
       {tleOption, iss, station, kStationText, QStringLiteral("--from"),
        QStringLiteral("2024-05-01T12:00:00Z"), capture},
       2,
       QStringLiteral("kwel-decode: --from goes with --passes\n")},
      {"from not a time",
       {tleOption, iss, station, kStationText, passes, QStringLiteral("--from"),
        QStringLiteral("tomorrow")},
       2,
       QStringLiteral(
           "kwel-decode: --from needs a UTC time as YYYY-MM-DDTHH:MM:SSZ, not 'tomorrow'\n")},
      {"hours 0",
       {tleOption, iss, station, kStationText, passes, QStringLiteral("--hours"),
        QStringLiteral("0")},
       2,
       QStringLiteral(
           "kwel-decode: --hours needs a number of hours above 0, up to 8784, not '0'\n")},
      {"a latitude that is no number, spelled like a word",
       {tleOption, iss, station, QStringLiteral("nan,0"), capture},
       2,
       QStringLiteral("kwel-decode: --station 'nan,0': latitude 'nan' is not a number of "
                      "degrees\n")},
      {"a set cut after its line 1",
       {tleOption, cut, station, kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1: line 2: the set is cut: the text ends after its line 1\n")
           .arg(cut)},
      {"a number too long to read",
       {tleOption, longNumber, station, kStationText, passes},
       1,
       QStringLiteral("kwel-decode: %1: line 2, column 54: MEAN_MOTION is too long (more than "
                      "200 bytes)\n")
           .arg(longNumber)},
      {"the alpha-5 form of a number beyond 99999",
       {tleOption, alpha, QStringLiteral("--satellite"), QStringLiteral("A1234"), station,
        kStationText, passes, QStringLiteral("--from"), QStringLiteral("2024-05-01T12:00:00Z")},
       0,
       {}},
      {"its digits",
       {tleOption, alpha, QStringLiteral("--satellite"), QStringLiteral("101234"), station,
        kStationText, passes, QStringLiteral("--from"), QStringLiteral("2024-05-01T12:00:00Z")},
       0,
       {}},
      {"control characters in a name",
       {tleOption, hostileName, station, kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1: object 1 (?]0;owned??[2J): mean motion out of range\n")
           .arg(hostileName)},
      {"control characters in a file's name",
       {tleOption, hostilePath, station, kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1/e?[2J.tle: ").arg(dir.path())},
      {"control characters in a satellite asked for",
       {tleOption, iss, QStringLiteral("--satellite"), QStringLiteral("\x1b[2J"), station,
        kStationText, capture},
       1,
       QStringLiteral("kwel-decode: %1: no element set named or numbered '?[2J'").arg(iss)},
      {"elevation beyond 90",
       {tleOption, iss, station, kStationText, passes, QStringLiteral("--min-elevation"),
        QStringLiteral("91")},
       2,
       QStringLiteral("kwel-decode: --min-elevation needs degrees from -90 to 90, not '91'\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRun run = decode(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(c.error.toUtf8())) << run.err.toStdString();
    // Nothing from outside steers the terminal.
    for (const char byte : run.err)
      EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20)
          << run.err.toStdString();
    if (c.exitCode == 0) {
      EXPECT_FALSE(run.out.isEmpty());
    }
    if (c.exitCode == 2) {
      EXPECT_TRUE(run.err.contains("--help")) << run.err.toStdString();
    }
    if (c.exitCode != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
}  // namespace kwel::test
