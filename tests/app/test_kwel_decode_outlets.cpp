// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode's outputs for other programs, checked by those programs: the
// protocol analyser tshark reads the pcap, a real InfluxDB server takes the
// points, Python's csv module reads the table. Each peer is started here on
// loopback, its data in a temporary folder, and stopped by its process id.
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "../sources/live_server.h"
#include "decode/capture_reader.h"
#include "decode/frame_classifier.h"
#include "decode/utc_time.h"
#include "decode_process.h"
#include "frame_fixtures.h"
#include "influx_server.h"
#include "model/line_protocol.h"
#include "sinks/influx_sender.h"

namespace kwel {
namespace {

using test::decode;
using test::kOneDay;
using test::kOnePass;
using test::ProcessRun;

// Runs a peer program to its end, however long a busy machine makes it.
ProcessRun runProgram(const QString& program, const QStringList& arguments) {
  const QString found = QStandardPaths::findExecutable(program);
  if (found.isEmpty()) {
    ADD_FAILURE() << program.toStdString() << " is not installed (scripts/install-deps)";
    return {};
  }
  QProcess process;
  process.start(found, arguments);
  if (!process.waitForFinished(-1)) {
    ADD_FAILURE() << program.toStdString() << " did not finish";
    return {};
  }
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// ---- pcap, read by tshark ----

// One radio frame as the project decodes it.
struct RadioFrame {
  std::string source;
  std::string ipSource;
  std::string ipDestination;
  int udpPayload = 0;
  std::string stamp;
  bool beacon = false;
};

class RadioFrames : public DecodeListener {
 public:
  std::vector<RadioFrame> frames;
  void onRadioFrame(const FrameBuffer& frame, std::string_view stamp) override {
    const auto address = [&](int position) {
      std::string text;
      for (int i = 0; i < 4; ++i)
        text += (i > 0 ? "." : "") + std::to_string(frame.at(position + i));
      return text;
    };
    // The UDP payload runs from position 46 to the frame's end.
    frames.push_back({sourceCall(frame), address(30), address(34), frame.dataLength() - 45,
                      std::string(stamp), false});
  }
  // Sent for every beacon, after its frame.
  void onLinkSummary(std::string_view) override { frames.back().beacon = true; }
};

// One packet as tshark dissects it.
struct Dissected {
  QString source;  // AX.25, e.g. "QB7TRW-1"
  QString ipSource;
  QString ipDestination;
  int udpPayload = -1;
  QString epoch;  // seconds since 1970, e.g. "1390128855.666000000"
};

std::vector<Dissected> dissect(const QString& pcap) {
  const ProcessRun run =
      runProgram(QStringLiteral("tshark"),
                 {QStringLiteral("-r"), pcap, QStringLiteral("-T"), QStringLiteral("pdml")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  std::vector<Dissected> packets;
  QXmlStreamReader xml(run.out);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"packet") packets.emplace_back();
    if (xml.name() != u"field" || packets.empty()) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView name = attributes.value(QStringLiteral("name"));
    const QString show = attributes.value(QStringLiteral("show")).toString();
    Dissected& packet = packets.back();
    if (name == u"ax25.src") {
      // The address shows as bytes; its showname as the call.
      packet.source = attributes.value(QStringLiteral("showname"))
                          .toString()
                          .remove(QStringLiteral("Source: "));
    } else if (name == u"ip.src") {
      packet.ipSource = show;
    } else if (name == u"ip.dst") {
      packet.ipDestination = show;
    } else if (name == u"udp.length") {
      packet.udpPayload = show.toInt() - 8;
    } else if (name == u"frame.time_epoch") {
      packet.epoch = show;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return packets;
}

QString epochOf(const std::string& stamp) {
  const std::int64_t ms = stampTimeMs(stamp).value_or(0);
  return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000 * 1000000, 9, 10, QLatin1Char('0'));
}

TEST(KwelDecodeOutlets, TsharkReadsEveryBeaconAsTheProjectDecodesIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pcap = dir.filePath(QStringLiteral("day.pcap"));
  const ProcessRun run = decode({QStringLiteral("--pcap"), pcap, kOneDay});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  RecordStore store;
  RadioFrames expected;
  CaptureLoad(store, expected).decodeCaptureFile(kOneDay.toStdString());
  const std::vector<Dissected> packets = dissect(pcap);
  ASSERT_EQ(packets.size(), expected.frames.size());
  int beacons = 0;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    SCOPED_TRACE(i);
    const RadioFrame& frame = expected.frames[i];
    const Dissected& packet = packets[i];
    // Every frame of the sample has a stamp before it.
    EXPECT_EQ(packet.epoch.toStdString(), epochOf(frame.stamp).toStdString());
    if (!frame.beacon) continue;
    ++beacons;
    EXPECT_EQ(packet.source.toStdString(), frame.source);
    EXPECT_EQ(packet.ipSource.toStdString(), frame.ipSource);
    EXPECT_EQ(packet.ipDestination.toStdString(), frame.ipDestination);
    EXPECT_EQ(packet.udpPayload, frame.udpPayload);
  }
  EXPECT_EQ(beacons, store.recordCount());
  EXPECT_GT(beacons, 200);
}

// Network text gives the packets its capture gives.
TEST(KwelDecodeOutlets, APcapOfNetworkTextHoldsTheSameFrames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString lines = dir.filePath(QStringLiteral("pass.txt"));
  const ProcessRun made = runProgram(
      QStringLiteral(KWEL_BINARY_DIR "/tools/kwel-make-capture"),
      {QStringLiteral("--preset"), QStringLiteral("one-pass"), QStringLiteral("--format"),
       QStringLiteral("lines"), QStringLiteral("--out"), lines});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const ProcessRun fromCapture = decode({QStringLiteral("--pcap"), QStringLiteral("-"), kOnePass});
  const ProcessRun fromLines = decode({QStringLiteral("--pcap"), QStringLiteral("-"), lines});
  ASSERT_EQ(fromCapture.exitCode, 0);
  ASSERT_EQ(fromLines.exitCode, 0);
  // Packet data after the 24-byte file header and each 16-byte packet header.
  const auto frames = [](const QByteArray& file) {
    QList<QByteArray> data;
    for (qsizetype at = 24; at + 16 <= file.size();) {
      const qsizetype kept =
          static_cast<std::uint8_t>(file[at + 8]) | static_cast<std::uint8_t>(file[at + 9]) << 8;
      data.append(file.mid(at + 16, kept));
      at += 16 + kept;
    }
    return data;
  };
  const QList<QByteArray> captured = frames(fromCapture.out);
  EXPECT_GT(captured.size(), 60);
  EXPECT_EQ(frames(fromLines.out), captured);
}

std::uint32_t u32At(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// A frame longer than the positions a capture counts (32767) is recorded
// with its whole length on air, from a capture and from network text.
TEST(KwelDecodeOutlets, ALongFrameKeepsItsLengthOnAir) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  test::Bytes content(40001, 0x55);
  content[0] = 0;
  content[35000] = kFend;  // escaped on the way: two bytes for one
  content[36000] = kFesc;
  const QString capture = dir.filePath(QStringLiteral("long.kss"));
  const QString lines = dir.filePath(QStringLiteral("long.txt"));
  for (const auto& [path, bytes] :
       {std::pair{capture, test::kissFrame(content)},
        std::pair{lines, test::bytesOf(test::networkLine("2014-01-19 10:54:15", content))}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  for (const QString& input : {capture, lines}) {
    SCOPED_TRACE(input.toStdString());
    const ProcessRun run = decode({QStringLiteral("--pcap"), QStringLiteral("-"), input});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 24 + 16 + 512);
    EXPECT_EQ(u32At(run.out, 32), 512u) << "bytes kept";
    EXPECT_EQ(u32At(run.out, 36), 40001u) << "bytes on air";
    EXPECT_EQ(run.out.mid(40), QByteArray(reinterpret_cast<const char*>(content.data()), 512));
  }
}

// A capture larger than the memory the run may have: the pcap is written as
// the frames come and never held whole, nor room made for it.
TEST(KwelDecodeOutlets, APcapOfACaptureLargerThanMemory) {
  constexpr qint64 kMemory = qint64{1} << 30;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString capture = dir.filePath(QStringLiteral("huge.kss"));
  // Sparse: its zeros take no room on the disk; a beacon at the end.
  const test::Bytes beacon = test::kissFrame(test::beaconContent());
  {
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMemory + kMemory / 2));
    ASSERT_TRUE(file.seek(file.size()));
    file.write(reinterpret_cast<const char*>(beacon.data()), static_cast<qint64>(beacon.size()));
  }
  const QString pcap = dir.filePath(QStringLiteral("huge.pcap"));
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(KWEL_ADDRESS_SANITIZER)
  // The sanitizer reserves far more address space than it uses, so the
  // limit is on what may be allocated.
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     environment.value(QStringLiteral("ASAN_OPTIONS")) +
                         QStringLiteral(":max_allocation_size_mb=%1").arg(kMemory >> 20));
#else
  process.setChildProcessModifier([] {
    const rlimit limit{static_cast<rlim_t>(kMemory), static_cast<rlim_t>(kMemory)};
    ::setrlimit(RLIMIT_AS, &limit);
  });
#endif
  process.setProcessEnvironment(environment);
  process.start(test::kDecoder, {QStringLiteral("--pcap"), pcap, capture});
  ASSERT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // The file header and the beacon's packet (its KISS byte and AX.25 bytes
  // under a 16-byte packet header).
  EXPECT_EQ(QFileInfo(pcap).size(), 24 + 16 + static_cast<qint64>(test::beaconContent().size()));
}

// Ctrl+C while the pcap is being written as the frames come: the old file
// stays as it was and no temporary file is left behind.
TEST(KwelDecodeOutlets, CtrlCDuringAPcapKeepsTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pcap = dir.filePath(QStringLiteral("day.pcap"));
  QFile old(pcap);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old pcap") > 0);
  old.close();
  QFile sample(kOneDay);
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QByteArray day = sample.readAll();

  // The capture comes through a pipe that stays open, so the load is still
  // going when the pcap's temporary file appears.
  QProcess process;
  process.start(test::kDecoder, {QStringLiteral("--pcap"), pcap, QStringLiteral("/dev/stdin")});
  ASSERT_TRUE(process.waitForStarted());
  const auto entries = [&dir] {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  };
  for (int i = 0; i < 1000 && entries().size() == 1; ++i) {
    process.write(day);
    process.waitForBytesWritten(-1);
  }
  ASSERT_EQ(entries().size(), 2) << "the pcap is written while frames come";
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  const bool ended = process.waitForFinished(30000);
  if (!ended) {
    process.kill();  // by its own process id
    process.waitForFinished(-1);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(process.exitCode(), 128 + SIGINT);
  EXPECT_TRUE(process.readAllStandardError().contains("interrupted; nothing was written"));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("day.pcap")});
  QFile kept(pcap);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old pcap");
}

