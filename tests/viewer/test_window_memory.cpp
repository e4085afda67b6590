// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window remembers: the Open dialog's folder, "Recent Files"
// and the charted parameter with bars or line, across windows that share a
// settings file in the test's folder.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include "model/recent_loads.h"
#include "model/settings_file.h"
#include "window_fixtures.h"

namespace kwel::test {
namespace {

class WindowMemoryTest : public SettingsWindowTest {
 protected:
  QString captureIn(const QString& folder, const QString& name, int beacons, int firstRaw = 1) {
    QDir(dir.path()).mkpath(folder);
    return capture(folder + u'/' + name, beacons, firstRaw);
  }

  QStringList recentTexts() {
    QMenu* menu = form->menus().recentFilesMenu;
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions()) texts.append(action->text());
    return texts;
  }

  void openRecent(int index) {
    QMenu* menu = form->menus().recentFilesMenu;
    ASSERT_LT(index, menu->actions().size());
    menu->actions().at(index)->trigger();
  }
};

TEST_F(WindowMemoryTest, RecentFilesListTheLastLoadsNewestFirst) {
  EXPECT_FALSE(form->menus().recentFilesMenu->isEnabled());
  const QString a = captureIn(QStringLiteral("one"), QStringLiteral("a.kss"), 20);
  const QString b = captureIn(QStringLiteral("two"), QStringLiteral("b.kss"), 30, 50);
  const QString c = captureIn(QStringLiteral("two"), QStringLiteral("c&d.kss"), 5, 90);
  open({a});
  open({b, c});
  EXPECT_TRUE(form->menus().recentFilesMenu->isEnabled());
  EXPECT_EQ(recentTexts(),
            (QStringList{QStringLiteral("&1 b.kss and 1 more"), QStringLiteral("&2 a.kss")}));
  EXPECT_EQ(form->menus().recentFilesMenu->actions().at(0)->toolTip(),
            QDir::toNativeSeparators(b) + u'\n' + QDir::toNativeSeparators(c));

  // An entry opens all the files of its load again, and comes first.
  openRecent(1);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 20"));
  EXPECT_EQ(form->selectionList(), QStringList{a});
  openRecent(1);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 35"));
  EXPECT_EQ(form->recentLoads(), (QList<QStringList>{{b, c}, {a}}));
  EXPECT_EQ(recentTexts().at(0), QStringLiteral("&1 b.kss and 1 more"));

  // Only the last eight loads are kept.
  for (int k = 0; k < 9; ++k)
    open({captureIn(QStringLiteral("many"), QStringLiteral("m%1.kss").arg(k), 1)});
  EXPECT_EQ(form->recentLoads().size(), kRecentLoadCount);
  EXPECT_EQ(form->recentLoads().first(), QStringList{path(QStringLiteral("many/m8.kss"))});
  EXPECT_EQ(form->recentLoads().last(), QStringList{path(QStringLiteral("many/m1.kss"))});
}

TEST_F(WindowMemoryTest, LoadsWhoseFilesAreGoneAreDroppedWithAStatus) {
  const QString a = captureIn(QStringLiteral("one"), QStringLiteral("a.kss"), 20);
  const QString b = captureIn(QStringLiteral("one"), QStringLiteral("b.kss"), 10);
  const QString c = captureIn(QStringLiteral("one"), QStringLiteral("c.kss"), 10);
  open({a});
  open({b, c});
  open({a});
  ASSERT_EQ(form->recentLoads().size(), 2);

  // Gone before the menu opens: the entry is not offered.
  ASSERT_TRUE(QFile::remove(c));
  EXPECT_EQ(recentTexts(), QStringList{QStringLiteral("&1 a.kss")});
  EXPECT_EQ(
      form->statusLine()->text(),
      QDir::toNativeSeparators(c) + QStringLiteral(" no longer exists: its load was taken off "
                                                   "Recent Files"));

  // Gone while the menu is open: nothing is loaded, the entry goes.
  open({b});
  ASSERT_EQ(recentTexts().size(), 2);
  ASSERT_TRUE(QFile::remove(a));
  openRecent(1);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 10"));
  EXPECT_EQ(form->selectionList(), QStringList{b});
  EXPECT_TRUE(form->statusLine()->text().contains(QStringLiteral("no longer exists")));
  EXPECT_EQ(form->recentLoads(), (QList<QStringList>{{b}}));

  // And none of them kept for the next run.
  ASSERT_TRUE(QFile::remove(b));
  EXPECT_TRUE(recentTexts().isEmpty());
  EXPECT_FALSE(form->menus().recentFilesMenu->isEnabled());
  restart();
  EXPECT_TRUE(form->recentLoads().isEmpty());
}

TEST_F(WindowMemoryTest, TheNextRunStartsWhereThisOneEnded) {
  const QString a = captureIn(QStringLiteral("one"), QStringLiteral("a.kss"), 20);
  const QString b = captureIn(QStringLiteral("two"), QStringLiteral("b.kss"), 30);
  open({a, b});
  EXPECT_EQ(form->openFolder(), QFileInfo(b).absolutePath());
  clickOption(5);
  form->barsCheck()->click();
  ASSERT_FALSE(form->barsCheck()->isChecked());

  restart();
  EXPECT_EQ(form->openFolder(), QFileInfo(b).absolutePath());
  EXPECT_EQ(form->recentLoads(), (QList<QStringList>{{a, b}}));
  EXPECT_FALSE(form->barsCheck()->isChecked());
  openRecent(0);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 50"));
  // The last choice is charted, as a line.
  EXPECT_EQ(form->selectedParameter(), 5);
  EXPECT_TRUE(form->grid().isMarked(5));
  EXPECT_FALSE(form->grid().isMarked(19));
  EXPECT_EQ(form->chart().pointCount(), 50);
  EXPECT_EQ(form->chartFrame()->title(), frameCaption(form->panel().row(5)));
}

// Several charted parameters and the x axis come back in the next run.
TEST_F(WindowMemoryTest, TheChartedSetAndItsAxisComeBack) {
  const QString a = captureIn(QStringLiteral("one"), QStringLiteral("a.kss"), 20);
  open({a});
  clickOption(22);
  for (const int row : {19, 100}) {
    QRadioButton* option = form->grid().option(row);
    QTest::mouseClick(option, Qt::LeftButton, Qt::ControlModifier, option->rect().center());
  }
  form->chart().againstAction(102)->trigger();
  ASSERT_EQ(form->chartRequest().rows, (std::vector<int>{22, 19, 100}));

  restart();
  openRecent(0);
  EXPECT_EQ(form->chartRequest().rows, (std::vector<int>{22, 19, 100}));
  EXPECT_EQ(form->chart().seriesCount(), 3);
  EXPECT_EQ(form->chart().timeAxis(), HistoryChart::TimeAxis::AgainstParameter);
  EXPECT_EQ(form->chart().againstSeries()->name, u"Illum");
  for (const int row : {22, 19, 100}) EXPECT_TRUE(form->grid().isMarked(row)) << row;
  EXPECT_EQ(form->chartFrame()->title(), u"-X SolarVolt, -Z SolarVolt, Az");

  // Back to one by beacon: as a version that charts one would read it too.
  clickOption(5);
  form->chart().byBeaconAction()->trigger();
  restart();
  openRecent(0);
  EXPECT_EQ(form->chartRequest().rows, std::vector<int>{5});
  EXPECT_EQ(form->chart().timeAxis(), HistoryChart::TimeAxis::ByBeacon);
  QSettings settings(path(QStringLiteral("viewer.ini")), QSettings::IniFormat);
  EXPECT_EQ(settings.value(QStringLiteral("chart/parameter")).toInt(), 5);
}

// The real Open dialog starts in the remembered folder.
TEST_F(WindowMemoryTest, OpenDialogStartsInTheFolderOfTheLastCapture) {
  open({captureIn(QStringLiteral("deep/er"), QStringLiteral("a.kss"), 3)});
  restart();
  form->setOpenDialog({});
  QString shownFolder;
  QTimer::singleShot(0, form.get(), [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shownFolder = dialog->directory().absolutePath();
    dialog->reject();
  });
  form->menus().openAction->trigger();
  EXPECT_EQ(shownFolder, path(QStringLiteral("deep/er")));
}

// Values written by hand or by another version are checked, not trusted.
TEST_F(WindowMemoryTest, ForeignSettingsAreCheckedOnReading) {
  {
    QSettings settings(path(QStringLiteral("viewer.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("chart/parameter"), 62);  // a call row: no mark
    // A size far beyond the entries there are, one entry without paths.
    settings.setValue(QStringLiteral("recentLoads/size"), 1000000000);
    settings.setValue(QStringLiteral("recentLoads/1/paths"), QString());
    settings.setValue(QStringLiteral("recentLoads/2/paths"), QByteArray("/x.kss"));
  }
  restart();
  EXPECT_EQ(form->recentLoads(), QList<QStringList>{{QStringLiteral("/x.kss")}});
  open({capture(QStringLiteral("a.kss"), 4)});
  EXPECT_EQ(form->selectedParameter(), 19);
}

// A settings file swollen past 1 MiB (3 million recent loads would take
// seconds and far more memory to read) is set aside unread, replacing one
// set aside before, and the window starts afresh, saying so; what it
// remembers from then on lands in a fresh file.
TEST_F(WindowMemoryTest, ASettingsFileOver1MiBIsSetAsideUnread) {
  // The program's own file, where QSettings would read it: in the run's
  // config folder (XDG_CONFIG_HOME).
  const QString organisation = QCoreApplication::organizationName();
  const QString application = QCoreApplication::applicationName();
  QCoreApplication::setOrganizationName(QStringLiteral("kwel"));
  QCoreApplication::setApplicationName(QStringLiteral("KWEL Telemetry Decoder"));
  const QString file = programSettingsPath();
  EXPECT_EQ(file, QSettings().fileName());
  QCoreApplication::setOrganizationName(organisation);
  QCoreApplication::setApplicationName(application);
  EXPECT_TRUE(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'))
      << file.toStdString();
  EXPECT_TRUE(file.endsWith(QStringLiteral("/kwel/KWEL Telemetry Decoder.conf")));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  const QString bad = file + QStringLiteral(".bad");

  QByteArray swollen = "[open]\nfolder=/from/the/swollen/file\n[recentLoads]\n";
  for (int k = 1; swollen.size() <= kLargestSettingsFile; ++k)
    swollen += QByteArray::number(k) + "\\paths=/data/pass-" + QByteArray::number(k) + ".kss\n";
  const auto write = [](const QString& name, const QByteArray& bytes) {
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
  };
  write(file, swollen);
  write(bad, "an older one set aside\n");

  restart();
  form->useSettingsFile(file);
  const QString notice = QDir::toNativeSeparators(file) +
                         QStringLiteral(" was larger than 1 MiB: it was set aside as ") +
                         QDir::toNativeSeparators(bad) +
                         QStringLiteral(", and the settings start afresh");
  const QLineEdit& status = *form->statusLine();
  EXPECT_EQ(status.toolTip().isEmpty() ? status.text() : status.toolTip(), notice);
  EXPECT_TRUE(form->recentLoads().isEmpty());
  EXPECT_NE(form->openFolder(), QStringLiteral("/from/the/swollen/file"));
  EXPECT_FALSE(QFile::exists(file));
  QFile aside(bad);
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), swollen);
  aside.close();

  const QString a = capture(QStringLiteral("a.kss"), 3);
  open({a});
  form.reset();
  form = std::make_unique<MainWindow>(QLocale::c());
  form->useSettingsFile(file);
  EXPECT_EQ(form->recentLoads(), QList<QStringList>{{a}});
  EXPECT_TRUE(form->statusLine()->text().isEmpty());
  form.reset();
  EXPECT_TRUE(QFile::remove(file));
  EXPECT_TRUE(QFile::remove(bad));
}

// Stored as bytes: a name that is not UTF-8 comes back the same.
TEST(RecentLoads, KeepFileNamesThatAreNotUtf8) {
  QTemporaryDir dir;
  const QString odd = decodeFileName(QByteArray("/tmp/caf\xe9.kss"));
  const QList<QStringList> loads{{odd, QStringLiteral("/tmp/b.kss")}, {QStringLiteral("/x")}};
  {
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    writeRecentLoads(settings, loads);
    writeOpenFolder(settings, odd);
  }
  QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
  EXPECT_EQ(readRecentLoads(settings), loads);
  EXPECT_EQ(readOpenFolder(settings), odd);
  EXPECT_EQ(recentLoadText(loads[0]), QStringLiteral("caf\uFFFD.kss and 1 more"));
}

}  // namespace
}  // namespace kwel::test
