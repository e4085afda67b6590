// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: its texts and place, one at a time, and the main window
// staying usable while it is open.
#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include "viewer/app_icon.h"
#include "viewer/info_dialog.h"
#include "viewer/satellite_picture.h"
#include "window_fixtures.h"

namespace kwel::test {
namespace {

int openInfoBoxes() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<Info*>(widget) && widget->isVisible()) ++count;
  return count;
}

using InfoDialogTest = WindowTest;

TEST(InfoDialog, VersionLineAndLayout) {
  // The same words whatever the user's language.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Info info;
  QLocale::setDefault(saved);
  EXPECT_EQ(info.versionLabel()->text(), QStringLiteral("Version 0.4    (19 January 2014)"));
  EXPECT_TRUE(info.versionLabel()->alignment().testFlag(Qt::AlignHCenter));
  EXPECT_EQ(info.windowTitle(), QStringLiteral("Info"));
  EXPECT_EQ(info.size(), QSize(551, 262));
  EXPECT_EQ(info.minimumSize(), info.maximumSize());
  EXPECT_FALSE(info.isModal());
  EXPECT_TRUE(info.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(info.windowFlags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(info.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(info.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(info.palette().color(QPalette::Window), QColor(Qt::white));

  struct Placement {
    const char* name;
    int x, y, width, height;  // twips
    const char* text;         // nullptr: not checked
  };
  const Placement placements[] = {
      {"Label1", 120, 120, 4095, 375, "KWEL Telemetry Decoder"},
      {"Label3", 120, 600, 3255, 255, nullptr},
      {"Label8", 120, 960, 735, 255, nullptr},
      {"Frame1", 120, 1320, 3375, 615, nullptr},
      {"Label2", 120, 240, 3135, 255, nullptr},
      {"Label6", 120, 2160, 855, 255, "Homepage:"},
      {"Label4", 1080, 2160, 1815, 255, nullptr},
      {"Label7", 120, 2400, 615, 255, "e-mail:"},
      {"Label5", 1080, 2400, 1815, 255, nullptr},
      {"Image1", 3720, 0, 4470, 3900, nullptr},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    auto* widget = info.findChild<QWidget*>(QLatin1StringView(p.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), QRect(p.x / 15, p.y / 15, p.width / 15, p.height / 15));
    if (p.text) {
      EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), QLatin1StringView(p.text));
    }
  }
  EXPECT_DOUBLE_EQ(info.findChild<QLabel*>(QStringLiteral("Label1"))->font().pointSizeF(), 13.5);
  EXPECT_TRUE(info.findChild<QLabel*>(QStringLiteral("Label8"))->font().bold());
  for (QLabel* link : {info.homepageLabel(), info.mailLabel()}) {
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));
    EXPECT_FALSE(link->text().isEmpty());
  }
}

TEST(InfoDialog, PictureAndIconAreDrawn) {
  const QImage picture = drawSatellitePicture();
  EXPECT_EQ(picture.size(), QSize(298, 260));
  const QImage icon = drawAppIcon();
  EXPECT_EQ(icon.size(), QSize(64, 64));
  // Something is drawn on each: not one colour all over.
  for (const QImage& image : {picture, icon}) {
    const QRgb corner = image.pixel(image.width() / 2, image.height() / 2);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 4)
      for (int x = 0; x < image.width() && !varied; x += 4) varied = image.pixel(x, y) != corner;
    EXPECT_TRUE(varied);
  }
}

TEST_F(InfoDialogTest, OneAboutBoxAtATime) {
  form->menus().infoAction->trigger();
  Info* first = form->infoBox();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  form->menus().infoAction->trigger();
  EXPECT_EQ(form->infoBox(), first);
  EXPECT_EQ(openInfoBoxes(), 1);

  // The close box destroys it; the next "Info" makes a new one.
  first->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form->infoBox(), nullptr);
  EXPECT_EQ(openInfoBoxes(), 0);
  form->menus().infoAction->trigger();
  ASSERT_NE(form->infoBox(), nullptr);
  EXPECT_EQ(openInfoBoxes(), 1);
}

TEST_F(InfoDialogTest, MainWindowWorksWhileItIsOpen) {
  form->menus().infoAction->trigger();
  ASSERT_NE(form->infoBox(), nullptr);
  open({capture(QStringLiteral("a.kss"), 5)});
  EXPECT_EQ(form->beaconCounter()->text(), QStringLiteral("#1 / 5"));
  clickOption(3);
  EXPECT_EQ(form->selectedParameter(), 3);
  EXPECT_TRUE(form->infoBox()->isVisible());
}

TEST_F(InfoDialogTest, StaysOpenWhenOnlyTheMainWindowIsClosed) {
  form->menus().infoAction->trigger();
  ASSERT_NE(form->infoBox(), nullptr);
  form->close();
  QCoreApplication::processEvents();
  ASSERT_NE(form->infoBox(), nullptr);
  EXPECT_TRUE(form->infoBox()->isVisible());
}

TEST_F(InfoDialogTest, LinksDoNothingWhenClicked) {
  form->menus().infoAction->trigger();
  Info* info = form->infoBox();
  ASSERT_NE(info, nullptr);
  const qsizetype windows = QApplication::topLevelWidgets().size();
  for (QLabel* link : {info->homepageLabel(), info->mailLabel()}) {
    const QString text = link->text();
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    EXPECT_EQ(link->text(), text);
  }
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_EQ(form->infoBox(), info);
  EXPECT_TRUE(info->isVisible());
}

}  // namespace
}  // namespace kwel::test