// A callsign heard on air that a spreadsheet would run as a formula reaches
// the table as text, with the quote mark before it.
TEST(KwelDecodeOutlets, ATableNeverHandsASpreadsheetAFormula) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString capture = dir.filePath(QStringLiteral("formula.kss"));
  test::Bytes content = test::beaconContent();
  const std::string call = "=1+2|xy";  // positions 172..178: the first call
  for (std::size_t i = 0; i < call.size(); ++i)
    content[171 + i] = static_cast<std::uint8_t>(call[i]);
  const test::Bytes frame = test::kissFrame(content);
  {
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
  }
  const ProcessRun run = decode({QStringLiteral("--table"), QStringLiteral("-"), capture});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(",'=1+2|xy,")) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(",=1+2")) << run.out.toStdString();
}

// ---- network text ----

// kwel-make-capture's frames of the one-pass sample in a network format.
QString networkFile(const QTemporaryDir& dir, const QString& format) {
  const QString path = dir.filePath(QStringLiteral("pass.") + format);
  const ProcessRun made =
      runProgram(QStringLiteral(KWEL_BINARY_DIR "/tools/kwel-make-capture"),
                 {QStringLiteral("--preset"), QStringLiteral("one-pass"),
                  QStringLiteral("--format"), format, QStringLiteral("--out"), path});
  EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
  return path;
}

