// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode run as a process: its paths and one run's exit code and output.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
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

// The process will start with a Ctrl+C already sent and held back (SIGINT
// blocked): as one pressed before the program could listen for it.
inline void holdCtrlCAtStart(QProcess& process) {
  process.setChildProcessModifier([] {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    raise(SIGINT);
  });
}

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

// A copy of the capture from at path in which the stamp frames given by
// index (from 0) begin with other text, e.g. {3, "9999-06"}: the times a
// station clock gone wrong gives. Empty when it could not be written.
inline QString editedCapture(const QString& from, const QString& path,
                             const QList<QPair<int, QByteArray>>& stamps) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = source.readAll();
  QList<qsizetype> stampStarts;
  for (qsizetype at = bytes.indexOf("\xC0\x09"); at >= 0; at = bytes.indexOf("\xC0\x09", at + 2))
    stampStarts.append(at + 2);
  for (const auto& [index, text] : stamps) {
    if (index >= stampStarts.size()) return {};
    bytes.replace(stampStarts[index], text.size(), text);
  }
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
  return path;
}

}  // namespace kwel::test
