// SPDX-License-Identifier: GPL-3.0-or-later
// Record navigation: the scroll bar, the counter and the steps that run at
// the end of every loaded file.
#include <ctime>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>

#include "model/display_formats.h"
#include "viewer/go_to_dialog.h"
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
  QScrollBar* bar = form->beaconScrollBar();
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->pageStep(), 1);
  EXPECT_TRUE(counter().isEmpty());
}

TEST_F(RecordNavigationTest, FirstLoadShowsSlotOneOfAll) {
  open({capture(QStringLiteral("a.kss"), 250)});
  EXPECT_TRUE(form->beaconScrollBar()->isEnabled());
  EXPECT_EQ(counter(), QStringLiteral("#1 / 250"));
  EXPECT_EQ(form->beaconScrollBar()->minimum(), 1);
  EXPECT_EQ(form->beaconScrollBar()->maximum(), 250);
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
    form->beaconScrollBar()->setValue(57);
    ASSERT_EQ(counter(), QStringLiteral("#57 / 200"));

    // The new load's beacons have other values, so the old one cannot pass.
    open({capture(QStringLiteral("second.kss"), c.beacons, 100)});
    EXPECT_EQ(form->beaconScrollBar()->value(), c.position);
    EXPECT_EQ(counter(), QString::fromLatin1(c.counter));
    EXPECT_EQ(value(19), row19Text(100 + c.position - 1));
    EXPECT_EQ(form->stampLabel()->text(), stampOf(100 + c.position - 1));
  }
}

TEST_F(RecordNavigationTest, SeveralFilesLowerThePositionAtTheFirstFileEnd) {
  open({capture(QStringLiteral("first.kss"), 100)});
  form->beaconScrollBar()->setValue(57);

  const QStringList files{capture(QStringLiteral("a.kss"), 40, 1),
                          capture(QStringLiteral("b.kss"), 40, 41),
                          capture(QStringLiteral("c.kss"), 40, 81)};
  // Each file's path reaches the status line just before the file is read.
  QList<int> positionBeforeFile;
  QStringList counterBeforeFile;
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(), [&] {
    positionBeforeFile.append(form->beaconScrollBar()->value());
    counterBeforeFile.append(counter());
  });
  open(files);

  EXPECT_EQ(positionBeforeFile, (QList<int>{57, 40, 40}));
  EXPECT_EQ(counterBeforeFile, (QStringList{QStringLiteral("#57 / 100"), QStringLiteral("#40 / 40"),
                                            QStringLiteral("#40 / 80")}));
  EXPECT_EQ(counter(), QStringLiteral("#40 / 120"));
  EXPECT_EQ(form->beaconScrollBar()->maximum(), 120);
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

  EXPECT_EQ(form->beaconScrollBar()->value(), 1);
  EXPECT_EQ(form->beaconScrollBar()->minimum(), 1);
  EXPECT_TRUE(counter().isEmpty()) << counter().toStdString();
  for (int row : {0, 19, 34, 64, 100}) EXPECT_TRUE(value(row).isEmpty()) << row;
  EXPECT_TRUE(form->grid().callBox(1)->text().isEmpty());
  EXPECT_EQ(form->chart().pointCount(), 0);
  EXPECT_EQ(form->selectedParameter(), 19);
}

// The empty window says how to start; a load with beacons takes the hint
// away, one without brings it back.
TEST_F(RecordNavigationTest, AnEmptyWindowShowsHowToStart) {
  QLabel* hint = form->emptyHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("Open a capture (Ctrl+O), drop one here, or connect to a "
                                         "receiver: File > Connect..."));
  EXPECT_TRUE(form->chartFrame()->geometry().contains(
      hint->geometry().translated(form->chartFrame()->pos())));

  open({capture(QStringLiteral("full.kss"), 20)});
  EXPECT_FALSE(hint->isVisible());
  const QString empty = path(QStringLiteral("empty.kss"));
  writeBytes(empty, stampFrame(5));
  open({empty});
  EXPECT_TRUE(hint->isVisible());
  open({capture(QStringLiteral("again.kss"), 3)});
  EXPECT_FALSE(hint->isVisible());
}

