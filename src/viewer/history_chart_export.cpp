// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's image and values for other programs: PNG, SVG and PDF with a
// title and the legend through the project's safe writer, and the values in
// view on the clipboard.
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include "model/chart_values.h"
#include "model/counted_text.h"
#include "model/export_file.h"
#include "viewer/custom_plot.h"
#include "viewer/history_chart.h"

namespace kwel {

namespace {

constexpr std::string_view kImageFilters = "PNG image (*.png);;SVG image (*.svg);;PDF (*.pdf)";

// The dialog's choice with the extension of its filter when it has none.
std::optional<QString> askImagePath(QWidget* parent, const QString& suggested) {
  QString filter;
  QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Chart Image"), suggested,
                                              QString::fromLatin1(kImageFilters), &filter);
  if (path.isEmpty()) return std::nullopt;
  if (QFileInfo(path).suffix().isEmpty()) {
    if (filter.contains(u"*.svg"))
      path += QStringLiteral(".svg");
    else if (filter.contains(u"*.pdf"))
      path += QStringLiteral(".pdf");
    else
      path += QStringLiteral(".png");
  }
  return path;
}

// Draws the plot at size onto a vector device, scaled by scale.
void paintPlot(QCustomPlot& plot, QPaintDevice& device, const QSize& size, double scale) {
  QCPPainter painter;
  painter.begin(&device);
  painter.scale(scale, scale);
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  plot.toPainter(&painter, size.width(), size.height());
  painter.end();
}

// The generator gives the picture's size in millimetres at its resolution,
// which readers turn into pixels at a density of their own (90 dpi makes a
// chart 6 % smaller): the size is given in pixels instead, as the chart has it.
QByteArray sizedInPixels(QByteArray svg, const QSize& size) {
  static const QRegularExpression physical(QStringLiteral(R"(width="[^"]*mm" height="[^"]*mm")"));
  const qsizetype header = svg.indexOf("<svg");
  const QString head = QString::fromUtf8(svg.mid(header, 400));
  const QRegularExpressionMatch match = physical.match(head);
  if (header < 0 || !match.hasMatch()) return svg;
  const QByteArray pixels =
      QStringLiteral(R"(width="%1" height="%2")").arg(size.width()).arg(size.height()).toUtf8();
  return svg.replace(header + match.capturedStart(), match.capturedLength(), pixels);
}

// The title above the plot and the legend, for as long as the image is
// drawn: the window's chart has no room to spare for them.
class ImageDecorations {
 public:
  ImageDecorations(QCustomPlot& plot, const QString& title, const QFont& font)
      : plot_(plot), legendShown_(plot.legend->visible()) {
    QFont bold = font;
    bold.setBold(true);
    title_ = new QCPTextElement(&plot, title, bold);
    title_->setTextColor(QColor(0x40, 0x40, 0x40));
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(0, 0, title_);
    plot.legend->setVisible(true);
  }
  // The plot may have been laid out at the image's size with the title: a
  // replot lays it out on the screen again, whatever became of the image.
  ~ImageDecorations() {
    plot_.plotLayout()->remove(title_);
    plot_.plotLayout()->simplify();
    plot_.legend->setVisible(legendShown_);
    plot_.replot(QCustomPlot::rpQueuedReplot);
  }
  ImageDecorations(const ImageDecorations&) = delete;
  ImageDecorations& operator=(const ImageDecorations&) = delete;

 private:
  QCustomPlot& plot_;
  QCPTextElement* title_ = nullptr;
  bool legendShown_ = false;
};

}  // namespace

std::optional<ImageKind> imageKindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"png") return ImageKind::Png;
  if (suffix == u"svg") return ImageKind::Svg;
  if (suffix == u"pdf") return ImageKind::Pdf;
  return std::nullopt;
}

QString HistoryChart::title() const {
  return chartTitle(series_, againstSeries(), loadName_ ? loadName_() : QString(), locale());
}

ExportResult HistoryChart::saveImage(const QString& chosenPath, QSize requestedSize) {
  QString path = chosenPath;
  std::optional<ImageKind> kind = imageKindOf(path);
  if (!kind) {
    path += QStringLiteral(".png");
    kind = ImageKind::Png;
  }
  // The chart's whole size, so that the picture is never smaller than it.
  const QSize size =
      (requestedSize.isValid() ? requestedSize : this->size()).expandedTo(QSize(1, 1));
  const QString heading = title();
  const int dpi = std::max(96, plot_->logicalDpiX());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const ImageDecorations decorations(*plot_, heading, font());
  switch (*kind) {
    case ImageKind::Png: {
      // Sharp on a screen of higher density: at its pixel ratio.
      const double scale = std::max(1.0, devicePixelRatioF());
      const QImage image = plot_->toPixmap(size.width(), size.height(), scale).toImage();
      QImageWriter writer(&buffer, "png");
      if (!writer.write(image))
        return {false, QStringLiteral("%1 could not be written: %2")
                           .arg(QDir::toNativeSeparators(path), writer.errorString())};
      break;
    }
    case ImageKind::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      svg.setResolution(dpi);
      svg.setTitle(heading);
      paintPlot(*plot_, svg, size, 1);
      buffer.close();
      bytes = sizedInPixels(bytes, size);
      break;
    }
    case ImageKind::Pdf: {
      // A page of the chart's size in points, drawn at the screen's
      // density and scaled up to it, so that text keeps its proportion.
      QPdfWriter pdf(&buffer);
      pdf.setResolution(dpi);
      pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setTitle(heading);
      paintPlot(*plot_, pdf, size, dpi / 72.0);
      break;
    }
  }
  buffer.close();
  return writeExportFile(path, bytes, {loadInputs_ ? loadInputs_() : QStringList(), {}});
}

void HistoryChart::askAndSaveImage() {
  const QString suggested = imagePathSuggestion_ ? imagePathSuggestion_() : QString();
  const std::optional<QString> path =
      saveDialog_ ? saveDialog_(this, suggested) : askImagePath(this, suggested);
  if (!path) return;
  const ExportResult result = saveImage(*path);
  Q_EMIT statusChanged(result.status, result.ok ? StatusKind::Notice : StatusKind::Error);
}

QString HistoryChart::valuesText() const {
  return copiedValuesText(beaconsInView(), series_, againstSeries(), locale());
}

void HistoryChart::copyValues() {
  const std::size_t count = beaconsInView().size();
  QGuiApplication::clipboard()->setText(valuesText());
  Q_EMIT statusChanged(countedText(static_cast<std::int64_t>(count),
                                   u"value copied to the clipboard",
                                   u"values copied to the clipboard", locale()));
}

}  // namespace kwel
