// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter panel: its first state, names and units, and how a record of
// the load (or a slot without one) is rendered.
#include "model/parameter_panel.h"

#include <gtest/gtest.h>

namespace kwel {
namespace {

const QLocale kUs(QStringLiteral("en_US"));
const QLocale kDe(QStringLiteral("de_DE"));

bool hasNoUnitField(int row) {
  return row >= 62 && row <= 70;
}

TEST(ParameterPanel, StartsWithOnlyTheStationRowsNamed) {
  const ParameterPanel panel(kUs);
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(i);
    const ParameterPanel::Row& row = panel.row(i);
    EXPECT_TRUE(row.valueText.isEmpty());
    EXPECT_EQ(row.unit.has_value(), !hasNoUnitField(i));
    if (i < 100) {
      EXPECT_TRUE(row.name.isEmpty());
      if (row.unit) {
        EXPECT_TRUE(row.unit->isEmpty());
      }
    }
  }
  EXPECT_EQ(panel.row(100).name, u"Az");
  EXPECT_EQ(panel.row(101).name, u"El");
  EXPECT_EQ(panel.row(102).name, u"Illum");
  EXPECT_EQ(panel.row(100).unit, u"deg");
  EXPECT_EQ(panel.row(101).unit, u"deg");
  EXPECT_EQ(panel.row(102).unit, u"%");
  EXPECT_TRUE(panel.callText1().isEmpty());
  EXPECT_TRUE(panel.hexDumpText().isEmpty());
  EXPECT_TRUE(panel.stampText().isEmpty());
}

TEST(ParameterPanel, ResetFillsNamesAndUnitsFromTheTableOnly) {
  RecordStore store;
  store.appendRecord()->values[0] = 10;
  ParameterPanel panel(kUs);
  panel.showRecord(store, 1);
  panel.resetParameterPanel();
  panel.resetParameterPanel();
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(i);
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(i)];
    EXPECT_EQ(panel.row(i).name, QLatin1StringView(def.name));
    ASSERT_EQ(panel.row(i).unit.has_value(), !hasNoUnitField(i));
    if (panel.row(i).unit) {
      EXPECT_EQ(*panel.row(i).unit, QLatin1StringView(def.unit));
    }
  }
  EXPECT_EQ(panel.row(18).unit, u"mAh");
  EXPECT_EQ(panel.row(0).valueText, u"10.00") << "value texts are left alone";
}

struct RowCase {
  int row;
  double value;
  const char* us;
  const char* de;
};

TEST(ParameterPanel, ShowsEachRowInItsDisplayClass) {
  const RowCase cases[] = {
      {90, 7, "7.00", "7,00"},
      {92, 3.84375, "4", "4"},
      {92, 2.5, "2", "2"},
      {4, -0.0078125, "-0.01", "-0,01"},
      {5, 0.125, "0.13", "0,13"},
      {46, 6172.5, "6172", "6172"},
      {47, 6173.5, "6174", "6174"},
      {64, 0, "1/1/1970", "01.01.1970"},
      {67, 1, "1/1/1970 12:01:00 AM", "01.01.1970 00:01:00"},
      {70, 1440, "1/2/1970", "02.01.1970"},
      {34, 4294967295.0, "4294967295", "4294967295"},
      {61, -97, "-97", "-97"},
      {93, 52.5, "52.50", "52,50"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " value " << c.value);
    RecordStore store;
    store.appendRecord()->values[static_cast<std::size_t>(c.row)] = c.value;
    ParameterPanel us(kUs);
    ParameterPanel de(kDe);
    us.showRecord(store, 1);
    de.showRecord(store, 1);
    EXPECT_EQ(us.row(c.row).valueText, QLatin1StringView(c.us));
    EXPECT_EQ(de.row(c.row).valueText, QLatin1StringView(c.de));
  }
}

TEST(ParameterPanel, ShowsAnAllZeroRecordByClass) {
  RecordStore store;
  store.appendRecord();
  ParameterPanel panel(kUs);
  panel.showRecord(store, 1);
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(i);
    const char* expected = "0";
    switch (kParameterTable[static_cast<std::size_t>(i)].display) {
      case DisplayClass::TwoDecimals: expected = "0.00"; break;
      case DisplayClass::MinuteDate: expected = "1/1/1970"; break;
      default: break;
    }
    EXPECT_EQ(panel.row(i).valueText, QLatin1StringView(expected));
  }
}

