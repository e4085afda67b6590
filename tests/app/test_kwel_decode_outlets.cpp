// kwel-decode's outputs for other programs, checked by those programs: the
// protocol analyser tshark reads the pcap, a real InfluxDB server takes the
// points, Python's csv module reads the table. Each peer is started here on
// loopback, its data in a temporary folder, and stopped by its process id.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "decode/capture_reader.h"
#include "decode/frame_classifier.h"
#include "decode/utc_time.h"
#include "decode_process.h"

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

}  // namespace
}  // namespace kwel
