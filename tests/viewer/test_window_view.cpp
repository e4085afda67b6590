// SPDX-License-Identifier: GPL-3.0-or-later
// The "View" menu through the main window: the messages of the load with
// their stamps, copied and saved; the frame of the shown beacon with the
// chosen parameter's bytes marked, following the scroll bar.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "viewer/frame_window.h"
#include "viewer/messages_window.h"
#include "viewer/status_line.h"
#include "window_fixtures.h"

namespace kwel::test {
namespace {

class ViewTest : public WindowTest {
 protected:
  MessagesWindow& messages() {
    form->menus().messagesAction->trigger();
    return *form->messagesWindow();
  }
  QStringList rows(int column) {
    MessageTableModel& model = *messages().model();
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
      texts.append(model.index(row, column).data().toString());
    return texts;
  }
};

QString stampOf(int minute) {
  return QStringLiteral("2014-01-19 00:%1:00.000 UTC").arg(minute, 2, 10, QLatin1Char('0'));
}

TEST_F(ViewTest, MessagesAreListedWithTheStampOfTheirFrameInOrder) {
  const QString file = path(QStringLiteral("pass.kss"));
  writeBytes(file, concat({textFrame("Tbefore any stamp"), captureBytes(2, 1), textFrame("Tfirst"),
                           stampFrame(7), textFrame("Tsecond"), textFrame("Tthird")}));
  open({file});
  MessagesWindow& window = messages();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Messages"));
  // As sent: from the byte after the marker, blanks as blanks.
  EXPECT_EQ(rows(MessageTableModel::TextColumn),
            (QStringList{QStringLiteral("before any stamp"), QStringLiteral("first"),
                         QStringLiteral("second"), QStringLiteral("third")}));
  EXPECT_EQ(rows(MessageTableModel::StampColumn),
            (QStringList{QString(), stampOf(2), stampOf(7), stampOf(7)}));
  EXPECT_EQ(window.countLabel()->text(), QStringLiteral("4 messages"));

  // The next load replaces them, also in a window left open.
  writeBytes(file, concat({stampFrame(9), textFrame("Tonly")}));
  open({file});
  EXPECT_EQ(rows(MessageTableModel::TextColumn), QStringList{QStringLiteral("only")});
  EXPECT_EQ(window.countLabel()->text(), QStringLiteral("1 message"));
  // A second "Messages" brings up the same window.
  EXPECT_EQ(&messages(), &window);
}

TEST_F(ViewTest, SelectedMessagesAreCopiedAsStampTabText) {
  const QString file = path(QStringLiteral("pass.kss"));
  writeBytes(file,
             concat({textFrame("Tone"), stampFrame(3), textFrame("Ttwo"), textFrame("Tthree")}));
  open({file});
  MessagesWindow& window = messages();
  QTableView& view = *window.view();
  view.setFocus();
  view.selectRow(2);
  view.selectionModel()->select(view.model()->index(0, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keySequence(&view, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("\tone\n") + stampOf(3) + QStringLiteral("\tthree\n"));
}

TEST_F(ViewTest, SaveAsWritesTheMessagesAsUtf8AndSaysSoInTheStatusLine) {
  const QString file = path(QStringLiteral("pass.kss"));
  writeBytes(file, concat({stampFrame(4), textFrame("Tgr\x85\xFF"), textFrame("Tnext")}));
  open({file});
  MessagesWindow& window = messages();
  QString suggested;
  QString chosen = path(QStringLiteral("saved.txt"));
  window.setSaveDialog([&](QWidget*, const QString& start) {
    suggested = start;
    return chosen;
  });
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_EQ(suggested, QDir::toNativeSeparators(path(QStringLiteral("pass.messages.txt"))));
  QFile saved(chosen);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), (stampOf(4) + QStringLiteral("\tgr\uFFFD\u00FF\n") + stampOf(4) +
                              QStringLiteral("\tnext\n"))
                                 .toUtf8());
  EXPECT_EQ(form->statusLine()->text(),
            QDir::toNativeSeparators(chosen) + QStringLiteral(" has been written"));
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));

  // A folder that does not exist: an error, and nothing written.
  chosen = path(QStringLiteral("gone/saved.txt"));
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(form->statusLine()->text().startsWith(QDir::toNativeSeparators(chosen) +
                                                    QStringLiteral(" could not be written: ")));
  EXPECT_EQ(form->statusLine()->palette().color(QPalette::Text), kStatusErrorRed);

  // Cancelled: nothing happens.
  chosen.clear();
  form->statusLine()->clear();
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(form->statusLine()->text().isEmpty());
}

