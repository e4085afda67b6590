// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, drawn in code: a small satellite sending on a blue
// ground.
#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace kwel {

inline constexpr int kAppIconSize = 64;

// Paints the icon into the square from (0, 0) to (kAppIconSize, kAppIconSize);
// the painter's transform scales it. The installed icon files are made by it.
void paintAppIcon(QPainter& painter);
QImage drawAppIcon();
QIcon appIcon();

}  // namespace kwel
