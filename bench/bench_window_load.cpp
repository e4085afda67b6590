// SPDX-License-Identifier: GPL-3.0-or-later
// How long the main window takes to load captures as an Open would: decoding
// with the window yielding to its events, the end-of-file steps, and the
// panel and the chart painted at the end. The capture is named by
// KWEL_BENCH_CAPTURE (bench/run-benchmarks makes a 100,000-frame one).
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "decode/capture_reader.h"
#include "model/load_session.h"
#include "viewer/main_window.h"

namespace {

std::optional<QString> benchCapture(benchmark::State& state) {
  const QString capture = qEnvironmentVariable("KWEL_BENCH_CAPTURE");
  if (capture.isEmpty() || !QFile::exists(capture)) {
    state.SkipWithError("KWEL_BENCH_CAPTURE names no capture file");
    return std::nullopt;
  }
  return capture;
}

// Loads the files, then paints the window, as the user sees it at the end.
void loadAndPaint(kwel::MainWindow& form, const QStringList& files) {
  form.loadFiles(files);
  form.repaint();
  QCoreApplication::processEvents();
}

void BM_WindowLoad(benchmark::State& state) {
  const std::optional<QString> capture = benchCapture(state);
  if (!capture) return;
  kwel::MainWindow form(QLocale::c());
  form.startUp(QCoreApplication::applicationDirPath());
  form.show();
  QCoreApplication::processEvents();
  for (auto _ : state) loadAndPaint(form, {*capture});
  state.counters["records"] = form.store().recordCount();
  state.counters["left_out"] = form.store().droppedCount();
}
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// FEND, the content with FEND and FESC escaped, FEND.
void appendKissFrame(const std::uint8_t* content, std::size_t size, QByteArray& out) {
  out.append(char(0xC0));
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = content[i];
    if (byte == 0xC0) {
      out.append(char(0xDB)).append(char(0xDC));
    } else if (byte == 0xDB) {
      out.append(char(0xDB)).append(char(0xDD));
    } else {
      out.append(char(byte));
    }
  }
  out.append(char(0xC0));
}

// One file per beacon, each a station stamp and the beacon, made from the
// first beacons of the capture (used again in turn when there are fewer).
QStringList writeOneBeaconFiles(const QString& capture, int count, const QDir& folder) {
  kwel::RecordStore store;
  kwel::DecodeListener quiet;
  kwel::CaptureLoad(store, quiet).decodeCaptureFile(kwel::toFilesystemPath(capture));
  QStringList files;
  if (store.recordCount() == 0) return files;
  for (int k = 0; k < count; ++k) {
    const kwel::TelemetryRecord& record = *store.recordAt(k % store.recordCount() + 1);
    QByteArray bytes;
    QByteArray stamp = QByteArray(1, char(9)) + QByteArray::fromStdString(record.utcStamp) +
                       QByteArrayLiteral(";123.4;12.5;1");
    appendKissFrame(reinterpret_cast<const std::uint8_t*>(stamp.constData()),
                    static_cast<std::size_t>(stamp.size()), bytes);
    // The stored frame ends with its closing FEND, which the framing adds again.
    appendKissFrame(record.frame.data(), record.frameSize - 1u, bytes);
    const QString file =
        folder.filePath(QStringLiteral("beacon-%1.kss").arg(k, 5, 10, QChar(u'0')));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
    files.append(file);
  }
  return files;
}

// 10,001 files of one beacon each in one load: every file ends with the
// end-of-file steps, and the last beacon is left out.
void BM_WindowLoadManyFiles(benchmark::State& state) {
  const std::optional<QString> capture = benchCapture(state);
  if (!capture) return;
  QTemporaryDir dir;
  const QStringList files =
      writeOneBeaconFiles(*capture, kwel::RecordStore::kCapacity + 1, dir.path());
  if (files.isEmpty()) {
    state.SkipWithError("the one-beacon files could not be written");
    return;
  }
  kwel::MainWindow form(QLocale::c());
  form.startUp(QCoreApplication::applicationDirPath());
  form.show();
  QCoreApplication::processEvents();
  for (auto _ : state) loadAndPaint(form, files);
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["records"] = form.store().recordCount();
  state.counters["left_out"] = form.store().droppedCount();
}
BENCHMARK(BM_WindowLoadManyFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
