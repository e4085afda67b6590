// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode: the viewer's decoding and exports without a window. Decodes
// capture files as one load and writes the CSV of all beacons, the TLM table
// of one of them, or the satellite's text messages; or reads a live source
// (a TNC over TCP or a serial line) and writes each beacon and message as it
// arrives. The program itself lives in src/cli.
#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include "cli/console.h"
#include "cli/run.h"
#include "kwel/version.h"
#include "model/file_names.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kwel-decode"));
  QCoreApplication::setApplicationVersion(QLatin1StringView(kwel::build::kVersion));
  // From argv, not app.arguments(): file names keep bytes that are not UTF-8.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(kwel::decodeFileName(QByteArray(argv[i])));
  kwel::catchInterrupts();
  return kwel::run(app, arguments);
}
