// SPDX-License-Identifier: GPL-3.0-or-later
// CSV formatting speed: a full store (10,000 records of beacon-like values)
// turned into CSV text, and single two-decimal numbers, beacon-like and not.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/csv_export.h"
#include "model/display_formats.h"

namespace {

// Deterministic raw readings pushed through the table's conversions, with
// station values as a ground station writes them (one decimal).
void fillStore(kwel::RecordStore& store) {
  std::uint32_t seed = 20140119;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  while (kwel::TelemetryRecord* record = store.appendRecord()) {
    for (const kwel::ParameterDef& def : kwel::kParameterTable) {
      double raw = 0;
      switch (def.reader) {
        case kwel::FieldReader::U8: raw = next() % 256; break;
        case kwel::FieldReader::S8: raw = static_cast<int>(next() % 256) - 128; break;
        case kwel::FieldReader::U16: raw = next() % 65536; break;
        case kwel::FieldReader::U32: raw = next() * 37.0; break;
        case kwel::FieldReader::Text: break;
        case kwel::FieldReader::Station: raw = (next() % 3600) / 10.0; break;
      }
      record->values[static_cast<std::size_t>(def.index)] = kwel::convert(def.conversion, raw);
    }
  }
}

void BM_CsvText(benchmark::State& state) {
  kwel::RecordStore store;
  fillStore(store);
  kwel::ParameterPanel panel;
  panel.resetParameterPanel();
  const QStringList names = kwel::panelNames(panel);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const QByteArray text = kwel::csvText(names, store, '.');
    bytes += text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() * store.recordCount() * kwel::kParameterCount);
}
BENCHMARK(BM_CsvText)->Unit(benchmark::kMillisecond);

void formatAll(benchmark::State& state, const std::vector<double>& values) {
  char out[kwel::kTwoDecimalsBufferSize];
  for (auto _ : state) {
    for (const double value : values) {
      benchmark::DoNotOptimize(kwel::formatTwoDecimals(value, '.', out));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// Multiples of 1/128 and 1/32, as currents and voltages are.
void BM_FormatTwoDecimalsBeacon(benchmark::State& state) {
  std::vector<double> values;
  for (int raw = -128; raw < 128; ++raw) values.push_back(raw / 128.0);
  for (int raw = 0; raw < 256; ++raw) values.push_back(raw / 32.0);
  formatAll(state, values);
}
BENCHMARK(BM_FormatTwoDecimalsBeacon);

// Decimal fractions that need the digit-string path.
void BM_FormatTwoDecimalsDecimal(benchmark::State& state) {
  std::vector<double> values;
  for (int tenths = 0; tenths < 512; ++tenths) values.push_back(tenths / 10.0 + 0.001);
  formatAll(state, values);
}
BENCHMARK(BM_FormatTwoDecimalsDecimal);

}  // namespace

BENCHMARK_MAIN();