QList<QList<QByteArray>> tableOf(const QString& input) {
  const ProcessRun run = decode({QStringLiteral("--table"), QStringLiteral("-"), input});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QList<QList<QByteArray>> rows;
  for (const QByteArray& line : run.out.split('\n'))
    if (!line.isEmpty()) rows.append(line.trimmed().split(','));
  return rows;
}

TEST(KwelDecodeOutlets, NetworkTextGivesTheBeaconsOfItsCapture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QList<QList<QByteArray>> captured = tableOf(kOnePass);
  const QList<QList<QByteArray>> lines = tableOf(networkFile(dir, QStringLiteral("lines")));
  const QList<QList<QByteArray>> json = tableOf(networkFile(dir, QStringLiteral("json")));
  ASSERT_GT(captured.size(), 50);
  ASSERT_EQ(lines.size(), captured.size());
  ASSERT_EQ(json.size(), captured.size());
  for (qsizetype n = 1; n < captured.size(); ++n) {
    // beacon, received_utc, the three station values and their origin, then
    // the parameters. Network frames come without station values.
    EXPECT_EQ(lines[n].mid(6), captured[n].mid(6)) << n;
    EXPECT_EQ(json[n].mid(6), captured[n].mid(6)) << n;
    EXPECT_EQ(json[n][1], captured[n][1]) << n;
    EXPECT_EQ(lines[n][1], captured[n][1].left(19) + ".000Z") << n;
    EXPECT_EQ(json[n].mid(2, 4), (QList<QByteArray>{"0", "0", "0", ""})) << n;
    EXPECT_EQ(lines[n][5], "") << n;
    EXPECT_EQ(captured[n][5], "station") << n;
  }
}

