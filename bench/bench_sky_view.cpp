// SPDX-License-Identifier: GPL-3.0-or-later
// How long the sky view takes to draw a 12-minute pass with its beacons into
// an image of the window's size: the grid, the track, the marks, the dots
// and the legend.
#include <cmath>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "viewer/sky_view.h"

namespace {

// A pass from south-west to north-east over 12 minutes, its track every 5 s
// and a beacon every 12 s, half of them computed.
kwel::SkyPass twelveMinutePass() {
  kwel::SkyPass pass;
  constexpr int kSeconds = 12 * 60;
  for (int s = 0; s <= kSeconds; s += 5) {
    const double f = static_cast<double>(s) / kSeconds;
    pass.track.push_back({200 + 140 * f, 62 * std::sin(f * 3.14159265)});
  }
  for (int s = 0, n = 1; s <= kSeconds; s += 12, ++n) {
    const double f = static_cast<double>(s) / kSeconds;
    pass.beacons.push_back(
        {n,
         {200 + 140 * f, 62 * std::sin(f * 3.14159265)},
         QStringLiteral("2026-10-16 12:%1:00.000 UTC").arg(n % 60, 2, 10, QChar(u'0')),
         n % 2 == 0});
  }
  pass.hasNow = true;
  pass.now = pass.track[pass.track.size() / 2];
  return pass;
}

void BM_DrawSkyView(benchmark::State& state) {
  kwel::SkyView view;
  view.resize(460, 460);
  view.setPass(twelveMinutePass());
  QImage image(view.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    view.paint(painter, QRectF(image.rect()));
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(view.pass().beacons.size()));
}
BENCHMARK(BM_DrawSkyView)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
