// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-render-icons: writes the program's icon, as the window draws it, into
// the hicolor theme folders under a given folder: PNG files of 48, 128 and
// 256 pixels and a scalable SVG file. `make icons` renews data/icons with it.
//
//   kwel-render-icons FOLDER
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "kwel/version.h"
#include "viewer/app_icon.h"

namespace {

// Pixel sizes of the PNG files; each goes into a folder named like "48x48".
constexpr int kPngSizes[] = {48, 128, 256};

// Builds FOLDER/hicolor/SIZE/apps/ID.EXTENSION, e.g. size "128x128" with "png" gives
// folder/hicolor/128x128/apps/ followed by the desktop id and ".png".
QString iconPath(const QString& folder, const QString& size, const QString& extension) {
  return QStringLiteral("%1/hicolor/%2/apps/%3.%4")
      .arg(folder, size, QLatin1StringView(kwel::build::kDesktopId), extension);
}

// Creates the file's folder and any missing folders above it; true also when it already exists.
bool makeFolderFor(const QString& path) {
  return QDir().mkpath(QFileInfo(path).absolutePath());
}

bool writePng(const QString& folder, int size) {
  const QString path = iconPath(folder, QStringLiteral("%1x%1").arg(size), QStringLiteral("png"));
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it finishes drawing before the image is saved.
    QPainter painter(&image);
    // Maps the icon's kAppIconSize drawing units onto size pixels, so a 48-pixel image is scaled
    // by 48 / kAppIconSize.
    painter.scale(double(size) / kwel::kAppIconSize, double(size) / kwel::kAppIconSize);
    kwel::paintAppIcon(painter);
  }
  return makeFolderFor(path) && image.save(path, "PNG");
}

bool writeSvg(const QString& folder) {
  const QString path = iconPath(folder, QStringLiteral("scalable"), QStringLiteral("svg"));
  // The folder must exist before painter.begin opens the file.
  if (!makeFolderFor(path)) return false;
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(kwel::kAppIconSize, kwel::kAppIconSize));
  svg.setViewBox(QRect(0, 0, kwel::kAppIconSize, kwel::kAppIconSize));
  svg.setTitle(QStringLiteral("KWEL Telemetry Decoder"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  kwel::paintAppIcon(painter);
  // end() completes the SVG file and reports whether that worked.
  return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Read after Qt has taken out its own options, so only FOLDER should remain after the program
  // name.
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fputs("Usage: kwel-render-icons FOLDER\n", stderr);
    return 2;
  }
  const QString folder = arguments.at(1);
  bool written = writeSvg(folder);
  // writePng is called before the && so that every size is attempted even after an earlier
  // failure.
  for (int size : kPngSizes) written = writePng(folder, size) && written;
  if (!written) {
    std::fprintf(stderr, "kwel-render-icons: cannot write the icons under %s\n",
                 qPrintable(folder));
    return 1;
  }
  return 0;
}
