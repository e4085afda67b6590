// SPDX-License-Identifier: GPL-3.0-or-later
// The icon files that get installed against the icon the window draws: after
// a change of the drawing, `make icons` renders them again.
#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include "kwel/version.h"
#include "viewer/app_icon.h"

namespace {

QString iconFile(const QString& size, const QString& extension) {
  return QStringLiteral(KWEL_SOURCE_DIR "/data/icons/hicolor/%1/apps/%2.%3")
      .arg(size, QLatin1StringView(kwel::build::kDesktopId), extension);
}

QImage blank(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage drawnIcon(int size) {
  QImage image = blank(size);
  QPainter painter(&image);
  painter.scale(double(size) / kwel::kAppIconSize, double(size) / kwel::kAppIconSize);
  kwel::paintAppIcon(painter);
  return image;
}

// The share of pixels that differ clearly in some channel: edges may differ
// by a shade with another rasteriser or font version, a changed drawing
// differs in whole areas.
double differingShare(const QImage& a, const QImage& b) {
  const QImage left = a.convertToFormat(QImage::Format_ARGB32);
  const QImage right = b.convertToFormat(QImage::Format_ARGB32);
  int differing = 0;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QRgb p = left.pixel(x, y);
      const QRgb q = right.pixel(x, y);
      const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      if (most > 48) ++differing;
    }
  }
  return double(differing) / (double(left.width()) * left.height());
}

constexpr double kAllowedShare = 0.01;

TEST(IconFiles, PngFilesAreTheDrawnIcon) {
  for (int size : {48, 128, 256}) {
    SCOPED_TRACE(size);
    const QImage file(iconFile(QStringLiteral("%1x%1").arg(size), QStringLiteral("png")));
    ASSERT_FALSE(file.isNull());
    ASSERT_EQ(file.size(), QSize(size, size));
    EXPECT_LE(differingShare(file, drawnIcon(size)), kAllowedShare);
  }
}

TEST(IconFiles, ScalableFileDrawsTheIcon) {
  QSvgRenderer svg(iconFile(QStringLiteral("scalable"), QStringLiteral("svg")));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox(), QRect(0, 0, kwel::kAppIconSize, kwel::kAppIconSize));
  constexpr int kSize = 256;
  QImage rendered = blank(kSize);
  {
    QPainter painter(&rendered);
    svg.render(&painter);
  }
  EXPECT_LE(differingShare(rendered, drawnIcon(kSize)), kAllowedShare);
}

// The check itself: an icon drawn differently is told apart.
TEST(IconFiles, AnotherDrawingIsToldApart) {
  QImage other = drawnIcon(128);
  QPainter painter(&other);
  painter.fillRect(QRect(0, 64, 128, 64), Qt::darkGreen);
  painter.end();
  EXPECT_GT(differingShare(other, drawnIcon(128)), kAllowedShare);
}

}  // namespace