// A double click on a message shows the beacon received nearest it: by
// time when the message has one, else the beacon that came next.
TEST_F(ViewTest, DoubleClickOnAMessageShowsTheBeaconReceivedNearestIt) {
  const QString file = path(QStringLiteral("pass.kss"));
  writeBytes(file, concat({textFrame("Tbefore any beacon"), captureBytes(3, 1),
                           textFrame("Tunder the third beacon's stamp"), stampFrame(10),
                           textFrame("Tat minute ten"), captureBytes(3, 11),
                           kissFrame(stationContent("no time")), textFrame("Tuntimed"),
                           captureBytes(1, 20)}));
  open({file});
  MessagesWindow& window = messages();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableView& view = *window.view();
  struct Case {
    int row;
    int beacon;
  };
  // Beacons 1 to 3 at minutes 1 to 3, 4 to 6 at 11 to 13, 7 at 20.
  const Case cases[] = {{0, 1}, {1, 3}, {2, 4}, {3, 7}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    form->beaconScrollBar()->setValue(5);
    const QRect cell = view.visualRect(view.model()->index(c.row, MessageTableModel::TextColumn));
    // As a person's: the first click of the two selects the row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form->beaconScrollBar()->value(), c.beacon);
    EXPECT_EQ(form->beaconCounter()->text(), QStringLiteral("#%1 / 7").arg(c.beacon));
  }
}

// The window keeps the load's first 10,000 messages, as the load keeps its
// beacons, and counts the rest in the status line.
TEST_F(ViewTest, TheMessagesOfALoadAreBounded) {
  MessagesWindow& window = messages();
  const QString file = path(QStringLiteral("many.kss"));
  writeBytes(file, concat({captureBytes(1),
                           repeat(textFrame("Tagain"), MainWindow::kMessageCapacity + 5)}));
  open({file});
  EXPECT_EQ(window.model()->rowCount(), MainWindow::kMessageCapacity);
  EXPECT_EQ(form->statusLine()->text(),
            QStringLiteral("5 messages beyond the first 10000 were left out"));
}

// A beacon whose one-, two- and four-byte parameters hold known bytes.
Bytes markedBeacon(std::uint8_t tag) {
  Bytes beacon = beaconContent();
  setAt(beacon, 47, {tag});                    // row 0, daughter_aTmp
  setAt(beacon, 65, {0x12, tag});              // row 18, fuelGauge1Accum
  setAt(beacon, 82, {0xDE, 0xAD, 0xBE, tag});  // row 34, userCpuTime
  setAt(beacon, 94, {'w', 'x', 'y', tag});     // row 37, idleCpuTime, across two lines
  return kissFrame(beacon);
}

TEST_F(ViewTest, TheFrameShowsTheBeaconsBytesAndMarksTheChosenParameter) {
  const QString file = path(QStringLiteral("frames.kss"));
  writeBytes(file, concat({stampFrame(1), markedBeacon(0x41), stampFrame(2), markedBeacon(0x42)}));
  open({file});
  form->menus().frameAction->trigger();
  FrameWindow& frame = *form->frameWindow();
  ASSERT_TRUE(frame.isVisible());
  EXPECT_EQ(
      frame.caption()->text(),
      QStringLiteral("Beacon #1 / 2, 266 bytes (the last is the closing FEND), ") + stampOf(1));
  const QStringList lines = frame.dump()->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), 17);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("  1  00 "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[16].startsWith(QStringLiteral("257  "))) << lines[16].toStdString();

  // The chart's row after a load, -Z SolarVolt: one byte at 67.
  EXPECT_EQ(frame.parameterLine()->text(), QStringLiteral("-Z SolarVolt: position 67, 1 byte"));
  EXPECT_EQ(frame.markedTexts(), (QStringList{QStringLiteral("00"), QStringLiteral(".")}));

  struct Case {
    int row;
    const char* parameter;
    QStringList marked;
  };
  const Case cases[] = {
      {0, "daughter_aTmp: position 47, 1 byte", {QStringLiteral("41"), QStringLiteral("A")}},
      {18,
       "fuelGauge1Accum: positions 65 to 66, 2 bytes",
       {QStringLiteral("12 41"), QStringLiteral(".A")}},
      {34,
       "userCpuTime: positions 82 to 85, 4 bytes",
       {QStringLiteral("DE AD BE 41"), QStringLiteral("\u00de.\u00beA")}},
      {37,
       "idleCpuTime: positions 94 to 97, 4 bytes",
       {QStringLiteral("77 78 79"), QStringLiteral("41"), QStringLiteral("wxy"),
        QStringLiteral("A")}},
      {100, "Az: a station value, not in the frame", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    clickOption(c.row);
    EXPECT_EQ(frame.parameterLine()->text(), QString::fromUtf8(c.parameter));
    EXPECT_EQ(frame.markedTexts(), c.marked);
  }

  // It follows the scroll bar, the mark staying on the chosen parameter.
  clickOption(34);
  form->beaconScrollBar()->setValue(2);
  EXPECT_TRUE(frame.caption()->text().startsWith(QStringLiteral("Beacon #2 / 2,")));
  EXPECT_EQ(frame.markedTexts(),
            (QStringList{QStringLiteral("DE AD BE 42"), QStringLiteral("\u00de.\u00beB")}));

  // A load without beacons leaves nothing to show.
  const QString none = path(QStringLiteral("none.kss"));
  writeBytes(none, textFrame("Tquiet"));
  open({none});
  EXPECT_EQ(frame.caption()->text(), QStringLiteral("No beacon"));
  EXPECT_TRUE(frame.dump()->toPlainText().isEmpty());
  EXPECT_TRUE(frame.markedTexts().isEmpty());
}

}  // namespace
}  // namespace kwel::test
