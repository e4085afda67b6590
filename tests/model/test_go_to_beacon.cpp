// SPDX-License-Identifier: GPL-3.0-or-later
// "Go to beacon": the typed text read as a number, a time of day or a stamp,
// and the beacon it lands on.
#include <gtest/gtest.h>

#include "decode/record_store.h"
#include "model/go_to_beacon.h"
#include "model/message_log.h"

namespace kwel::test {
namespace {

// Five beacons around a midnight; the third has no stamp.
RecordStore storeAroundMidnight() {
  RecordStore store;
  for (const char* stamp : {"2014-01-19 23:58:00.000 UTC", "2014-01-19 23:59:30.000 UTC", "",
                            "2014-01-20 00:01:00.000 UTC", "2014-01-20 10:00:00.000 UTC"})
    store.appendRecord()->utcStamp = stamp;
  return store;
}

TEST(GoToBeacon, LandsOnTheNamedOrNearestBeacon) {
  const RecordStore store = storeAroundMidnight();
  struct Case {
    const char* text;
    int current;
    int beacon;
  };
  const Case cases[] = {
      {"3", 1, 3},
      {" #4 ", 1, 4},
      {"5", 5, 5},
      // A time of day is taken on the day of the beacon on display.
      {"23:59", 1, 2},
      {"23:59", 4, 5},
      // Midnight of the 20th lies nearer 23:59:30 of the 19th than 00:01.
      {"00:00", 5, 2},
      {"00:00", 1, 1},
      {"00:00:50", 4, 4},
      // No stamp on display: the first stamped beacon's day.
      {"10:00", 3, 1},
      {"2014-01-20 00:00:45", 1, 4},
      {"2014-01-20 00:00:45.000 UTC", 1, 4},
      {"2014-01-20 10:00", 1, 5},
      // Equally near: the earlier beacon.
      {"2014-01-19 23:58:45", 5, 1},
      // Far outside the load: its first or last stamped beacon.
      {"1990-01-01 00:00:00", 1, 1},
      {"2030-01-01 00:00:00", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GoToResult result =
        goToBeacon(QString::fromLatin1(c.text), store, c.current, QLocale::c());
    EXPECT_EQ(result.beacon, c.beacon);
    EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
  }
}

// A time a minute or more from the beacon found says which beacon it is and
// how far; a nearer one says nothing.
TEST(GoToBeacon, AFarTimeSaysWhichBeaconAndHowFar) {
  const RecordStore store = storeAroundMidnight();
  struct Case {
    const char* text;
    int beacon;
    const char* note;
  };
  const Case cases[] = {
      {"1990-01-01 00:00:00", 1, "Nearest beacon #1, received 8784 d 23 h after that time"},
      {"2030-01-01 00:00:00", 5, "Nearest beacon #5, received 5824 d 14 h before that time"},
      {"2014-01-20 12:00", 5, "Nearest beacon #5, received 2 h before that time"},
      {"2014-01-20 00:03:30", 4, "Nearest beacon #4, received 2 min 30 s before that time"},
      {"2014-01-20 00:02:00", 4, "Nearest beacon #4, received 1 min before that time"},
      {"2014-01-20 00:01:59", 4, ""},
      {"2014-01-20 00:00:45", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GoToResult result = goToBeacon(QString::fromLatin1(c.text), store, 1, QLocale::c());
    EXPECT_EQ(result.beacon, c.beacon);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(result.note, QString::fromLatin1(c.note));
  }
}

// The panel writes dates in the locale's short form; typed back, they name
// the time they show, in UTC as the panel does.
TEST(GoToBeacon, TheLocalesDateAsThePanelShowsIt) {
  const RecordStore store = storeAroundMidnight();
  struct Case {
    QLocale locale;
    const char* text;
    int beacon;
  };
  const Case cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "20.01.2014 10:00", 5},
      {QLocale(QLocale::German, QLocale::Germany), "20.01.2014 00:00:50", 4},
      {QLocale(QLocale::German, QLocale::Germany), "19.01.2014 23:58", 1},
      {QLocale(QLocale::German, QLocale::Germany), "20.01.2014", 2},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1/20/2014 10:00 AM", 5},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1/19/2014 11:59 PM", 2},
      {QLocale(QLocale::French, QLocale::France), "20/01/2014 00:01:00", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GoToResult result = goToBeacon(QString::fromLatin1(c.text), store, 1, c.locale);
    EXPECT_EQ(result.beacon, c.beacon) << result.message.toStdString();
  }
  // Numbers keep their meaning in a locale that groups with dots.
  const GoToRequest grouped = parseGoToText(QStringLiteral("1.234"), QLocale(QLocale::German));
  ASSERT_TRUE(std::holds_alternative<GoToNumber>(grouped));
  EXPECT_EQ(std::get<GoToNumber>(grouped).beacon, 1234);
}

// A message lands on the nearer in time of the stamped beacons received
// just before and after it; without a time, on the one that came next.
TEST(GoToBeacon, AMessageLandsOnTheBeaconReceivedNearestIt) {
  const RecordStore store = storeAroundMidnight();
  struct Case {
    const char* stamp;
    int beaconsBefore;
    int beacon;
  };
  const Case cases[] = {
      // The unstamped third beacon is passed over, on either side.
      {"2014-01-20 00:00:50.000 UTC", 2, 4},
      {"2014-01-19 23:59:40.000 UTC", 3, 2},
      // Equally near: the earlier.
      {"2014-01-19 23:58:45.000 UTC", 1, 1},
      // Before every beacon and after every one.
      {"2014-01-19 23:57:00.000 UTC", 0, 1},
      {"2014-01-20 11:00:00.000 UTC", 5, 5},
      {"", 2, 3},
      {"no time", 4, 5},
      {"", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    SCOPED_TRACE(c.beaconsBefore);
    TextMessage message;
    message.stamp = QString::fromLatin1(c.stamp);
    message.beaconsBefore = c.beaconsBefore;
    EXPECT_EQ(beaconNearMessage(message, store), c.beacon);
  }
  EXPECT_EQ(beaconNearMessage(TextMessage{}, RecordStore()), 0);
}

TEST(GoToBeacon, JunkAndMissingBeaconsAreToldAndGoNowhere) {
  const RecordStore store = storeAroundMidnight();
  struct Case {
    const char* text;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"", "Type a beacon number or a time"},
      {"   ", "Type a beacon number or a time"},
      {"abc", "\"abc\" is neither a beacon number nor a time"},
      {"1e3", "neither a beacon number nor a time"},
      {"-1", "neither a beacon number nor a time"},
      {"10:5", "neither a beacon number nor a time"},
      {"12:34:56:78", "neither a beacon number nor a time"},
      {"0", "There is no beacon 0: the beacons are numbered 1 to 5"},
      {"6", "There is no beacon 6"},
      // Named as typed, however long.
      {"99999999999999999999999",
       "There is no beacon 99999999999999999999999: the beacons are numbered 1 to 5"},
      {"#0006", "There is no beacon 0006: the beacons are numbered 1 to 5"},
      {"24:00", "\"24:00\" is not a time of day"},
      {"12:60", "is not a time of day"},
      {"2014-02-30 10:00:00", "\"2014-02-30 10:00:00\" is not a valid date and time"},
      {"2014-01-19 25:00", "is not a valid date and time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GoToResult result = goToBeacon(QString::fromLatin1(c.text), store, 1, QLocale::c());
    EXPECT_EQ(result.beacon, 0);
    EXPECT_TRUE(result.message.contains(QString::fromLatin1(c.message)))
        << result.message.toStdString();
  }
  // A pasted page is quoted by its beginning.
  const GoToResult pasted = goToBeacon(QString(5000, u'x'), store, 1, QLocale::c());
  EXPECT_EQ(pasted.beacon, 0);
  EXPECT_LT(pasted.message.size(), 200);
}

// Full-width and Arabic-Indic digits land on their beacon; a number beyond
// the load is named back as it was typed.
TEST(GoToBeacon, DigitsOfOtherScriptsGoToTheirBeacon) {
  RecordStore store;
  for (int n = 0; n < 250; ++n) store.appendRecord();
  struct Case {
    QLocale locale;
    QString text;
    int beacon;
    QString message;
  };
  const Case cases[] = {
      {QLocale::c(), QStringLiteral("\uFF12\uFF15\uFF10"), 250, {}},
      {QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral("\u0662\u0665\u0660"), 250, {}},
      {QLocale::c(), QStringLiteral("\uFF12\uFF15\uFF11"), 0,
       QStringLiteral("There is no beacon \uFF12\uFF15\uFF11: the beacons are numbered 1 to 250")},
      {QLocale::c(),
       QStringLiteral("\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19"), 0,
       QStringLiteral(
           "There is no beacon \uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19: "
           "the beacons are numbered 1 to 250")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const GoToResult result = goToBeacon(c.text, store, 1, c.locale);
    EXPECT_EQ(result.beacon, c.beacon);
    EXPECT_EQ(result.message, c.message);
  }
}

TEST(GoToBeacon, EmptyOrUnstampedLoadsSaySo) {
  const RecordStore empty;
  EXPECT_EQ(goToBeacon(QStringLiteral("1"), empty, 1, QLocale::c()).message,
            QStringLiteral("No beacons are loaded"));

  RecordStore unstamped;
  unstamped.appendRecord();
  unstamped.appendRecord();
  EXPECT_EQ(goToBeacon(QStringLiteral("2"), unstamped, 1, QLocale::c()).beacon, 2);
  for (const char* text : {"10:00", "2014-01-19 10:00:00"}) {
    const GoToResult result = goToBeacon(QString::fromLatin1(text), unstamped, 1, QLocale::c());
    EXPECT_EQ(result.beacon, 0) << text;
    EXPECT_EQ(result.message, QStringLiteral("No beacon of this load has a reception time"));
  }
}

// Numbers as the counter of a locale would write them, or in plain digits.
TEST(GoToBeacon, NumbersInTheLocalesSpelling) {
  struct Case {
    QLocale locale;
    QString text;
    int number;
  };
  const Case cases[] = {
      {QLocale(QLocale::German), QStringLiteral("10.000"), 10000},
      {QLocale(QLocale::German), QStringLiteral("1234"), 1234},
      {QLocale(QLocale::English), QStringLiteral("9,999"), 9999},
      {QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral("\u0664\u0662"), 42},
      {QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral("42"), 42},
      // Digits of any script, full-width ones in every locale.
      {QLocale::c(), QStringLiteral("\uFF12\uFF15\uFF10"), 250},
      {QLocale(QLocale::Japanese), QStringLiteral("#\uFF12\uFF15\uFF10"), 250},
      {QLocale(QLocale::German), QStringLiteral("\uFF11\uFF10.\uFF10\uFF10\uFF10"), 10000},
      {QLocale(QLocale::English), QStringLiteral("\u0662\u0665\u0660"), 250},
      {QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral("\u0664\u066C\u0662\u0660\u0660"),
       4200},
      {QLocale(QLocale::Persian), QStringLiteral("\u06F2\u06F5\u06F0"), 250},
      {QLocale::c(), QString::fromUcs4(U"\U0001D7D0\U0001D7D3\U0001D7CE"), 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const GoToRequest request = parseGoToText(c.text, c.locale);
    ASSERT_TRUE(std::holds_alternative<GoToNumber>(request));
    EXPECT_EQ(std::get<GoToNumber>(request).beacon, c.number);
  }
}

}  // namespace
}  // namespace kwel::test
