// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit's geometry on a circular low orbit (no propagator): look angles
// for 10,000 times, and a week of passes over one station; then the same
// with the propagator, as beacons and the pass list get them, for a low orbit
// and for a resonant deep-space one with fresh and with year-old elements.
#include <benchmark/benchmark.h>

#include <optional>
#include <variant>

#include "circular_orbit.h"
#include "orbit/earth_frames.h"
#include "orbit/element_reader.h"
#include "orbit/orbit_context.h"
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

// An element set propagated by SGP4 over the station.
kwel::OrbitContext contextOf(const char* elements) {
  const kwel::ElementReading reading = kwel::readElementText(elements);
  return std::get<kwel::OrbitContext>(kwel::OrbitContext::create(reading.elements.at(0), kStation));
}

// A low orbit from a real-looking element set.
kwel::OrbitContext issContext() {
  return contextOf(
      "ISS (ZARYA)\n"
      "1 25544U 98067A   24122.50000000  .00016717  00000-0  30092-3 0  9995\n"
      "2 25544  51.6393 185.2133 0004514  68.4567  58.6301 15.50100107451230\n");
}
constexpr std::int64_t kIssEpochMs = 1714564800000;

// What a beacon without station frames gets: azimuth, elevation and
// illumination at its reception time, one beacon every 8 s.
void beaconLookAngles10kSgp4(benchmark::State& state) {
  const kwel::OrbitContext context = issContext();
  for (auto _ : state) {
    double sum = 0;
    for (std::int64_t i = 0; i < 10000; ++i) {
      const kwel::SkyAnswer answer = context.at(kIssEpochMs + i * 8000);
      sum += answer.position.elevationDeg + answer.position.illuminationPct;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(beaconLookAngles10kSgp4)->Unit(benchmark::kMillisecond);

void passesOfAWeekSgp4(benchmark::State& state) {
  const kwel::OrbitContext context = issContext();
  std::size_t passes = 0;
  for (auto _ : state) {
    passes = context.passes({kIssEpochMs, 7 * 24, 0}).size();
    benchmark::DoNotOptimize(passes);
  }
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(passesOfAWeekSgp4)->Unit(benchmark::kMillisecond);

// A 12 h orbit (e 0.69) in resonance with the Earth's gravity field, whose
// propagation integrates the resonance in 12 h steps from the epoch: the
// passes of 72 and 720 hours from its epoch and from a year after it, and a
// capture's beacons a year after it. What they cost must follow the span,
// not the elements' age.
kwel::OrbitContext molniyaContext() {
  return contextOf(
      "MOLNIYA 2-14\n"
      "1 08195U 75081A   24122.50000000  .00000099  00000-0  11873-3 0   813\n"
      "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656\n");
}
constexpr std::int64_t kMolniyaEpochMs = 1714564800000;  // 2024-05-01 12:00 UTC
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

void passesOfMolniya(benchmark::State& state) {
  const kwel::OrbitContext context = molniyaContext();
  const std::int64_t startMs = kMolniyaEpochMs + state.range(0) * kDayMs;
  const auto hours = static_cast<double>(state.range(1));
  std::size_t passes = 0;
  for (auto _ : state) {
    passes = context.passes({startMs, hours, 0}).size();
    benchmark::DoNotOptimize(passes);
  }
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(passesOfMolniya)
    ->ArgNames({"age_days", "hours"})
    ->Args({0, 72})
    ->Args({365, 72})
    ->Args({365, 720})
    ->Unit(benchmark::kMillisecond);

// Beacons every 8 s, as a load of the network's lines gives them.
void beaconLookAngles10kMolniyaYearOld(benchmark::State& state) {
  const kwel::OrbitContext context = molniyaContext();
  for (auto _ : state) {
    double sum = 0;
    for (std::int64_t i = 0; i < 10000; ++i) {
      const kwel::SkyAnswer answer = context.at(kMolniyaEpochMs + 365 * kDayMs + i * 8000);
      sum += answer.position.elevationDeg + answer.position.illuminationPct;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(beaconLookAngles10kMolniyaYearOld)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
