// SPDX-License-Identifier: GPL-3.0-or-later
// The station and orbit dialog on the screen: warnings by the hundred listed
// up to a count in a box that scrolls, the dialog within the screen's
// available area with OK and Cancel on it, and a short message shown whole.
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "viewer/orbit_dialog.h"

namespace kwel {
namespace {

// The sample's set again and again, each first line with a wrong checksum.
QByteArray setsWithWrongChecksums(int count) {
  QByteArray sets;
  for (int n = 1; n <= count; ++n)
    sets += "KWEL " + QByteArray::number(n) +
            "\n1 99042U 26900A   26289.50000000  .00001032  00000-0  52811-4 0  9991\n"
            "2 99042  97.5712 349.2417 0011823  85.3201 274.8812 15.14893217 73183\n";
  return sets;
}

// Where a widget lies on the screen.
QRect onScreen(const QWidget& widget) {
  return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

class OrbitDialogOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    dialog_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  }

  // Fills the fields and leaves the last one, as a person tabbing on.
  void fillAndLeave(const QString& elementPath, const QString& station) {
    dialog_.elementPathEdit()->setText(elementPath);
    dialog_.stationEdit()->setText(station);
    Q_EMIT dialog_.stationEdit()->editingFinished();
    QCoreApplication::processEvents();
  }

  QString write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QLatin1StringView(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }

  QScrollArea* messageBox() const { return dialog_.findChild<QScrollArea*>(); }

  QTemporaryDir dir_;
  OrbitDialog dialog_{OrbitChoice{}};
};

TEST_F(OrbitDialogOnScreen, WarningsByTheHundredScrollAndTheButtonsStayOnTheScreen) {
  const QString elements = write("wrong.tle", setsWithWrongChecksums(200));
  // A font so large that the box's lines alone would not fit the screen.
  for (const int pixels : {0, 64}) {
    SCOPED_TRACE(testing::Message() << "font of " << pixels << " pixels");
    if (pixels > 0) {
      QFont large = dialog_.font();
      large.setPixelSize(pixels);
      dialog_.setFont(large);
    }
    // 200 warnings, of which the reader keeps 100 and says that it left some out.
    fillAndLeave(elements, QStringLiteral("JO62qm"));
    ASSERT_TRUE(dialog_.isVisible());

    const QStringList lines = dialog_.messages()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("warning: ")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("line 2: wrong checksum 1")));
    EXPECT_EQ(lines.last(), QStringLiteral("and 81 more"));

    const QRect available = dialog_.screen()->availableGeometry();
    SCOPED_TRACE(testing::Message()
                 << "dialog " << dialog_.frameGeometry().height() << " high at "
                 << dialog_.frameGeometry().y() << ", screen " << available.height());
    EXPECT_TRUE(available.contains(dialog_.frameGeometry()));
    const auto* buttons = dialog_.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(available.contains(onScreen(*buttons->button(QDialogButtonBox::Ok))));
    EXPECT_TRUE(available.contains(onScreen(*buttons->button(QDialogButtonBox::Cancel))));

    // The box shows lines at once and scrolls to the rest.
    QScrollArea* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->viewport()->height(), 3 * dialog_.fontMetrics().lineSpacing());
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
  }
}

TEST_F(OrbitDialogOnScreen, AShortMessageIsShownWholeWithoutScrolling) {
  fillAndLeave(write("one.tle", setsWithWrongChecksums(1)), QStringLiteral("JO62qm"));
  EXPECT_TRUE(dialog_.messages()->text().startsWith(QStringLiteral("warning: ")));
  QScrollArea* box = messageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(box->viewport()->height(), dialog_.messages()->height());

  // Fixed: the box goes, and the dialog keeps its buttons on the screen.
  fillAndLeave(QString::fromUtf8(KWEL_SAMPLES_DIR "/kwel.tle"), QStringLiteral("JO62qm"));
  EXPECT_TRUE(dialog_.messages()->text().isEmpty());
  EXPECT_FALSE(box->isVisible());
}

}  // namespace
}  // namespace kwel
