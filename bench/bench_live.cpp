// SPDX-License-Identifier: GPL-3.0-or-later
// Live reception with the window: the stress capture sent at once over
// loopback TCP (throughput, with the window showing the result), the time
// from a beacon's last byte to its values on screen, and the longest gap
// between two turns of the window's event loop meanwhile. The sending end is
// a thread of its own with blocking writes, as a TNC would be a process of
// its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "capture_generator.h"
#include "sources/live_session.h"
#include "viewer/connect_dialog.h"
#include "viewer/main_window.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Accepts one client and hands its socket over.
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { client_ = ::accept(listener_, nullptr, nullptr); });
  }
  ~LoopbackServer() {
    if (acceptor_.joinable()) acceptor_.join();
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
  }
  quint16 port() const { return port_; }
  // The client's socket once it has connected.
  int client() {
    if (acceptor_.joinable()) acceptor_.join();
    return client_;
  }
  void closeClient() {
    ::close(client());
    client_ = -1;
  }

 private:
  int listener_ = -1;
  std::atomic<int> client_{-1};
  quint16 port_ = 0;
  std::thread acceptor_;
};

bool sendAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

template <class Condition>
void runEventsUntil(Condition done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The longest time between two turns of the event loop while it runs.
class TurnWatch {
 public:
  TurnWatch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (since_.isValid()) maxGapNs_ = std::max(maxGapNs_, since_.nsecsElapsed());
      since_.start();
    });
    timer_.start();
  }
  double maxGapMs() const { return static_cast<double>(maxGapNs_) / 1e6; }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  qint64 maxGapNs_ = 0;
};

kwel::LiveChoice loopback(quint16 port) {
  kwel::LiveChoice choice;
  choice.source.host = QStringLiteral("127.0.0.1");
  choice.source.port = port;
  return choice;
}

Bytes stressCapture() {
  const QString path = qEnvironmentVariable("KWEL_BENCH_CAPTURE");
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  return {all.begin(), all.end()};
}

void BM_LiveTcpStressCapture(benchmark::State& state) {
  const Bytes capture = stressCapture();
  if (capture.empty()) {
    state.SkipWithError("KWEL_BENCH_CAPTURE names no capture file");
    return;
  }
  kwel::MainWindow form(QLocale::c());
  form.show();
  QCoreApplication::processEvents();
  double maxGapMs = 0;
  for (auto _ : state) {
    LoopbackServer server;
    form.connectLive(loopback(server.port()));
    const int client = server.client();
    runEventsUntil([&] { return form.liveSession()->isConnected(); });
    TurnWatch watch;
    const auto start = Clock::now();
    std::thread sender([&] { sendAll(client, capture); });
    // Everything decoded, and the window showing the newest beacon.
    runEventsUntil([&] {
      const kwel::LiveSession& session = *form.liveSession();
      return session.stream().framesReceived() == 100000 &&
             form.beaconCounter()->text() == kwel::counterText(form.store().recordCount(),
                                                               form.store().recordCount(),
                                                               QLocale::c());
    });
    form.repaint();
    const auto end = Clock::now();
    sender.join();
    maxGapMs = std::max(maxGapMs, watch.maxGapMs());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    form.menus().disconnectAction->trigger();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(capture.size()));
  state.counters["records"] = form.store().recordCount();
  state.counters["max_turn_gap_ms"] = maxGapMs;
}
BENCHMARK(BM_LiveTcpStressCapture)->Unit(benchmark::kMillisecond)->UseManualTime();

// The beacons of a pass, each frame as the TNC sends it.
std::vector<Bytes> passBeacons() {
  class Collector : public kwel::generator::CaptureSink {
   public:
    void writeFrame(std::span<const std::uint8_t> kissBytes) override {
      last_.assign(kissBytes.begin(), kissBytes.end());
    }
    void beaconWritten(const kwel::generator::BeaconTruth&) override { beacons.push_back(last_); }
    std::vector<Bytes> beacons;

   private:
    Bytes last_;
  };
  Collector collector;
  kwel::generator::generateCapture(kwel::generator::CaptureOptions{}, collector);
  return collector.beacons;
}

void BM_LiveBeaconToScreen(benchmark::State& state) {
  const std::vector<Bytes> beacons = passBeacons();
  kwel::MainWindow form(QLocale::c());
  form.show();
  LoopbackServer server;
  form.connectLive(loopback(server.port()));
  const int client = server.client();
  runEventsUntil([&] { return form.liveSession()->isConnected(); });
  TurnWatch watch;
  std::vector<double> latencies;
  std::size_t next = 0;
  for (auto _ : state) {
    const int count = form.store().recordCount() + 1;
    const QString shown = kwel::counterText(count, count, QLocale::c());
    const auto start = Clock::now();
    sendAll(client, beacons[next++ % beacons.size()]);
    runEventsUntil([&] { return form.beaconCounter()->text() == shown; });
    form.repaint();  // the values painted
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000);
    if (form.store().recordCount() == kwel::RecordStore::kCapacity)
      state.SkipWithError("store full");
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
  }
  state.counters["max_turn_gap_ms"] = watch.maxGapMs();
  server.closeClient();
  form.menus().disconnectAction->trigger();
}
BENCHMARK(BM_LiveBeaconToScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(500);

}  // namespace
