// SPDX-License-Identifier: GPL-3.0-or-later
// The limits check: a full store of beacons (10,000) with limits on every
// parameter that can have them, all counted into the alarms, as a load does
// when it ends or the limits change.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "decode/record_store.h"
#include "limits/alarm_list.h"

namespace {

// Values around 100 with a spread that puts a few per cent of them beyond
// the yellow limits and fewer beyond the red ones.
std::vector<std::array<double, kwel::kParameterCount>> beacons() {
  std::mt19937 random(21);
  std::normal_distribution<double> spread(100, 10);
  std::vector<std::array<double, kwel::kParameterCount>> values(kwel::RecordStore::kCapacity);
  for (auto& beacon : values)
    for (double& value : beacon) value = spread(random);
  return values;
}

kwel::LimitSet limits() {
  kwel::LimitSet set;
  for (int row = 0; row < kwel::kParameterCount; ++row)
    if (kwel::mayHaveLimits(row)) set.set(row, {60, 80, 120, 140});
  return set;
}

void BM_CheckFullStore(benchmark::State& state) {
  const auto values = beacons();
  kwel::AlarmList alarms(limits());
  for (auto _ : state) {
    alarms.clear();
    std::int64_t number = 0;
    for (const auto& beacon : values) alarms.addBeacon(++number, beacon);
    benchmark::DoNotOptimize(alarms.alarmCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()) *
                          kwel::kParameterCount);
}
BENCHMARK(BM_CheckFullStore)->Unit(benchmark::kMillisecond);

// One beacon's values, as a step to the next beacon colours its boxes.
void BM_CheckOneBeacon(benchmark::State& state) {
  const auto values = beacons();
  const kwel::LimitSet set = limits();
  std::size_t at = 0;
  for (auto _ : state) {
    const auto& beacon = values[at++ % values.size()];
    int beyond = 0;
    for (int row = 0; row < kwel::kParameterCount; ++row)
      beyond +=
          set.check(row, beacon[static_cast<std::size_t>(row)]).level != kwel::LimitLevel::None;
    benchmark::DoNotOptimize(beyond);
  }
}
BENCHMARK(BM_CheckOneBeacon);

}  // namespace

BENCHMARK_MAIN();