TEST(ParameterPanel, ShowsTheRecordsTextsAsLatin1) {
  RecordStore store;
  TelemetryRecord& record = *store.appendRecord();
  record.call1 = "DK0WCY ";
  record.call2 = "OE3\xE9XY";  // a byte above 127 is its Latin-1 character
  record.call3 = ".......";
  record.utcStamp = "2014-01-19 12:34:56.789 UTC";
  record.frame[0] = 0x00;
  record.frame[1] = 0xAB;
  record.frame[2] = 0xC0;
  record.frameSize = 3;
  record.values[100] = 123.445;
  record.values[101] = -0.5;
  record.values[102] = 87;

  ParameterPanel panel(kDe);
  panel.showRecord(store, 1);
  EXPECT_EQ(panel.callText1(), u"DK0WCY ");
  EXPECT_EQ(panel.callText2(), QStringView(u"OE3\u00E9XY"));
  EXPECT_EQ(panel.callText3(), u".......");
  EXPECT_EQ(panel.stampText(), u"2014-01-19 12:34:56.789 UTC");
  EXPECT_EQ(panel.hexDumpText(), u"C0 00 AB C0 ");
  EXPECT_EQ(panel.row(100).valueText, u"123,445");
  EXPECT_EQ(panel.row(101).valueText, u"-0,5");
  EXPECT_EQ(panel.row(102).valueText, u"87");
  // The call rows hold no number of their own.
  EXPECT_EQ(panel.row(62).valueText, u"0");
  EXPECT_EQ(panel.row(65).valueText, u"0");
  EXPECT_EQ(panel.row(68).valueText, u"0");
}

TEST(ParameterPanel, ASlotWithoutARecordOfThisLoadShowsNothing) {
  RecordStore store;
  TelemetryRecord& record = *store.appendRecord();
  record.call1 = "ABCDEFG";
  record.utcStamp = "stamp";
  record.frameSize = 1;
  record.values[0] = 5;

  for (int emptySlot : {2, 10000}) {
    SCOPED_TRACE(emptySlot);
    ParameterPanel panel(kUs);
    panel.resetParameterPanel();
    panel.showRecord(store, 1);
    panel.showRecord(store, emptySlot);
    for (int i = 0; i < kParameterCount; ++i) EXPECT_TRUE(panel.row(i).valueText.isEmpty()) << i;
    EXPECT_TRUE(panel.callText1().isEmpty());
    EXPECT_TRUE(panel.hexDumpText().isEmpty());
    EXPECT_TRUE(panel.stampText().isEmpty());
    EXPECT_EQ(panel.row(0).name, u"daughter_aTmp") << "names and units stay";
    EXPECT_EQ(panel.row(0).unit, u"C");
  }
}

TEST(ParameterPanel, ARecordNumberOutsideTheStoreChangesNothing) {
  RecordStore store;
  TelemetryRecord& record = *store.appendRecord();
  record.call1 = "ABCDEFG";
  record.values[0] = 5;
  for (int outside : {0, -1, 10001, 32767}) {
    SCOPED_TRACE(outside);
    ParameterPanel panel(kUs);
    panel.showRecord(store, 1);
    panel.showRecord(store, outside);
    EXPECT_EQ(panel.row(0).valueText, u"5.00");
    EXPECT_EQ(panel.callText1(), u"ABCDEFG");
  }
}

TEST(ParameterPanel, ClearingValuesKeepsEverythingElse) {
  RecordStore store;
  store.appendRecord()->call1 = "ABCDEFG";
  ParameterPanel panel(kUs);
  panel.resetParameterPanel();
  panel.showRecord(store, 1);
  panel.clearPanelValues();
  for (int i = 0; i < kParameterCount; ++i) EXPECT_TRUE(panel.row(i).valueText.isEmpty()) << i;
  EXPECT_EQ(panel.callText1(), u"ABCDEFG");
  EXPECT_EQ(panel.hexDumpText(), u"C0 ");
  EXPECT_EQ(panel.row(102).name, u"Illum");
}

}  // namespace
}  // namespace kwel
