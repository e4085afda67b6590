// The program's icon, drawn in code: a small satellite sending on a blue
// ground.
#pragma once

#include <QIcon>
#include <QImage>

namespace kwel {

inline constexpr int kAppIconSize = 64;

QImage drawAppIcon();
QIcon appIcon();

}  // namespace kwel
