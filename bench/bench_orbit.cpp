// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit's geometry on a circular low orbit (no propagator): look angles
// for 10,000 times, and a week of passes over one station.
#include <benchmark/benchmark.h>

#include <optional>

#include "circular_orbit.h"
#include "orbit/earth_frames.h"
#include "orbit/passes.h"
#include "orbit/sun.h"

namespace {

const kwel::Station kStation{52.52, 13.40, 35};

void lookAngles10k(benchmark::State& state) {
  const kwel::test::CircularOrbit orbit;
  const kwel::StationFrame frame(kStation);
  for (auto _ : state) {
    double sum = 0;
    for (std::int64_t i = 0; i < 10000; ++i) {
      const std::int64_t t = orbit.epochMs + i * 1000;
      sum += frame.lookAt(orbit(t), t).elevationDeg;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(lookAngles10k)->Unit(benchmark::kMillisecond);

void passesOfAWeek(benchmark::State& state) {
  const kwel::test::CircularOrbit orbit;
  // The states asked for, to tell what a propagator's cost adds.
  std::int64_t states = 0;
  const kwel::SatelliteTrack track = [&](std::int64_t t) -> std::optional<kwel::TemeState> {
    ++states;
    return orbit(t);
  };
  std::size_t passes = 0;
  for (auto _ : state) {
    states = 0;
    passes = kwel::findPasses(track, kStation, {orbit.epochMs, 7 * 24, 0}).size();
    benchmark::DoNotOptimize(passes);
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["states"] = static_cast<double>(states);
}
BENCHMARK(passesOfAWeek)->Unit(benchmark::kMillisecond);

void sunlit10k(benchmark::State& state) {
  const kwel::test::CircularOrbit orbit;
  for (auto _ : state) {
    double sum = 0;
    for (std::int64_t i = 0; i < 10000; ++i) {
      const std::int64_t t = orbit.epochMs + i * 1000;
      sum += kwel::sunlitPercent(orbit(t).positionKm, kwel::sunPositionTemeKm(t));
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(sunlit10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
