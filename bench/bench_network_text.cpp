// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the ground-station network's frames: the benchmark capture's
// 100,000 frames (generated here, as kwel-make-capture --preset stress
// writes them) as text lines and as JSON, decoded from memory with a
// listener that does nothing. The target: 200 MB/s or more for the lines.
#include <benchmark/benchmark.h>

#include <string>

#include "capture_generator.h"
#include "decode/capture_reader.h"
#include "network_frames_writer.h"

namespace {

class QuietListener : public kwel::DecodeListener {};

class NetworkText : public kwel::generator::CaptureSink {
 public:
  explicit NetworkText(kwel::generator::NetworkFormat format) : writer_(format) {
    writer_.begin(text);
  }
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    writer_.addKissFrame(kissBytes, text);
  }
  std::string text;
  std::int64_t frames() const { return writer_.framesWritten(); }
  void end() { writer_.end(text); }

 private:
  kwel::generator::NetworkFramesWriter writer_;
};

void decodeText(benchmark::State& state, kwel::generator::NetworkFormat format) {
  kwel::generator::CaptureOptions options;
  options.preset = kwel::generator::CapturePreset::Stress;
  options.frames = 100000;
  NetworkText network(format);
  kwel::generator::generateCapture(options, network);
  network.end();
  const std::span<const std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(network.text.data()), network.text.size());

  kwel::RecordStore store;
  QuietListener listener;
  kwel::FileReadResult result;
  for (auto _ : state) {
    store.resetRecords();
    kwel::CaptureLoad load(store, listener);
    result = load.decodeCaptureBytes(bytes);
    benchmark::DoNotOptimize(store.recordCount());
  }
  if (result.skippedEntries != 0) state.SkipWithError("entries were skipped");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * network.frames());
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["records"] = store.recordCount();
}

void BM_DecodeNetworkLines(benchmark::State& state) {
  decodeText(state, kwel::generator::NetworkFormat::Lines);
}

void BM_DecodeNetworkJson(benchmark::State& state) {
  decodeText(state, kwel::generator::NetworkFormat::Json);
}

}  // namespace

BENCHMARK(BM_DecodeNetworkLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNetworkJson)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