TEST(KwelDecodeOutlets, BadNetworkTextIsNamedAndTheLoadGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName();
  };
  QFile source(networkFile(dir, QStringLiteral("lines")));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QByteArray text = source.readAll();
  const qsizetype beacons = tableOf(kOnePass).size() - 1;
  text.replace('\n', "\r\n");  // Windows line ends change nothing
  const QString windows = write(QStringLiteral("windows.txt"), text);
  const QString bad =
      write(QStringLiteral("bad.txt"), text + "2014-01-19 10:54:15|ABC\r\nnot a frame\r\n");
  QFile json(networkFile(dir, QStringLiteral("json")));
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  const QString cut = write(QStringLiteral("cut.json"), json.readAll().chopped(300));
  const QString fend = write(QStringLiteral("fend.txt"), "2014-01-19 10:54:15|AB\xC0\n" + text);

  const struct {
    QString file;
    qsizetype beacons;
    const char* note;
  } cases[] = {
      {windows, beacons, nullptr},
      {bad, beacons, "bad.txt: 2 lines could not be read"},
      {cut, beacons - 1, "cut.json: the file ends inside its JSON array"},
      {fend, 0, "fend.txt: holds FEND bytes, so it was read as a capture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const ProcessRun run = decode({QStringLiteral("--csv"), QStringLiteral("-"), c.file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.count('\n') - 1, c.beacons);
    if (c.note == nullptr) {
      EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    } else {
      EXPECT_TRUE(run.err.contains(c.note)) << run.err.toStdString();
    }
  }
  const ProcessRun cutRun = decode({QStringLiteral("--csv"), QStringLiteral("-"), cut});
  EXPECT_TRUE(cutRun.err.contains("cut.json: 1 object could not be read"))
      << cutRun.err.toStdString();
}

// ---- InfluxDB ----

QJsonArray firstSeries(const QJsonObject& answer) {
  return answer[u"results"][0][u"series"][0][u"values"].toArray();
}

