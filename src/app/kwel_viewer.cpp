// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-viewer: the desktop viewer. Capture files named on the command line
// are loaded once the window is up, as an Open that chose them would; or a
// live source is connected, as "Connect..." would. With --plot it draws the
// chart into a file instead and exits, without a window.
#include <optional>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include "kwel/version.h"
#include "model/configuration.h"
#include "model/file_names.h"
#include "model/repeated_option.h"
#include "model/settings_file.h"
#include "viewer/app_icon.h"
#include "viewer/connect_dialog.h"
#include "viewer/main_window.h"
#include "viewer/plot_command.h"
#include "viewer/program_identity.h"
#include "viewer/qt_translations.h"

namespace {

// From argv, not app.arguments(): file names keep bytes that are not UTF-8.
QStringList commandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(kwel::decodeFileName(QByteArray(argv[i])));
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // A cron job has no display, and a desktop's display is not needed either.
  if (kwel::runsWithoutWindow(commandLine(argc, argv))) kwel::prepareWindowlessRun();
  QApplication app(argc, argv);
  // QSettings keep the viewer's choices under ~/.config/kwel/, beside
  // conf.ini; without an organisation they would go to "Unknown Organization".
  QApplication::setOrganizationName(QStringLiteral("kwel"));
  QApplication::setApplicationName(kwel::kProgramName.toString());
  QApplication::setApplicationVersion(QLatin1StringView(kwel::build::kVersion));
  QApplication::setDesktopFileName(QLatin1StringView(kwel::build::kDesktopId));
  QApplication::setWindowIcon(kwel::appIcon());
  kwel::installQtTranslations(app, QLocale());

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Shows the telemetry of KWEL from capture files; with --plot, draws their "
                     "chart into an image file without a window."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption live(
      QStringLiteral("live"),
      QStringLiteral("Connect to the KISS frames a TNC or an SDR decoder serves on HOST:PORT."),
      QStringLiteral("HOST:PORT"));
  const QCommandLineOption save(QStringLiteral("save"),
                                QStringLiteral("With --live: record the session to PATH."),
                                QStringLiteral("PATH"));
  parser.addOptions({live, save});
  const kwel::PlotOptions plot(parser);
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Capture files to load."),
                               QStringLiteral("[FILE...]"));

  // Qt's own options are gone from argv now.
  const QStringList arguments = commandLine(argc, argv);
  if (!parser.parse(arguments)) {
    kwel::printViewerError(parser.errorText());
    return kwel::kBadUsage;
  }
  parser.process(arguments);  // --help and --version, which exit
  if (const std::optional<QString> repeated =
          kwel::repeatedOption(parser, kwel::PlotOptions::repeatable())) {
    kwel::printViewerError(*repeated);
    return kwel::kBadUsage;
  }
  if (plot.requested())
    return plot.run(parser.positionalArguments(), parser.isSet(live) || parser.isSet(save));
  if (const std::optional<QString> stray = plot.strayOption()) {
    kwel::printViewerError(*stray);
    return kwel::kBadUsage;
  }
  std::optional<kwel::LiveChoice> liveChoice;
  if (parser.isSet(live)) {
    QString error;
    const std::optional<kwel::LiveSource> source = kwel::parseTcpSource(parser.value(live), &error);
    if (!source) {
      kwel::printViewerError(error);
      return kwel::kBadUsage;
    }
    liveChoice = kwel::LiveChoice{*source, parser.value(save)};
  }

  QStringList files;
  for (const QString& file : parser.positionalArguments())
    files.append(QDir::cleanPath(QDir::current().absoluteFilePath(file)));

  kwel::MainWindow form;
  // The program's own settings, where the live source's choice is kept too.
  form.useSettingsFile(kwel::programSettingsPath());
  form.startUp(QCoreApplication::applicationDirPath(), kwel::userConfigFolder());
  form.show();
  if (liveChoice) {
    QTimer::singleShot(0, &form, [&form, &liveChoice] { form.connectLive(*liveChoice); });
  } else if (!files.isEmpty()) {
    QTimer::singleShot(0, &form, [&form, files] { form.loadFiles(files); });
  }
  return QApplication::exec();
}
