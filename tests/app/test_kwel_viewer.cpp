// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-viewer run as a process: what it answers before any window opens.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "kwel/version.h"

namespace {

const QString kViewer = QStringLiteral(KWEL_BINARY_DIR "/src/app/kwel-viewer");

TEST(KwelViewer, HelpAndVersion) {
  struct Case {
    const char* option;
    QByteArray expected;
  };
  const Case cases[] = {
      {"--version", QByteArray("KWEL Telemetry Decoder ") + kwel::build::kVersion + '\n'},
      {"--help", "[FILE...]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Under LeakSanitizer: what fontconfig keeps is no leak of the program.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" KWEL_LSAN_SUPPRESSIONS));
    process.setProcessEnvironment(environment);
    process.start(kViewer, {QString::fromLatin1(c.option)});
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains(c.expected));
  }
}

}  // namespace
