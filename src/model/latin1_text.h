// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter table's names and units, and texts as sent, are Latin-1.
#pragma once

#include <string_view>

#include <QString>

namespace kwel {

inline QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kwel
