// kwel-viewer: the desktop viewer. Capture files named on the command line
// are loaded once the window is up, as an Open that chose them would.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include "kwel/version.h"
#include "model/configuration.h"
#include "model/file_names.h"
#include "viewer/app_icon.h"
#include "viewer/form1.h"
#include "viewer/program_identity.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(kwel::kProgramName.toString());
  QApplication::setApplicationVersion(QLatin1StringView(kwel::build::kVersion));
  QApplication::setDesktopFileName(QLatin1StringView(kwel::build::kDesktopId));
  QApplication::setWindowIcon(kwel::appIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Shows the telemetry of KWEL from capture files."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Capture files to load."),
                               QStringLiteral("[FILE...]"));

  // From argv, not app.arguments(): file names keep bytes that are not UTF-8.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(kwel::decodeFileName(QByteArray(argv[i])));
  parser.process(arguments);

  QStringList files;
  for (const QString& file : parser.positionalArguments())
    files.append(QDir::cleanPath(QDir::current().absoluteFilePath(file)));

  kwel::Form1 form;
  form.startUp(QCoreApplication::applicationDirPath(), kwel::userConfigFolder());
  form.show();
  if (!files.isEmpty()) QTimer::singleShot(0, &form, [&form, files] { form.loadFiles(files); });
  return QApplication::exec();
}
