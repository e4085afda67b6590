// Record navigation: the scroll bar, the counter and the steps that run at
// the end of every loaded file.
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "model/display_formats.h"
#include "viewer/window_layout.h"
#include "window_fixtures.h"

namespace kwel::test {
namespace {

// The stamp that stampFrame writes before the beacon with this raw value.
QString stampOf(int raw) {
  return QStringLiteral("2014-01-19 %1:%2:00.000 UTC")
      .arg(raw / 60, 2, 10, QLatin1Char('0'))
      .arg(raw % 60, 2, 10, QLatin1Char('0'));
}

QString row19Text(int raw) {
  return twoDecimals(raw / 32.0, QLocale::c());
}

using RecordNavigationTest = WindowTest;

TEST_F(RecordNavigationTest, StartsDisabledAtOneWithAnEmptyCounter) {
  QScrollBar* bar = form->scrollBar();
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->pageStep(), 1);
  EXPECT_TRUE(counter().isEmpty());
}

TEST_F(RecordNavigationTest, FirstLoadShowsSlotOneOfAll) {
  open({capture(QStringLiteral("a.kss"), 250)});
  EXPECT_TRUE(form->scrollBar()->isEnabled());
  EXPECT_EQ(counter(), QStringLiteral("#1 / 250"));
  EXPECT_EQ(form->scrollBar()->minimum(), 1);
  EXPECT_EQ(form->scrollBar()->maximum(), 250);
  EXPECT_EQ(value(19), row19Text(1));
  EXPECT_EQ(form->stampLabel()->text(), stampOf(1));
  // Parameter 19 is charted over every record and its mark is set.
  EXPECT_EQ(form->selectedParameter(), 19);
  EXPECT_TRUE(form->grid().isMarked(19));
  EXPECT_EQ(form->chart().pointCount(), 250);
}

// The position outlasts a new load, unless the new load has fewer records.
TEST_F(RecordNavigationTest, PositionIsKeptOrLoweredByTheNextLoad) {
  struct Case {
    int beacons;
    int position;
    const char* counter;
  };
  const Case cases[] = {{120, 57, "#57 / 120"}, {30, 30, "#30 / 30"}, {57, 57, "#57 / 57"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beacons);
    open({capture(QStringLiteral("first.kss"), 200, 1)});
    form->scrollBar()->setValue(57);
    ASSERT_EQ(counter(), QStringLiteral("#57 / 200"));

    // The new load's beacons have other values, so the old one cannot pass.
    open({capture(QStringLiteral("second.kss"), c.beacons, 100)});
    EXPECT_EQ(form->scrollBar()->value(), c.position);
    EXPECT_EQ(counter(), QString::fromLatin1(c.counter));
    EXPECT_EQ(value(19), row19Text(100 + c.position - 1));
    EXPECT_EQ(form->stampLabel()->text(), stampOf(100 + c.position - 1));
  }
}

TEST_F(RecordNavigationTest, SeveralFilesLowerThePositionAtTheFirstFileEnd) {
  open({capture(QStringLiteral("first.kss"), 100)});
  form->scrollBar()->setValue(57);

  const QStringList files{capture(QStringLiteral("a.kss"), 40, 1),
                          capture(QStringLiteral("b.kss"), 40, 41),
                          capture(QStringLiteral("c.kss"), 40, 81)};
  // Each file's path reaches the status line just before the file is read.
  QList<int> positionBeforeFile;
  QStringList counterBeforeFile;
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(), [&] {
    positionBeforeFile.append(form->scrollBar()->value());
    counterBeforeFile.append(counter());
  });
  open(files);

  EXPECT_EQ(positionBeforeFile, (QList<int>{57, 40, 40}));
  EXPECT_EQ(counterBeforeFile, (QStringList{QStringLiteral("#57 / 100"), QStringLiteral("#40 / 40"),
                                            QStringLiteral("#40 / 80")}));
  EXPECT_EQ(counter(), QStringLiteral("#40 / 120"));
  EXPECT_EQ(form->scrollBar()->maximum(), 120);
  EXPECT_EQ(form->chart().pointCount(), 120);
  EXPECT_EQ(value(19), row19Text(40));
}

// Decided: a load without beacons shows an empty panel, not a record of an
// earlier load.
TEST_F(RecordNavigationTest, LoadWithoutBeaconsShowsAnEmptyPanel) {
  open({capture(QStringLiteral("full.kss"), 20)});
  ASSERT_FALSE(value(19).isEmpty());

  const QString empty = path(QStringLiteral("empty.kss"));
  writeBytes(empty, stampFrame(5));
  open({empty});

  EXPECT_EQ(form->scrollBar()->value(), 1);
  EXPECT_EQ(form->scrollBar()->minimum(), 1);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 0"));
  for (int row : {0, 19, 34, 64, 100}) EXPECT_TRUE(value(row).isEmpty()) << row;
  EXPECT_TRUE(form->grid().callBox(1)->text().isEmpty());
  EXPECT_EQ(form->chart().pointCount(), 0);
  EXPECT_EQ(form->selectedParameter(), 19);
}

