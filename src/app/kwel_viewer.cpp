// kwel-viewer: the desktop viewer. Capture files named on the command line
// are loaded once the window is up, as an Open that chose them would.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include "kwel/version.h"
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
  parser.process(app);

  QStringList files;
  for (const QString& file : parser.positionalArguments())
    files.append(QFileInfo(file).absoluteFilePath());

  kwel::Form1 form;
  form.startUp(QCoreApplication::applicationDirPath());
  form.show();
  if (!files.isEmpty()) QTimer::singleShot(0, &form, [&form, files] { form.loadFiles(files); });
  return QApplication::exec();
}