TEST_F(RecordNavigationTest, MovingThePositionShowsThatSlot) {
  open({capture(QStringLiteral("a.kss"), 30)});
  form->beaconScrollBar()->setValue(12);
  EXPECT_EQ(counter(), QStringLiteral("#12 / 30"));
  EXPECT_EQ(value(19), row19Text(12));
  EXPECT_EQ(form->stampLabel()->text(), stampOf(12));
  EXPECT_EQ(form->hexDumpText().left(3), QStringLiteral("C0 "));
}

// Arrow clicks, clicks in the trough and the keys move as a person expects:
// a step is one slot, PageUp and PageDown step ten.
TEST_F(RecordNavigationTest, ArrowsTroughAndKeysMoveAsExpected) {
  open({capture(QStringLiteral("a.kss"), 30)});
  QScrollBar* bar = form->beaconScrollBar();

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
      {"PageDown key", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 20},
      {"PageUp key", [&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 10},
      {"PageDown key twice", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 20},
      {"PageDown key near the end", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 30},
      {"End key", [&] { QTest::keyClick(bar, Qt::Key_End); }, 30},
      {"Right key at the end", [&] { QTest::keyClick(bar, Qt::Key_Right); }, 30},
      {"PageDown key at the end", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 30},
      {"Home key", [&] { QTest::keyClick(bar, Qt::Key_Home); }, 1},
      {"PageUp key at the start", [&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 1},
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
  form->beaconScrollBar()->setValue(20);
  QList<int> maximumBeforeFile;
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&] { maximumBeforeFile.append(form->beaconScrollBar()->maximum()); });
  open({capture(QStringLiteral("b.kss"), 25)});
  EXPECT_EQ(maximumBeforeFile, QList<int>{30});
  EXPECT_EQ(form->beaconScrollBar()->value(), 20);
  EXPECT_EQ(form->beaconScrollBar()->maximum(), 25);
}

// Hundreds of small files: the window need not draw the chart and the panel
// at every file's end, but the last one leaves everything as if it had.
TEST_F(RecordNavigationTest, ManyFilesEndAsIfEveryFileEndHadDrawn) {
  open({capture(QStringLiteral("first.kss"), 400)});
  form->beaconScrollBar()->setValue(300);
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
  EXPECT_EQ(form->beaconScrollBar()->value(), 1);
  EXPECT_EQ(form->beaconScrollBar()->maximum(), count);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 300"));
  EXPECT_EQ(form->selectedParameter(), 19);
  EXPECT_TRUE(form->grid().isMarked(19));
  EXPECT_FALSE(form->grid().isMarked(5));
  EXPECT_EQ(form->grid().valueBackground(19), layout::kChosenValue);
  EXPECT_EQ(form->grid().valueBackground(5), layout::kUnchosenValue);
  EXPECT_EQ(form->chartFrame()->title(), QStringLiteral("-Z SolarVolt (V)"));
  ASSERT_EQ(form->chart().pointCount(), count);
  for (int n = 1; n <= count; ++n) {
    ASSERT_EQ(form->chart().valueAt(n), (1 + (n - 1) % 250) / 32.0) << n;
    ASSERT_EQ(form->chart().labelAt(n), stampOf(1 + (n - 1) % 250).mid(11, 5)) << n;
  }
  EXPECT_EQ(value(19), row19Text(1));
  EXPECT_EQ(form->stampLabel()->text(), stampOf(1));
  EXPECT_EQ(form->hexDumpText(), QString::fromLatin1(hexDump(*form->store().recordAt(1))));
}

// The counter's text is drawn whole only when it and one pixel fit the room
// inside the box.
bool showsWhole(const QLineEdit& box, const QString& text) {
  return QFontMetrics(box.font()).horizontalAdvance(text) + 1 <= layout::textRoom(box);
}

