// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding throughput: the benchmark capture (KWEL_BENCH_CAPTURE) read with a
// listener that does nothing, from memory and from the file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "decode/capture_reader.h"

namespace {

class QuietListener : public kwel::DecodeListener {};

class CountingListener : public kwel::DecodeListener {
 public:
  bool onFrameDone() override {
    ++frames;
    return true;
  }
  std::int64_t frames = 0;
};

const char* capturePath() {
  return std::getenv("KWEL_BENCH_CAPTURE");
}

// The capture's bytes; empty, with the benchmark marked skipped, without one.
std::vector<std::uint8_t> readCapture(benchmark::State& state) {
  const char* path = capturePath();
  std::vector<std::uint8_t> bytes;
  if (path != nullptr) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bytes.empty()) state.SkipWithError("set KWEL_BENCH_CAPTURE to a capture file");
  return bytes;
}

// Frames (and skipped stretches) the capture holds, counted outside the timing.
std::int64_t framesOf(std::span<const std::uint8_t> bytes) {
  kwel::RecordStore store;
  CountingListener counter;
  kwel::CaptureLoad(store, counter).decodeCaptureBytes(bytes);
  return counter.frames;
}

// Every iteration is one Open: the store is reset, then the capture decoded.
template <class Decode>
void runLoads(benchmark::State& state, std::span<const std::uint8_t> bytes, Decode decode) {
  kwel::RecordStore store;
  QuietListener listener;
  for (auto _ : state) {
    store.resetRecords();
    kwel::CaptureLoad load(store, listener);
    decode(load);
    benchmark::DoNotOptimize(store.recordCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * framesOf(bytes));
  state.counters["records"] = store.recordCount();
  state.counters["dropped"] = store.droppedCount();
}

void BM_DecodeCaptureBytes(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = readCapture(state);
  if (bytes.empty()) return;
  runLoads(state, bytes, [&](kwel::CaptureLoad& load) { load.decodeCaptureBytes(bytes); });
}

void BM_DecodeCaptureFile(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = readCapture(state);
  if (bytes.empty()) return;
  runLoads(state, bytes, [&](kwel::CaptureLoad& load) {
    if (!load.decodeCaptureFile(capturePath()).ok)
      state.SkipWithError("the capture could not be read");
  });
}

BENCHMARK(BM_DecodeCaptureBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCaptureFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
