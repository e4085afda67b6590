// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the charted parameter with its option mark and switching between
// bars and a line with "B".
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>

#include "window_fixtures.h"

namespace kwel::test {
namespace {

using ParameterSelectionTest = WindowTest;

// Every value box white but the chosen one, and only the chosen mark set.
void expectHighlighted(const ParameterGrid& grid, int chosen) {
  for (int row = 0; row < kParameterCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(grid.valueBackground(row),
              row == chosen ? QColor(0xFF, 0xFF, 0xC0) : QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(grid.isMarked(row), row == chosen);
  }
}

TEST_F(ParameterSelectionTest, ClickingAnOptionNamesHighlightsAndChartsIt) {
  form->startUp(dir.path());
  open({capture(QStringLiteral("a.kss"), 12)});
  struct Case {
    int row;
    const char* caption;
  };
  const Case cases[] = {
      {0, "daughter_aTmp (C)"}, {34, "userCpuTime"},      {64, "Call1_lastRx"},
      {100, "Az (deg)"},        {19, "-Z SolarVolt (V)"}, {93, "pibTemp (C)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    clickOption(c.row);
    EXPECT_EQ(form->selectedParameter(), c.row);
    EXPECT_EQ(form->chartFrame()->title(), QString::fromLatin1(c.caption));
    expectHighlighted(form->grid(), c.row);
    ASSERT_EQ(form->chart().pointCount(), 12);
    for (int point = 1; point <= 12; ++point)
      EXPECT_EQ(form->chart().valueAt(point),
                form->store().recordAt(point)->values[static_cast<std::size_t>(c.row)]);
  }
}

TEST_F(ParameterSelectionTest, ChartHasTheRecordValuesAtFullPrecisionAndStampLabels) {
  const QString file = path(QStringLiteral("mixed.kss"));
  // The first beacon comes before any stamp: it is labelled by its number.
  writeBytes(file, concat({beaconFrame(3), captureBytes(2, 1)}));
  open({file});
  HistoryChart& chart = form->chart();
  ASSERT_EQ(chart.pointCount(), 3);
  EXPECT_EQ(chart.valueAt(1), 3 / 32.0);
  EXPECT_EQ(chart.valueAt(2), 1 / 32.0);
  EXPECT_EQ(chart.valueAt(3), 2 / 32.0);
  EXPECT_EQ(chart.labelAt(1), QStringLiteral("1"));
  EXPECT_EQ(chart.labelAt(2), QStringLiteral("00:01"));
  EXPECT_EQ(chart.labelAt(3), QStringLiteral("00:02"));
}

TEST_F(ParameterSelectionTest, BSwitchesBetweenBarsAndLineForTheChosenParameter) {
  open({capture(QStringLiteral("a.kss"), 5)});
  clickOption(25);
  QCheckBox* bars = form->barsCheck();
  ASSERT_TRUE(bars->isChecked());
  EXPECT_EQ(form->chart().style(), HistoryChart::Style::Bars);

  QTest::mouseClick(bars, Qt::LeftButton, {}, bars->rect().center());
  EXPECT_FALSE(bars->isChecked());
  EXPECT_EQ(form->chart().style(), HistoryChart::Style::Line);
  EXPECT_EQ(form->chart().pointCount(), 5);
  EXPECT_EQ(form->chart().valueAt(1), form->store().recordAt(1)->values[25]);

  QTest::mouseClick(bars, Qt::LeftButton, {}, bars->rect().center());
  EXPECT_EQ(form->chart().style(), HistoryChart::Style::Bars);
  EXPECT_EQ(form->selectedParameter(), 25);
  EXPECT_EQ(form->chartFrame()->title(), QStringLiteral("+X SolarVolt (V)"));
}

TEST_F(ParameterSelectionTest, BBeforeAnyLoadDrawsParameterZeroWithoutPoints) {
  QCheckBox* bars = form->barsCheck();
  QTest::mouseClick(bars, Qt::LeftButton, {}, bars->rect().center());
  EXPECT_EQ(form->selectedParameter(), 0);
  EXPECT_EQ(form->chart().style(), HistoryChart::Style::Line);
  EXPECT_EQ(form->chart().pointCount(), 0);
  // Nothing has been chosen yet: caption empty, boxes still grey.
  EXPECT_TRUE(form->chartFrame()->title().isEmpty());
  EXPECT_EQ(form->grid().valueBackground(0), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(ParameterSelectionTest, ChoosingBeforeAnyRecordStillNamesAndHighlights) {
  form->startUp(dir.path());
  clickOption(4);
  EXPECT_EQ(form->chartFrame()->title(), QStringLiteral("atmelPwrCurr (A)"));
  expectHighlighted(form->grid(), 4);
  EXPECT_EQ(form->chart().pointCount(), 0);
}

// The call rows' marks lie outside the window: nobody can choose them.
TEST_F(ParameterSelectionTest, CallRowsHaveNoOptionToClick) {
  for (int row : {62, 65, 68}) {
    EXPECT_EQ(form->grid().option(row), nullptr) << row;
    EXPECT_EQ(form->grid().valueBox(row), nullptr) << row;
  }
  clickOption(63);
  EXPECT_EQ(form->grid().valueBackground(62), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(ParameterSelectionTest, EveryFileEndChartsParameter19Again) {
  const QStringList files{capture(QStringLiteral("a.kss"), 10, 1),
                          capture(QStringLiteral("b.kss"), 10, 11)};
  // Chosen between the two files, while the load runs.
  QObject::connect(form->statusLine(), &QLineEdit::textChanged, form.get(),
                   [&](const QString& text) {
                     if (text == QDir::toNativeSeparators(files[1])) {
                       clickOption(5);
                       EXPECT_EQ(form->selectedParameter(), 5);
                       EXPECT_EQ(form->chart().pointCount(), 10);
                     }
                   });
  open(files);
  EXPECT_EQ(form->selectedParameter(), 19);
  EXPECT_EQ(form->chartFrame()->title(), QStringLiteral("-Z SolarVolt (V)"));
  expectHighlighted(form->grid(), 19);
  EXPECT_EQ(form->chart().pointCount(), 20);
}

}  // namespace
}  // namespace kwel::test