TEST_F(RecordNavigationTest, MovingThePositionShowsThatSlot) {
  open({capture(QStringLiteral("a.kss"), 30)});
  form->scrollBar()->setValue(12);
  EXPECT_EQ(counter(), QStringLiteral("#12 / 30"));
  EXPECT_EQ(value(19), row19Text(12));
  EXPECT_EQ(form->stampLabel()->text(), stampOf(12));
  EXPECT_EQ(form->hexDumpText().left(3), QStringLiteral("C0 "));
}

// Arrow clicks, clicks in the trough and the keys move as a person expects;
// the step is always one slot.
TEST_F(RecordNavigationTest, ArrowsTroughAndKeysMoveByOne) {
  open({capture(QStringLiteral("a.kss"), 30)});
  QScrollBar* bar = form->scrollBar();

  auto pointOf = [bar](QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
  };

  struct Step {
    const char* what;
    std::function<void()> act;
    int position;
  };
  const Step steps[] = {
      {"right arrow",
       [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, pointOf(QStyle::SC_ScrollBarAddLine)); },
       11},
      {"left arrow",
       [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, pointOf(QStyle::SC_ScrollBarSubLine)); },
       10},
      {"trough right of the thumb",
       [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, pointOf(QStyle::SC_ScrollBarAddPage)); },
       11},
      {"trough left of the thumb",
       [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, pointOf(QStyle::SC_ScrollBarSubPage)); },
       10},
      {"Right key", [&] { QTest::keyClick(bar, Qt::Key_Right); }, 11},
      {"Left key", [&] { QTest::keyClick(bar, Qt::Key_Left); }, 10},
      {"Left key again", [&] { QTest::keyClick(bar, Qt::Key_Left); }, 9},
      {"Right key again", [&] { QTest::keyClick(bar, Qt::Key_Right); }, 10},
      {"PageDown key", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 11},
      {"End key", [&] { QTest::keyClick(bar, Qt::Key_End); }, 30},
      {"Right key at the end", [&] { QTest::keyClick(bar, Qt::Key_Right); }, 30},
      {"Home key", [&] { QTest::keyClick(bar, Qt::Key_Home); }, 1},
  };
  EXPECT_EQ(bar->focusPolicy(), Qt::StrongFocus);
  bar->setValue(10);
  bar->setFocus();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(bar->value(), step.position);
    EXPECT_EQ(counter(), QStringLiteral("#%1 / 30").arg(step.position));
    EXPECT_EQ(value(19), row19Text(step.position));
  }
}

// Open empties the record count but leaves navigation alone until the first
// file of the new load ends; the position is never reset by a load.
TEST_F(RecordNavigationTest, OpenLeavesTheScrollBarAsItWasUntilAFileEnds) {
  open({capture(QStringLiteral("a.kss"), 30)});
  form->scrollBar()->setValue(20);
  QList<int> maximumBeforeFile;
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&] { maximumBeforeFile.append(form->scrollBar()->maximum()); });
  open({capture(QStringLiteral("b.kss"), 25)});
  EXPECT_EQ(maximumBeforeFile, QList<int>{30});
  EXPECT_EQ(form->scrollBar()->value(), 20);
  EXPECT_EQ(form->scrollBar()->maximum(), 25);
}

// Hundreds of small files: the window need not draw the chart and the panel
// at every file's end, but the last one leaves everything as if it had.
TEST_F(RecordNavigationTest, ManyFilesEndAsIfEveryFileEndHadDrawn) {
  open({capture(QStringLiteral("first.kss"), 400)});
  form->scrollBar()->setValue(300);
  const int count = 300;
  QStringList files;
  for (int k = 0; k < count; ++k)
    files.append(capture(QStringLiteral("f%1.kss").arg(k), 1, 1 + k % 250));
  // A parameter chosen in the middle of the load gives way to row 19 again.
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&](const QString& text) {
                     if (text == files[count / 2]) clickOption(5);
                   });
  open(files);

  // The first file's end lowered the position to its one record.
  EXPECT_EQ(form->scrollBar()->value(), 1);
  EXPECT_EQ(form->scrollBar()->maximum(), count);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 300"));
  EXPECT_EQ(form->selectedParameter(), 19);
  EXPECT_TRUE(form->grid().isMarked(19));
  EXPECT_FALSE(form->grid().isMarked(5));
  EXPECT_EQ(form->grid().valueBackground(19), layout::kChosenValue);
  EXPECT_EQ(form->grid().valueBackground(5), layout::kUnchosenValue);
  EXPECT_EQ(form->frame()->title(), QStringLiteral("-Z SolarVolt (V)"));
  ASSERT_EQ(form->chart().pointCount(), count);
  for (int n = 1; n <= count; ++n) {
    ASSERT_EQ(form->chart().valueAt(n), (1 + (n - 1) % 250) / 32.0) << n;
    ASSERT_EQ(form->chart().labelAt(n), stampOf(1 + (n - 1) % 250).mid(11, 5)) << n;
  }
  EXPECT_EQ(value(19), row19Text(1));
  EXPECT_EQ(form->stampLabel()->text(), stampOf(1));
  EXPECT_EQ(form->hexDumpText(), QString::fromLatin1(hexDump(*form->store().recordAt(1))));
}

}  // namespace
}  // namespace kwel::test
