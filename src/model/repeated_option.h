// SPDX-License-Identifier: GPL-3.0-or-later
// Options given twice on a command line: a parser keeps the last value
// without a word, and a run would write or read another file than the one
// the person read first on the line.
#pragma once

#include <optional>

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace kwel {

// The first option with a value given more than once, as the usage error
// "--csv is given more than once"; nothing when there is none. Options named
// in repeatable are meant to be given again (their values add up), and an
// option without a value means the same however often it is given.
std::optional<QString> repeatedOption(const QCommandLineParser& parser,
                                      const QStringList& repeatable = {});

}  // namespace kwel
