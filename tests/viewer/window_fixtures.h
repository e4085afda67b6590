// SPDX-License-Identifier: GPL-3.0-or-later
// Small capture files written for the window tests, and a window driven the
// way a person would drive it: menus, option marks, the scroll bar.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "frame_fixtures.h"
#include "viewer/history_chart.h"
#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"

namespace kwel::test {

// A station stamp whose "UTC" begins at character 25, so that the chart
// labels it with characters 12 to 16: "HH:MM".
inline Bytes stampFrame(int minuteOfDay) {
  char text[64];
  std::snprintf(text, sizeof text, "2014-01-19 %02d:%02d:00.000 UTC;123.4;12.5;1",
                minuteOfDay / 60 % 24, minuteOfDay % 60);
  return kissFrame(stationContent(text));
}

// A beacon whose row 19 (-Z SolarVolt, raw / 32) holds raw.
inline Bytes beaconFrame(int raw) {
  Bytes content = beaconContent();
  setAt(content, 67, {static_cast<std::uint8_t>(raw)});
  return kissFrame(content);
}

inline Bytes textFrame(std::string_view text) {
  return kissFrame(textContent(text));
}

// count beacons, beacon k (from 0) with row 19 raw firstRaw + k and a stamp
// at minute firstRaw + k just before it.
inline Bytes captureBytes(int count, int firstRaw = 1) {
  Bytes bytes;
  for (int k = 0; k < count; ++k) {
    const Bytes stamp = stampFrame(firstRaw + k);
    const Bytes beacon = beaconFrame(firstRaw + k);
    bytes.insert(bytes.end(), stamp.begin(), stamp.end());
    bytes.insert(bytes.end(), beacon.begin(), beacon.end());
  }
  return bytes;
}

inline void writeBytes(const QString& path, const Bytes& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<MainWindow>(QLocale::c());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // A capture file in the test's folder.
  QString capture(const QString& name, int beacons, int firstRaw = 1) {
    const QString file = path(name);
    writeBytes(file, captureBytes(beacons, firstRaw));
    return file;
  }

  // "File" > "Open" with a dialog that confirms these paths, or that is
  // cancelled when there are none.
  void open(const QStringList& paths) {
    form->setOpenDialog([paths](QWidget*) -> std::optional<QStringList> {
      if (paths.isEmpty()) return std::nullopt;
      return paths;
    });
    form->menus().openAction->trigger();
  }
  void openCancelled() { open({}); }

  void clickOption(int row) {
    QRadioButton* option = form->grid().option(row);
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
  }

  QString value(int row) const { return form->grid().valueText(row); }
  QString counter() const { return form->beaconCounter()->text(); }

  QTemporaryDir dir;
  std::unique_ptr<MainWindow> form;
};

// A window that keeps what it remembers in a settings file in the test's
// folder, and the next run of the program on the same file.
class SettingsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    remember(*form);
  }

  void remember(MainWindow& window) {
    window.useSettings(
        std::make_unique<QSettings>(path(QStringLiteral("viewer.ini")), QSettings::IniFormat));
  }

  // A new window on the same settings; closedFirst: the user closed this
  // one first (else it just goes).
  void restart(bool closedFirst = false) {
    if (closedFirst) form->close();
    form.reset();
    form = std::make_unique<MainWindow>(QLocale::c());
    remember(*form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
};

}  // namespace kwel::test