TEST_F(RecordNavigationTest, CounterShowsTenThousandWhole) {
  open({capture(QStringLiteral("full.kss"), RecordStore::kCapacity)});
  QTest::keyClick(form->windowHandle(), Qt::Key_End);
  EXPECT_EQ(counter(), QStringLiteral("#10000 / 10000"));
  EXPECT_TRUE(showsWhole(*form->beaconCounter(), counter()));
  // The window font, as the design has it.
  EXPECT_DOUBLE_EQ(form->beaconCounter()->font().pointSizeF(), layout::kDefaultPointSize);
  EXPECT_EQ(form->beaconCounter()->cursorPosition(), counter().size());
  EXPECT_LT(form->statusLine()->geometry().right(), form->beaconCounter()->x());
}

// Every locale writes the counter in its own digits, some of them wider
// than the Latin ones.
TEST(CounterText, ShowsWholeInEveryLocale) {
  const QLocale locales[] = {
      QLocale::c(),
      QLocale(QLocale::German, QLocale::Germany),
      QLocale(QLocale::Arabic, QLocale::Egypt),
      QLocale(QLocale::Persian, QLocale::Iran),
      QLocale(QLocale::Bangla, QLocale::Bangladesh),
      QLocale(QLocale::Marathi, QLocale::India),
      QLocale(QLocale::Burmese, QLocale::Myanmar),
      QLocale(QLocale::Chinese, QLocale::China),
  };
  for (const QLocale& locale : locales) {
    SCOPED_TRACE(locale.name().toStdString());
    MainWindow window(locale);
    for (int position : {1, 999, 5555, 8888, 9999, 10000}) {
      const QString text = counterText(position, RecordStore::kCapacity, locale);
      EXPECT_TRUE(showsWhole(*window.beaconCounter(), text)) << text.toStdString();
    }
  }
  EXPECT_EQ(counterText(10000, 10000, QLocale(QLocale::German)), QStringLiteral("#10000 / 10000"));
}

// Keys reach the window as a person's would, through its focus.
class KeyTest : public WindowTest {
 protected:
  void press(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(form->windowHandle(), static_cast<Qt::Key>(key), modifiers);
  }
  // "Go to beacon" with text typed over the dialog's and Return pressed: the
  // dialog, which may go with the next events; null when none opened.
  GoToDialog* goTo(const char* text) {
    form->goToAction()->trigger();
    GoToDialog* dialog = form->goToDialog();
    if (dialog == nullptr) return nullptr;
    dialog->textBox()->selectAll();
    QTest::keyClicks(dialog->textBox(), QString::fromLatin1(text));
    QTest::keyClick(dialog->textBox(), Qt::Key_Return);
    return dialog;
  }
};

TEST_F(KeyTest, ArrowsStepBeaconsRightAfterEveryLoad) {
  form->startUp(dir.path());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Before any load the arrows move nothing, least of all the marks.
  press(Qt::Key_Right);
  press(Qt::Key_Down);
  EXPECT_EQ(form->selectedParameter(), 0);
  EXPECT_FALSE(form->grid().isMarked(1));
  EXPECT_FALSE(form->grid().isMarked(20));

  open({capture(QStringLiteral("a.kss"), 40)});
  EXPECT_EQ(QApplication::focusWidget(), form->beaconScrollBar());
  for (int k = 0; k < 3; ++k) press(Qt::Key_Right);
  EXPECT_EQ(counter(), QStringLiteral("#4 / 40"));
  EXPECT_EQ(form->selectedParameter(), 19);
  press(Qt::Key_PageDown);
  EXPECT_EQ(counter(), QStringLiteral("#14 / 40"));
  press(Qt::Key_End);
  EXPECT_EQ(counter(), QStringLiteral("#40 / 40"));

  // A mark chosen by a click, then a load: the keys still step beacons.
  clickOption(5);
  open({capture(QStringLiteral("b.kss"), 30)});
  EXPECT_EQ(QApplication::focusWidget(), form->beaconScrollBar());
  press(Qt::Key_Left);
  EXPECT_EQ(counter(), QStringLiteral("#29 / 30"));
  press(Qt::Key_Home);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 30"));
}