TEST(KwelDecodeOutlets, InfluxDbHoldsEveryBeaconOfTheLoad) {
  test::InfluxServer influx;
  ASSERT_TRUE(influx.failure().isEmpty()) << influx.failure().toStdString();
  influx.query(QStringLiteral("CREATE DATABASE kwel"));

  const ProcessRun run = decode({QStringLiteral("--influx-url"),
                                 influx.writeUrl(QStringLiteral("kwel")).toString(), kOneDay});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  RecordStore store;
  DecodeListener quiet;
  CaptureLoad(store, quiet).decodeCaptureFile(kOneDay.toStdString());
  EXPECT_TRUE(run.err.contains(QByteArray::number(store.recordCount()) + " points sent"))
      << run.err.toStdString();

  const QJsonArray count = firstSeries(influx.query(
      QStringLiteral(R"(SELECT count("-Z SolarVolt") FROM kwel)"), QStringLiteral("kwel")));
  EXPECT_EQ(count[0][1].toInt(), store.recordCount());

  const int n = 42;
  const TelemetryRecord& record = *store.recordAt(n);
  const QJsonArray point =
      firstSeries(
          influx.query(
              QStringLiteral(R"(SELECT "-Z SolarVolt", "+X Temp", "userCpuTime", "onboardTime", )"
                             R"("Call1", "Az", "source" FROM kwel ORDER BY time LIMIT 1 OFFSET %1)")
                  .arg(n - 1),
              QStringLiteral("kwel")))
          .at(0)
          .toArray();
  ASSERT_EQ(point.size(), 8);
  EXPECT_EQ(point[0].toInteger(), pointTimeMs(record));
  EXPECT_EQ(point[0].toInteger(), stampTimeMs(record.utcStamp).value_or(-1));
  EXPECT_EQ(point[1].toDouble(), record.values[19]);
  EXPECT_EQ(point[2].toDouble(), record.values[27]);
  EXPECT_EQ(point[3].toDouble(), record.values[34]);
  EXPECT_EQ(point[4].toDouble(), record.values[52]);
  EXPECT_EQ(point[5].toString(), QString::fromStdString(record.call1).trimmed());
  EXPECT_EQ(point[6].toDouble(), record.values[100]);
  EXPECT_EQ(point[7].toString(), QStringLiteral("QB7TRW-1"));
}

// A live source: each beacon's point goes out as it arrives, before the
// connection ends, and all of them by the end.
TEST(KwelDecodeOutlets, LivePointsReachInfluxDbAsBeaconsArrive) {
  test::InfluxServer influx;
  ASSERT_TRUE(influx.failure().isEmpty()) << influx.failure().toStdString();
  influx.query(QStringLiteral("CREATE DATABASE kwel"));
  const auto pointsStored = [&] {
    const QJsonArray values = firstSeries(influx.query(
        QStringLiteral(R"(SELECT count("-Z SolarVolt") FROM kwel)"), QStringLiteral("kwel")));
    return values.at(0).toArray().at(1).toInt();  // none yet: no series at all
  };
  QFile file(kOnePass);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray capture = file.readAll();
  RecordStore store;
  DecodeListener quiet;
  CaptureLoad(store, quiet).decodeCaptureFile(kOnePass.toStdString());

  test::LiveServer server;
  QProcess process;
  process.start(
      test::kDecoder,
      {QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
       QStringLiteral("--influx-url"), influx.writeUrl(QStringLiteral("kwel")).toString()});
  ASSERT_TRUE(test::waitUntil([&] { return server.hasClient(); }));
  const QByteArray firstHalf = capture.left(capture.size() / 2);
  server.send({firstHalf.begin(), firstHalf.end()}, 700);
  // The connection stays open: what arrived must reach the server anyway.
  EXPECT_TRUE(test::waitUntil([&] { return pointsStored() > 0; }, 180000));
  const QByteArray rest = capture.mid(firstHalf.size());
  server.send({rest.begin(), rest.end()}, 700);
  server.closeClient();
  ASSERT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 180000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(process.readAllStandardError().contains(QByteArray::number(store.recordCount()) +
                                                      " points sent"));
  EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "no CSV unless asked for";
  EXPECT_EQ(pointsStored(), store.recordCount());
  if (process.state() != QProcess::NotRunning) {
    process.kill();  // by its own process id
    process.waitForFinished(-1);
  }
}

