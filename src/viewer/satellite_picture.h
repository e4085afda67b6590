// SPDX-License-Identifier: GPL-3.0-or-later
// The about box's picture: an exploded sketch of the satellite with its
// parts named, drawn in code so that no image file has to ship.
#pragma once

#include <QImage>

namespace kwel {

inline constexpr int kSatellitePictureWidth = 298;
inline constexpr int kSatellitePictureHeight = 260;

QImage drawSatellitePicture();

}  // namespace kwel