// A click on the chart, a mark or "B" leaves the keys with the beacons: each
// case clicks, then steps from wherever the click left the view.
TEST_F(KeyTest, ClicksLeaveTheKeysWithTheBeacons) {
  form->startUp(dir.path());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  open({capture(QStringLiteral("a.kss"), 40)});
  auto clickAt = [](QWidget* widget, QPoint point) {
    // The chart draws into a child; the click goes to what lies there.
    QWidget* target = widget->childAt(point) ? widget->childAt(point) : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, point));
  };
  struct Case {
    const char* what;
    std::function<void()> click;
  };
  const Case cases[] = {
      {"chart", [&] { clickAt(&form->chart(), form->chart().rect().center()); }},
      {"round mark", [&] { clickOption(5); }},
      {"another round mark", [&] { clickOption(19); }},
      {"B", [&] { clickAt(form->barsCheck(), form->barsCheck()->rect().center()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->beaconScrollBar()->setValue(20);
    c.click();
    const int start = form->beaconScrollBar()->value();
    ASSERT_LT(start, 30);
    press(Qt::Key_Right);
    EXPECT_EQ(counter(), QStringLiteral("#%1 / 40").arg(start + 1));
    press(Qt::Key_PageDown);
    EXPECT_EQ(counter(), QStringLiteral("#%1 / 40").arg(start + 11));
    press(Qt::Key_End);
    EXPECT_EQ(counter(), QStringLiteral("#40 / 40"));
    press(Qt::Key_Home);
    EXPECT_EQ(counter(), QStringLiteral("#1 / 40"));
    press(Qt::Key_Left);
    EXPECT_EQ(counter(), QStringLiteral("#1 / 40"));
  }
}

TEST_F(KeyTest, SpaceAfterAClickOnBTakesNoScreenshot) {
  form->startUp(dir.path());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  open({capture(QStringLiteral("a.kss"), 40)});
  ASSERT_TRUE(form->screenshotButton()->isVisible());
  int screenshots = 0;
  QObject::connect(form->screenshotButton(), &QPushButton::clicked, form.get(),
                   [&] { ++screenshots; });
  const bool bars = form->barsCheck()->isChecked();
  QTest::mouseClick(form->barsCheck(), Qt::LeftButton, {}, form->barsCheck()->rect().center());
  ASSERT_NE(form->barsCheck()->isChecked(), bars);
  press(Qt::Key_Space);
  EXPECT_EQ(screenshots, 0);
  EXPECT_NE(QApplication::focusWidget(), form->screenshotButton());
  EXPECT_NE(form->barsCheck()->isChecked(), bars);
}

// Every control the window has is still a Tab stop, whatever the clicks
// leave alone.
TEST_F(KeyTest, TabReachesEveryControl) {
  form->startUp(dir.path());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  open({capture(QStringLiteral("a.kss"), 40)});
  QSet<QWidget*> reached;
  for (int k = 0; k < 400; ++k) {
    press(Qt::Key_Tab);
    reached.insert(QApplication::focusWidget());
  }
  EXPECT_TRUE(reached.contains(form->beaconScrollBar()));
  EXPECT_TRUE(reached.contains(form->barsCheck()));
  EXPECT_TRUE(reached.contains(form->screenshotButton()));
  // The marks are one stop; the arrows move among them.
  const bool markReached = std::any_of(reached.cbegin(), reached.cend(),
                                       [](QWidget* w) { return qobject_cast<QRadioButton*>(w); });
  EXPECT_TRUE(markReached);
  for (int row = 0; row < kParameterCount; ++row) {
    QLineEdit* box = form->grid().valueBox(row);
    if (box && (box->focusPolicy() & Qt::TabFocus)) {
      EXPECT_TRUE(reached.contains(box)) << row;
    }
  }
}

TEST_F(KeyTest, MarksKeepTheirKeysOnceTabbedTo) {
  open({capture(QStringLiteral("a.kss"), 40)});
  QRadioButton* option = form->grid().option(19);
  option->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), option);
  press(Qt::Key_Down);
  // The mark moved to the next row and charts it; the beacon stays.
  EXPECT_NE(QApplication::focusWidget(), option);
  EXPECT_NE(form->selectedParameter(), 19);
  EXPECT_EQ(counter(), QStringLiteral("#1 / 40"));
}

