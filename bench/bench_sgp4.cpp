// SPDX-License-Identifier: GPL-3.0-or-later
// The propagator: 10,000 states of a near-Earth and of a deep-space
// (resonant, 12 h) element set, one minute apart, as the viewer asks for
// them over a pass or a capture.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "orbit/sgp4.h"
#include "orbit/tle_reader.h"

namespace {

constexpr int kPropagations = 10000;

const char* const kNearEarth =
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n";
const char* const kDeepSpace =
    "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813\n"
    "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656\n";

void propagate(benchmark::State& state, const char* tle) {
  const kwel::ElementReading reading = kwel::readTleText(tle);
  const auto created = kwel::Sgp4Propagator::create(reading.elements.front());
  if (!std::holds_alternative<kwel::Sgp4Propagator>(created)) {
    state.SkipWithError("the element set does not propagate");
    return;
  }
  const kwel::Sgp4Propagator& propagator = std::get<kwel::Sgp4Propagator>(created);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kPropagations; ++i) {
      sum += propagator.at(static_cast<double>(i)).state.positionKm.x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPropagations);
}

void BM_Sgp4NearEarth10k(benchmark::State& state) {
  propagate(state, kNearEarth);
}
void BM_Sgp4DeepSpace10k(benchmark::State& state) {
  propagate(state, kDeepSpace);
}

}  // namespace

BENCHMARK(BM_Sgp4NearEarth10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sgp4DeepSpace10k)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
