// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of more points than pixel columns, drawn fast. Such a line is, in
// each pixel column, one vertical run of pixels from its lowest to its
// highest point there; QPainter would stroke it up and down that column a
// pixel at a time for every point. Here the runs of every such line are
// written into one image, each pixel once (the last line's where lines
// cross, as they would be painted over), and the image drawn once: the
// same pixels, at a fraction of the cost.
#pragma once

#include <vector>

#include <QImage>
#include <QPointer>

#include "viewer/custom_plot.h"

namespace kwel {

// The pixels an aliased line of one pixel through these points covers, as
// runs down pixel columns, column after column: in each, the rows between
// where the line enters and leaves it. points: (x, y) in pixels, pixel
// (c, r) spanning [c, c + 1) x [r, r + 1); NaN in either breaks the line
// there, and a point alone draws nothing.
struct ColumnRun {
  int column = 0;
  double top = 0;
  double bottom = 0;  // top <= bottom
};
std::vector<ColumnRun> columnRuns(const std::vector<QPointF>& points);

// A graph whose line DenseLines may draw instead.
class DenseLineGraph : public QCPGraph {
 public:
  using QCPGraph::QCPGraph;

  bool drawnElsewhere() const { return drawnElsewhere_; }
  void setDrawnElsewhere(bool elsewhere) { drawnElsewhere_ = elsewhere; }

 protected:
  // Nothing on a pixel device while DenseLines draws it; a vector image
  // (or a rotated one) gets the line as it is.
  void draw(QCPPainter* painter) override;

 private:
  bool drawnElsewhere_ = false;
};

// Draws the lines of its graphs, in order, into the axis rect of a pixel
// device, at its pixel ratio and scale; a vector device is left to the
// graphs.
class DenseLines : public QCPLayerable {
 public:
  DenseLines(QCustomPlot* plot, const QString& layer) : QCPLayerable(plot, layer) {}

  // These graphs from now on (each set drawn elsewhere; those of before no
  // longer). Empty: none.
  void setGraphs(const std::vector<DenseLineGraph*>& graphs);

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  QRect clipRect() const override;
  void draw(QCPPainter* painter) override;

 private:
  std::vector<QPointer<DenseLineGraph>> graphs_;
  // Kept from one drawing to the next: a maximised chart's takes megabytes.
  QImage image_;
};

}  // namespace kwel
