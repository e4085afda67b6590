// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode's run: the command line read, the outputs planned and checked,
// then a load from capture files or a live session.
#pragma once

#include <QCoreApplication>
#include <QStringList>

namespace kwel {

// The exit code. arguments as given, the program's name first.
int run(const QCoreApplication& app, const QStringList& arguments);

}  // namespace kwel
