// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode --live as a process against peers that misbehave on purpose:
// silent, closing or resetting at once or after frames, trickling, flooding
// with frames or with garbage, one that never answers, and Ctrl+C at each
// stage, even before kwel-decode could catch it. Each ends as it should,
// soon, and with --save the recording reads back to exactly the CSV printed
// live.
#include <signal.h>

#include <cctype>
#include <csignal>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../sources/live_server.h"
#include "decode/frame_buffer.h"
#include "decode_process.h"
#include "hostile_peer.h"

namespace kwel {
namespace {

using test::Bytes;
using test::HostilePeer;
using test::PeerConnection;
using test::waitUntil;
using namespace std::chrono_literals;

const QString kDecoder = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-decode");

std::string text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The pass as a ground station records it, and its first frames up to the
// end of the second beacon: enough to trickle in a second or two.
const Bytes& pass() {
  static const Bytes bytes = test::onePassCapture();
  return bytes;
}
const Bytes& twoBeacons() {
  static const Bytes bytes = [] {
    int beacons = 0;
    for (std::size_t at = 0, start = 0; at < pass().size(); ++at) {
      if (pass()[at] != kFend) continue;
      if (at - start > 260 && ++beacons == 2)
        return Bytes(pass().begin(), pass().begin() + static_cast<long>(at) + 1);
      start = at;
    }
    return Bytes{};
  }();
  return bytes;
}
int csvLines(const QByteArray& csv) {
  return static_cast<int>(csv.count('\n'));
}

// When Ctrl+C comes.
enum class Interrupt : std::uint8_t {
  Never,         // the peer ends the connection
  WhenQuiet,     // connected a while, nothing arrives
  WhenTrickled,  // bytes coming one at a time have made a beacon
  AfterBeacons,  // beacon lines have come out
  WhenWaiting,   // the connection attempt is still unanswered
  // Sent before kwel-decode listened for it, and held back meanwhile: it
  // comes through once it listens, across the hand-off to the network part.
  Held,
};

struct HostileCase {
  const char* name;
  HostilePeer::Script script;  // nothing: a port that never answers
  Interrupt interrupt;
  int exitCode;
  const char* logEnd;  // how the last line of standard error begins
  int beacons;         // beacon lines printed; -1: some, how many depends on timing
  const char* logAlso = "";
};

void quiet(PeerConnection& connection, int) {
  connection.stayQuiet();
}

const HostileCase kCases[] = {
    {"silence", quiet, Interrupt::WhenQuiet, 0, "Disconnected", 0},
    {"an immediate close", [](PeerConnection&, int) {}, Interrupt::Never, 0, "Disconnected", 0},
    {"a reset before any frame", [](PeerConnection& connection, int) { connection.reset(); },
     Interrupt::Never, 1, "Connection lost: reset by the peer", 0},
    {"a reset after some frames",
     [](PeerConnection& connection, int) {
       connection.send(text(twoBeacons()));
       std::this_thread::sleep_for(300ms);
       connection.reset();
     },
     Interrupt::Never, 1, "Connection lost: reset by the peer", 2},
    {"a trickle, then a close",
     [](PeerConnection& connection, int) { connection.trickle(text(twoBeacons()), 1ms); },
     Interrupt::Never, 0, "Disconnected", 2},
    {"a trickle, Ctrl+C",
     [](PeerConnection& connection, int) {
       if (connection.trickle(text(pass()), 2ms)) connection.stayQuiet();
     },
     Interrupt::WhenTrickled, 0, "Disconnected", -1},
    {"a flood of frames, Ctrl+C",
     [](PeerConnection& connection, int) { connection.flood(text(pass()), 1ULL << 40); },
     Interrupt::AfterBeacons, 0, "Disconnected", -1},
    {"a flood of tiny frames, Ctrl+C",
     [](PeerConnection& connection, int) {
       std::string tiny;
       for (int i = 0; i < 4096; ++i) tiny += "\xC0\x00x\xC0";
       connection.flood(tiny, 1ULL << 40);
     },
     Interrupt::WhenQuiet, 0, "Disconnected", 0},
    {"garbage without a FEND, then frames",
     [](PeerConnection& connection, int) {
       connection.send(std::string("\xC0\x00", 2));
       connection.flood(std::string(65536, 'A'), 4 << 20);
       connection.send(text(twoBeacons()));
     },
     Interrupt::Never, 0, "Disconnected; 1 frame over 64 KiB dropped", 2},
    {"a peer that never answers, Ctrl+C", nullptr, Interrupt::WhenWaiting, 0, "Disconnected", 0,
     "Connecting to 127.0.0.1:"},
    {"silence, Ctrl+C held back at the start", quiet, Interrupt::Held, 0, "Disconnected", 0},
};

class KwelDecodeLivePeers : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
  }
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();  // by its own process id
      process.waitForFinished(-1);
    }
  }
  // Runs the event loop, gathering the output, until done() holds.
  bool gatherUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    return waitUntil(
        [&] {
          out += process.readAllStandardOutput();
          err += process.readAllStandardError();
          return done();
        },
        timeoutMs);
  }
  bool ended() const { return process.state() == QProcess::NotRunning; }

  QTemporaryDir folder;
  QProcess process;
  QByteArray out;
  QByteArray err;
};