// "Go to beacon" with what a person types: each case from beacon 10.
TEST_F(KeyTest, GoToByNumberTimeOrStamp) {
  // Beacon n is received at 00:0n (minute n of the day).
  open({capture(QStringLiteral("a.kss"), 30)});
  struct Case {
    const char* text;
    int beacon;
  };
  const Case cases[] = {
      {"15", 15},
      {"#3", 3},
      {"00:07", 7},
      // Between two beacons: the nearer one.
      {"00:07:20", 7},
      {"00:07:40", 8},
      {"2014-01-19 00:12:00.000 UTC", 12},
      {"2014-01-19 00:25", 25},
      // Before the first and after the last.
      {"2014-01-18 23:00", 1},
      {"23:59:59", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    form->beaconScrollBar()->setValue(10);
    press(Qt::Key_G, Qt::ControlModifier);
    GoToDialog* dialog = form->goToDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->textBox()->text(), QStringLiteral("10"));
    dialog->textBox()->clear();
    QTest::keyClicks(dialog->textBox(), QString::fromLatin1(c.text));
    QTest::keyClick(dialog->textBox(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->goToDialog() == nullptr; }));
    EXPECT_EQ(form->beaconScrollBar()->value(), c.beacon);
    EXPECT_EQ(counter(), QStringLiteral("#%1 / 30").arg(c.beacon));
    EXPECT_EQ(value(19), row19Text(c.beacon));
    // The keys step beacons again once the window is active.
    EXPECT_EQ(form->focusWidget(), form->beaconScrollBar());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
}

// The dialog in a German window: the panel's date form is taken, and a time
// far from every beacon lands on the nearest and says how far it is.
TEST_F(KeyTest, GoToTakesTheLocalesDateAndTellsHowFarTheBeaconIs) {
  form = std::make_unique<MainWindow>(QLocale(QLocale::German, QLocale::Germany));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  open({capture(QStringLiteral("a.kss"), 30)});
  // The prompt names the panel's date form among those it takes.
  form->goToAction()->trigger();
  ASSERT_NE(form->goToDialog(), nullptr);
  QStringList prompts;
  for (const QLabel* label : form->goToDialog()->findChildren<QLabel*>())
    if (label->buddy() == form->goToDialog()->textBox()) prompts.append(label->text());
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_TRUE(prompts[0].contains(QStringLiteral("a date as the panel shows it")))
      << prompts[0].toStdString();
  form->goToDialog()->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->goToDialog() == nullptr; }));
  struct Case {
    const char* text;
    int beacon;
    const char* status;
  };
  const Case cases[] = {
      {"19.01.2014 00:07", 7, ""},
      {"19.01.2014 00:12:00", 12, ""},
      {"25.01.2014 00:00", 30, "Nearest beacon #30, received 5 d 23 h before that time"},
      {"2014-01-18 22:00", 1, "Nearest beacon #1, received 2 h 1 min after that time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    form->beaconScrollBar()->setValue(10);
    form->statusLine()->clear();
    ASSERT_NE(goTo(c.text), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->goToDialog() == nullptr; }));
    EXPECT_EQ(form->beaconScrollBar()->value(), c.beacon);
    EXPECT_EQ(form->statusLine()->text(), QString::fromLatin1(c.status));
  }
}

// The local time zone of the process while it lives, as a person's desktop
// sets it; the one before comes back after.
class LocalTimeZone {
 public:
  explicit LocalTimeZone(const char* zone)
      : wasSet_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~LocalTimeZone() {
    if (wasSet_)
      qputenv("TZ", before_);
    else
      qunsetenv("TZ");
    tzset();
  }
  LocalTimeZone(const LocalTimeZone&) = delete;
  LocalTimeZone& operator=(const LocalTimeZone&) = delete;

 private:
  bool wasSet_;
  QByteArray before_;
};

