// SPDX-License-Identifier: GPL-3.0-or-later
// Options given twice, found among the names as they were given.
#include "model/repeated_option.h"

namespace kwel {

std::optional<QString> repeatedOption(const QCommandLineParser& parser,
                                      const QStringList& repeatable) {
  for (const QString& name : parser.optionNames()) {
    if (repeatable.contains(name) || parser.values(name).size() < 2) continue;
    return QStringLiteral("%1%2 is given more than once")
        .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
  }
  return std::nullopt;
}

}  // namespace kwel