TEST(KwelDecodeOutlets, AnInfluxDbThatRefusesExitsWithOneAndItsAnswer) {
  test::InfluxServer influx;
  ASSERT_TRUE(influx.failure().isEmpty()) << influx.failure().toStdString();
  const int closed = test::freeLoopbackPort();
  const struct {
    QString url;
    const char* message;
  } cases[] = {
      {influx.writeUrl(QStringLiteral("nodb")).toString(), "answered 404"},
      {QStringLiteral("http://127.0.0.1:%1/write?db=kwel").arg(closed), "Connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    const ProcessRun run = decode({QStringLiteral("--influx-url"), c.url, kOnePass});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(" 0 of ")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
}

// A station clock gone wrong: stamps in years influxd cannot hold (int64
// nanoseconds), and some in a later week whose shard already holds Az as a
// string, so that influxd stores the rest of their batch and says
// "partial write". The URL names no precision: the points carry ms.
TEST(KwelDecodeOutlets, InfluxDbGetsEveryPointItCanHoldAndTheRestIsCounted) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString stress = dir.filePath(QStringLiteral("stress.kss"));
  const ProcessRun made =
      runProgram(QStringLiteral(KWEL_BINARY_DIR "/tools/kwel-make-capture"),
                 {QStringLiteral("--preset"), QStringLiteral("stress"), QStringLiteral("--frames"),
                  QStringLiteral("5600"), QStringLiteral("--out"), stress});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  QList<QPair<int, QByteArray>> stamps;
  for (const int n : {100, 101, 102, 103}) stamps.append({n, "9999"});
  for (const int n : {900, 901, 902}) stamps.append({n, "1677"});
  for (const int n : {1500, 1501}) stamps.append({n, "0000"});
  for (const int n : {2600, 2601}) stamps.append({n, "2262-06"});
  for (const int n : {2000, 2001, 2002, 2003}) stamps.append({n, "2014-02"});
  const QString capture =
      test::editedCapture(stress, dir.filePath(QStringLiteral("clock.kss")), stamps);
  ASSERT_FALSE(capture.isEmpty());

  RecordStore store;
  DecodeListener quiet;
  CaptureLoad(store, quiet).decodeCaptureFile(capture.toStdString());
  int cannotHold = 0;
  QList<std::int64_t> february;
  for (int n = 1; n <= store.recordCount(); ++n) {
    const std::int64_t ms = pointTimeMs(*store.recordAt(n));
    if (ms < InfluxSender::kEarliestMs || ms > InfluxSender::kLatestMs) {
      ++cannotHold;
    } else if (ms > stampTimeMs("2014-02-01 00:00:00 UTC").value_or(0)) {
      february.append(ms);
    }
  }
  ASSERT_GE(cannotHold, 2);
  ASSERT_FALSE(february.isEmpty());
  ASSERT_GT(store.recordCount(), 2 * InfluxSender::kBatchPoints);

  test::InfluxServer influx;
  ASSERT_TRUE(influx.failure().isEmpty()) << influx.failure().toStdString();
  influx.query(QStringLiteral("CREATE DATABASE kwel"));
  const SendOutcome conflict = sendInfluxPoints(
      influx.writeUrl(QStringLiteral("kwel")),
      "kwel,source=QB7TRW-1 Az=\"text\" " + QByteArray::number(february.front()) + "\n");
  ASSERT_TRUE(conflict.error.isEmpty()) << conflict.error.toStdString();
  QUrl url = influx.writeUrl(QStringLiteral("kwel"));
  url.setQuery(QStringLiteral("db=kwel"));

  const ProcessRun run = decode({QStringLiteral("--influx-url"), url.toString(), capture});
  const QString err = QString::fromLocal8Bit(run.err);
  SCOPED_TRACE(err.toStdString());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(err.contains(
      QStringLiteral("%1 points with times influxd cannot store were left out").arg(cannotHold)));
  EXPECT_TRUE(err.contains(QStringLiteral("did not store %1 of the points it was sent: "
                                          R"({"error":"partial write: field type conflict)")
                               .arg(february.size())));
  const int stored = store.recordCount() - cannotHold - static_cast<int>(february.size());
  EXPECT_TRUE(err.contains(QStringLiteral("%1 points sent to InfluxDB").arg(stored)));
  // influxd answers a partial write as soon as one shard refuses its points,
  // while it may still be writing the batch's points of other shards.
  const auto storedCount = [&influx] {
    return firstSeries(influx.query(QStringLiteral(R"(SELECT count("-Z SolarVolt") FROM kwel)"),
                                    QStringLiteral("kwel")))[0][1]
        .toInt();
  };
  test::waitUntil([&] { return storedCount() >= stored; }, 10000);
  EXPECT_EQ(storedCount(), stored);
  const QJsonArray first = firstSeries(influx.query(
      QStringLiteral(R"(SELECT "-Z SolarVolt" FROM kwel LIMIT 1)"), QStringLiteral("kwel")));
  EXPECT_EQ(first[0][0].toInteger(), pointTimeMs(*store.recordAt(1)));
}

// A usage error names the URL without its password.
TEST(KwelDecodeOutlets, AnInfluxUrlThatCannotServeIsAUsageErrorWithoutSecrets) {
  const struct {
    const char* url;
    const char* says;
  } cases[] = {
      {"http://me:secret@127.0.0.1:8086/write?db=kwel&u=me&p=secret&precision=s",
       "--influx-url 'http://me:***@127.0.0.1:8086/write?db=kwel&u=***&p=***&precision=s': "
       "the points carry times in milliseconds"},
      {"http://me:secret@127.0.0.1:99999/write?p=secret",
       "--influx-url 'http://me:***@127.0.0.1:99999/write?p=***': "},
      {"ftp://me:secret@127.0.0.1/write", "an http:// or https:// URL is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const ProcessRun run =
        decode({QStringLiteral("--influx-url"), QString::fromUtf8(c.url), kOnePass});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("secret")) << run.err.toStdString();
  }
}

// ---- the outputs themselves ----

TEST(KwelDecodeOutlets, OutputsThatCannotBeWrittenLeaveNothingBehind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("missing"));
  for (const char* option : {"--pcap", "--influx", "--table"}) {
    SCOPED_TRACE(option);
    const QString path = missing + QStringLiteral("/out");
    const QString table = dir.filePath(QStringLiteral("beside.table.csv"));
    QStringList arguments{QString::fromLatin1(option), path, kOnePass};
    if (arguments.constFirst() != u"--table") arguments << QStringLiteral("--table") << table;
    const ProcessRun run = decode(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QDir::toNativeSeparators(path).toUtf8() + " could not be written: "))
        << run.err.toStdString();
    EXPECT_FALSE(QDir(missing).exists());
  }
  const ProcessRun twice = decode({QStringLiteral("--pcap"), QStringLiteral("-"),
                                   QStringLiteral("--table"), QStringLiteral("-"), kOnePass});
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_TRUE(twice.err.contains("only one output can go to standard output"));
  EXPECT_TRUE(twice.out.isEmpty());
}

TEST(KwelDecodeOutlets, EachOutputGoesToItsFileOrToStandardOutput) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* option : {"--pcap", "--influx", "--table"}) {
    SCOPED_TRACE(option);
    const QString path = dir.filePath(QString::fromLatin1(option).mid(2));
    const ProcessRun toFile = decode({QString::fromLatin1(option), path, kOnePass});
    const ProcessRun toOut = decode({QString::fromLatin1(option), QStringLiteral("-"), kOnePass});
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toOut.exitCode, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), toOut.out);
    EXPECT_TRUE(toFile.err.contains("has been written"));
    // No CSV beside the capture when an output is named.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("one-pass.csv"))));
  }
}

}  // namespace
}  // namespace kwel