// The panel's dates are UTC, so one typed back is too: an hour that the
// local clock skips (Berlin, 29 March 2026, 02:00 to 03:00) still names
// the beacons received in it.
TEST_F(KeyTest, GoToTakesTheLocalesDateInAnHourTheLocalClockSkips) {
  const LocalTimeZone berlin("Europe/Berlin");
  form = std::make_unique<MainWindow>(QLocale(QLocale::German, QLocale::Germany));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Beacon k + 1 received at 01:40 + 10 k min UTC, with raw 20 + k.
  Bytes bytes;
  for (int k = 0; k < 8; ++k) {
    const int minute = 100 + 10 * k;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "2026-03-29 %02d:%02d:00.000 UTC;123.4;12.5;1", minute / 60,
                  minute % 60);
    for (const Bytes& frame : {kissFrame(stationContent(stamp)), beaconFrame(20 + k)})
      bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  const QString file = path(QStringLiteral("spring.kss"));
  writeBytes(file, bytes);
  open({file});
  struct Case {
    const char* text;
    int beacon;
  };
  const Case cases[] = {
      {"29.03.2026 02:30", 6}, {"29.03.2026 02:01:00", 3}, {"29.03.2026 01:40", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    form->beaconScrollBar()->setValue(8);
    GoToDialog* dialog = goTo(c.text);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->goToDialog() == nullptr; }))
        << dialog->messageLabel()->text().toStdString();
    EXPECT_EQ(form->beaconScrollBar()->value(), c.beacon);
    EXPECT_EQ(value(19), twoDecimals((20 + c.beacon - 1) / 32.0, QLocale(QLocale::German)));
  }
}

// A message of several lines gets the room it needs, whatever the dialog's
// size was before it appeared.
TEST_F(KeyTest, GoToMessagesAreShownWhole) {
  open({capture(QStringLiteral("a.kss"), 30)});
  form->goToAction()->trigger();
  GoToDialog* dialog = form->goToDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  for (const char* junk :
       {"31", "a rather long text that is neither a number nor a time", "2014-13-01 00:00"}) {
    SCOPED_TRACE(junk);
    dialog->textBox()->selectAll();
    QTest::keyClicks(dialog->textBox(), QString::fromLatin1(junk));
    QTest::keyClick(dialog->textBox(), Qt::Key_Return);
    QLabel* message = dialog->messageLabel();
    ASSERT_TRUE(message->isVisible());
    QCoreApplication::processEvents();
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_TRUE(dialog->rect().contains(message->geometry()));
    for (QWidget* sibling : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (sibling != message && sibling->isVisible()) {
        EXPECT_FALSE(sibling->geometry().intersects(message->geometry()))
            << sibling->metaObject()->className();
      }
    }
  }
}

TEST_F(KeyTest, GoToWithJunkSaysSoAndMovesNothing) {
  open({capture(QStringLiteral("a.kss"), 30)});
  form->beaconScrollBar()->setValue(10);
  form->goToAction()->trigger();
  GoToDialog* dialog = form->goToDialog();
  ASSERT_NE(dialog, nullptr);
  for (const char* junk : {"abc", "31", "0", "25:00", "2014-13-01 00:00"}) {
    SCOPED_TRACE(junk);
    dialog->textBox()->selectAll();
    QTest::keyClicks(dialog->textBox(), QString::fromLatin1(junk));
    QTest::keyClick(dialog->textBox(), Qt::Key_Return);
    ASSERT_EQ(form->goToDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->messageLabel()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->messageLabel()->text().isEmpty());
    EXPECT_EQ(form->beaconScrollBar()->value(), 10);
    EXPECT_EQ(counter(), QStringLiteral("#10 / 30"));
  }
  EXPECT_TRUE(dialog->messageLabel()->text().contains(QStringLiteral("not a valid date and time")));
  // Typing again takes the message away; Escape leaves the beacon as it was.
  QTest::keyClick(dialog->textBox(), Qt::Key_Backspace);
  EXPECT_FALSE(dialog->messageLabel()->isVisibleTo(dialog));
  QTest::keyClick(dialog->textBox(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->goToDialog() == nullptr; }));
  EXPECT_EQ(form->beaconScrollBar()->value(), 10);
}

}  // namespace
}  // namespace kwel::test
