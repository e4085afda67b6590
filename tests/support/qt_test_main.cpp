// SPDX-License-Identifier: GPL-3.0-or-later
// gtest main for the tests that need Qt: one QApplication for the whole run.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Listing the cases must not need a display either. The off-screen
  // platform's own screen (800 x 600) is smaller than the main window; the
  // tests get one that holds it, as a desktop's does.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KWEL_OFFSCREEN_SCREEN);
  // Settings the program keeps through QSettings land in a folder of the
  // run, never in the user's own.
  QTemporaryDir configHome;
  if (configHome.isValid()) qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
