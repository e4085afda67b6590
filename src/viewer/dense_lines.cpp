// SPDX-License-Identifier: GPL-3.0-or-later
// Column runs, and their drawing: the runs of all lines gathered by column
// and written into one image, each pixel once, the image drawn once.
#include "viewer/dense_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decode/vector_state.h"

namespace kwel {

namespace {

// Pixel rows first to last of one column, in one colour.
struct PixelRun {
  int column = 0;
  int first = 0;
  int last = 0;
  QRgb colour = 0;
};

// The rows of [first, last] that no interval of `covered` holds, each
// passed to write(first, last); then they are covered too.
template <typename Write>
void writeUncovered(std::vector<std::pair<int, int>>& covered, int first, int last, Write write) {
  // covered: disjoint, ascending.
  int from = first;
  for (const auto& [low, high] : covered) {
    if (high < from) continue;
    if (low > last) break;
    if (low > from) write(from, low - 1);
    from = std::max(from, high + 1);
    if (from > last) break;
  }
  if (from <= last) write(from, last);
  covered.emplace_back(first, last);
  std::sort(covered.begin(), covered.end());
  // Merged again, so that the list stays short.
  std::size_t kept = 0;
  for (std::size_t i = 1; i < covered.size(); ++i) {
    if (covered[i].first <= covered[kept].second + 1)
      covered[kept].second = std::max(covered[kept].second, covered[i].second);
    else
      covered[++kept] = covered[i];
  }
  covered.resize(kept + 1);
}

// Runs are drawn on pixels only, at a scale alike in x and y (a device's
// pixel ratio, an image saved at a larger scale); anything else is left to
// the graphs.
bool drawsRuns(const QCPPainter& painter) {
  if (painter.modes().testFlag(QCPPainter::pmVectorized)) return false;
  const QTransform toDevice = painter.deviceTransform();
  return toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
         toDevice.m11() == toDevice.m22();
}

}  // namespace

std::vector<ColumnRun> columnRuns(const std::vector<QPointF>& points) {
  std::vector<ColumnRun> result;
  bool open = false;  // a column's run is being gathered
  ColumnRun run;
  // Each segment adds to every column it passes through the rows between
  // where it enters and leaves that column (pixel c spans [c, c + 1)).
  const auto cover = [&](int column, double y0, double y1) {
    if (open && column != run.column) {
      result.push_back(run);
      open = false;
    }
    if (!open) {
      run = {column, std::min(y0, y1), std::max(y0, y1)};
      open = true;
      return;
    }
    run.top = std::min({run.top, y0, y1});
    run.bottom = std::max({run.bottom, y0, y1});
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    QPointF from = points[i - 1];
    QPointF to = points[i];
    if (std::isnan(from.x()) || std::isnan(from.y()) || std::isnan(to.x()) || std::isnan(to.y()))
      continue;
    if (to.x() < from.x()) std::swap(from, to);
    const int first = static_cast<int>(std::floor(from.x()));
    const int last = static_cast<int>(std::floor(to.x()));
    if (first == last) {
      cover(first, from.y(), to.y());
      continue;
    }
    const double slope = (to.y() - from.y()) / (to.x() - from.x());
    const auto yAt = [&](double x) { return from.y() + (x - from.x()) * slope; };
    for (int column = first; column <= last; ++column) {
      const double enters = std::max(from.x(), static_cast<double>(column));
      const double leaves = std::min(to.x(), static_cast<double>(column) + 1);
      cover(column, yAt(enters), yAt(leaves));
    }
  }
  if (open) result.push_back(run);
  return result;
}

// Both draws compute their pixels in SSE code after Qt's painting, whose
// image fills (on processors with AVX2) and font look-ups (with VAES) leave
// the vector registers' upper halves dirty.
void DenseLineGraph::draw(QCPPainter* painter) {
  if (drawnElsewhere_ && drawsRuns(*painter)) return;
  clearVectorUpperState();
  QCPGraph::draw(painter);
}

void DenseLines::setGraphs(const std::vector<DenseLineGraph*>& graphs) {
  for (const QPointer<DenseLineGraph>& graph : graphs_)
    if (graph) graph->setDrawnElsewhere(false);
  graphs_.assign(graphs.begin(), graphs.end());
  for (DenseLineGraph* graph : graphs) graph->setDrawnElsewhere(true);
}

void DenseLines::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  applyAntialiasingHint(painter, false, QCP::aePlottables);
}

