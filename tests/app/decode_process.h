// kwel-decode run as a process: its paths and one run's exit code and output.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kwel::test {

inline const QString kDecoder = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-decode");
inline const QString kOnePass = QStringLiteral(KWEL_SAMPLES_DIR "/one-pass.kss");
inline const QString kOneDay = QStringLiteral(KWEL_SAMPLES_DIR "/one-day.kss");

struct ProcessRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs kwel-decode in the C locale unless another language is given; its
// standard output goes to outputFile when one is named.
inline ProcessRun decode(const QStringList& arguments, const QString& language = {},
                         const QString& outputFile = {}) {
  QProcess process;
  if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
    environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("LANG"), language.isEmpty() ? QStringLiteral("C") : language);
  process.setProcessEnvironment(environment);
  process.start(kDecoder, arguments);
  // No time limit: a slow machine is not a failure.
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << "kwel-decode did not finish normally";
    return {};
  }
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace kwel::test