TEST_P(KwelDecodeLivePeers, EndsAsItShouldAndTheRecordingReadsBackAsPrinted) {
  const HostileCase& c = kCases[std::get<0>(GetParam())];
  const bool save = std::get<1>(GetParam());
  SCOPED_TRACE(c.name);
  std::optional<HostilePeer> peer;
  std::optional<test::UnansweredPort> unanswered;
  if (c.script)
    peer.emplace(c.script);
  else
    unanswered.emplace();
  const quint16 port = peer ? peer->port() : unanswered->port();
  const QString recording = folder.filePath(QStringLiteral("live.kss"));
  QStringList arguments{QStringLiteral("--live"), QStringLiteral("127.0.0.1:%1").arg(port)};
  if (save) arguments << QStringLiteral("--save") << recording;
  QElapsedTimer sinceSignal;
  if (c.interrupt == Interrupt::Held) {
    test::holdCtrlCAtStart(process);
    sinceSignal.start();
  }
  process.start(kDecoder, arguments);

  if (c.interrupt != Interrupt::Never && c.interrupt != Interrupt::Held) {
    const QByteArray stage =
        c.interrupt == Interrupt::WhenWaiting ? "Connecting to" : "Connected to";
    ASSERT_TRUE(gatherUntil([&] { return err.contains(stage) || ended(); }));
    ASSERT_FALSE(ended()) << err.toStdString();
    if (c.interrupt == Interrupt::AfterBeacons)
      ASSERT_TRUE(gatherUntil([&] { return csvLines(out) > 40 || ended(); }));
    else if (c.interrupt == Interrupt::WhenTrickled)
      ASSERT_TRUE(gatherUntil([&] { return csvLines(out) > 1 || ended(); }));
    else
      gatherUntil([] { return false; }, 700);  // a while in that stage
    ASSERT_FALSE(ended()) << err.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    sinceSignal.start();
  }
  ASSERT_TRUE(gatherUntil([&] { return ended(); }));
  if (sinceSignal.isValid()) {
    // Generous for a loaded machine; the decoder reacts within a turn.
    EXPECT_LT(sinceSignal.elapsed(), 5000) << "after Ctrl+C";
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), c.exitCode) << err.toStdString();
  // A frame cut off by Ctrl+C may be told after it.
  const QByteArray lastLine = err.chopped(1).mid(err.chopped(1).lastIndexOf('\n') + 1);
  EXPECT_TRUE(err.endsWith('\n') && lastLine.startsWith(c.logEnd)) << err.toStdString();
  EXPECT_TRUE(err.contains(c.logAlso)) << err.toStdString();
  const int beacons = csvLines(out) - 1;  // the header
  if (c.beacons >= 0)
    EXPECT_EQ(beacons, c.beacons);
  else
    EXPECT_GT(beacons, 0);
  if (!save) return;
  // A session that recorded nothing leaves no file behind.
  if (beacons == 0 && !QFileInfo::exists(recording)) return;
  QProcess reader;
  reader.start(kDecoder, {QStringLiteral("--csv"), QStringLiteral("-"), recording});
  ASSERT_TRUE(reader.waitForFinished(-1));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(reader.readAllStandardOutput(), out);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, KwelDecodeLivePeers,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kCases))), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>>& row) {
      // "a flood of frames, Ctrl+C" -> "AFloodOfFramesCtrlC"
      std::string name;
      bool wordStart = true;
      for (const char c : std::string(kCases[std::get<0>(row.param)].name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = !std::isalnum(byte);
      }
      return name + (std::get<1>(row.param) ? "_Saved" : "");
    });

}  // namespace
}  // namespace kwel