QRect DenseLines::clipRect() const {
  return mParentPlot->axisRect()->rect();
}

void DenseLines::draw(QCPPainter* painter) {
  if (graphs_.empty() || !drawsRuns(*painter)) return;
  clearVectorUpperState();
  const QRect area = mParentPlot->axisRect()->rect();
  // The runs at the device's pixel ratio, as a one-pixel pen is drawn; a
  // larger scale of the painter (an image saved larger) widens them as it
  // widens the pen.
  const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const int width = static_cast<int>(std::ceil(area.width() * ratio));
  const int height = static_cast<int>(std::ceil(area.height() * ratio));
  if (width <= 0 || height <= 0) return;
  const double left = area.left() * ratio;
  const double top = area.top() * ratio;

  // Every line's runs in the lines' order, clipped to the area.
  std::vector<PixelRun> runs;
  std::vector<QPointF> points;
  for (const QPointer<DenseLineGraph>& graph : graphs_) {
    if (!graph || !graph->realVisibility()) continue;
    const QCPAxis* keyAxis = graph->keyAxis();
    const QCPAxis* valueAxis = graph->valueAxis();
    // One point either side of the view, so that the line runs to its edges.
    const QCPRange range = keyAxis->range();
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    points.clear();
    for (auto it = data->findBegin(range.lower), end = data->findEnd(range.upper); it != end; ++it)
      points.emplace_back(keyAxis->coordToPixel(it->key) * ratio - left,
                          valueAxis->coordToPixel(it->value) * ratio - top);
    const QRgb colour = qPremultiply(graph->pen().color().rgba());
    for (const ColumnRun& run : columnRuns(points)) {
      // The rows whose middles the run reaches, as QPainter's stroke takes
      // them; those beyond the area left out.
      const double first = std::max(0.0, std::round(run.top));
      const double last = std::min(static_cast<double>(height - 1), std::round(run.bottom));
      if (run.column >= 0 && run.column < width && first <= last)
        runs.push_back({run.column, static_cast<int>(first), static_cast<int>(last), colour});
    }
  }

  // Column by column, the last line's runs first: each pixel is written
  // once, and the columns' rows stay in the cache from one column to the
  // next.
  std::vector<int> columnStart(static_cast<std::size_t>(width) + 1, 0);
  for (const PixelRun& run : runs) ++columnStart[static_cast<std::size_t>(run.column) + 1];
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
    columnStart[x + 1] += columnStart[x];
  std::vector<const PixelRun*> byColumn(runs.size());
  {
    std::vector<int> next(columnStart.begin(), columnStart.end() - 1);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
      byColumn[static_cast<std::size_t>(next[static_cast<std::size_t>(it->column)]++)] = &*it;
  }

  if (image_.width() != width || image_.height() != height)
    image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  auto* pixels = reinterpret_cast<QRgb*>(image_.bits());
  const auto stride = static_cast<std::size_t>(image_.bytesPerLine()) / sizeof(QRgb);
  std::vector<std::pair<int, int>> covered;
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
    covered.clear();
    for (int k = columnStart[x]; k < columnStart[x + 1]; ++k) {
      const PixelRun& run = *byColumn[static_cast<std::size_t>(k)];
      writeUncovered(covered, run.first, run.last, [&](int from, int to) {
        QRgb* pixel = pixels + static_cast<std::size_t>(from) * stride + x;
        for (int y = from; y <= to; ++y, pixel += stride) *pixel = run.colour;
      });
    }
  }
  image_.setDevicePixelRatio(ratio);
  painter->drawImage(QPointF(area.topLeft()), image_);
}

}  // namespace kwel
