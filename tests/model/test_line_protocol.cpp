// SPDX-License-Identifier: GPL-3.0-or-later
// The line protocol of beacons: every parameter a field under its escaped
// name, floats and strings as the protocol spells them, and the timestamp
// from the reception stamp or else the beacon's own time.
#include "model/line_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kwel {
namespace {

// Splits a field set at the commas that are neither escaped nor quoted.
std::vector<std::string> fieldsOf(std::string_view set) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < set.size(); ++i) {
    const char c = set[i];
    if (c == '\\' && i + 1 < set.size()) {
      fields.back() += c;
      fields.back() += set[++i];
    } else if (c == '"') {
      quoted = !quoted;
      fields.back() += c;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The key of a field with its escapes undone.
std::string keyOf(const std::string& field) {
  std::string key;
  for (std::size_t i = 0; i < field.size() && field[i] != '='; ++i) {
    if (field[i] == '\\') ++i;
    key += field[i];
  }
  return key;
}

TelemetryRecord sampleRecord() {
  TelemetryRecord record;
  record.utcStamp = "2014-01-19 10:54:15.123 UTC";
  record.call1 = "QZ4M   ";
  record.call2 = "A\"B\\C, ";
  record.call3 = ".......";
  record.values[19] = 4.21875;
  record.values[34] = 4294967295.0;
  record.values[52] = 1390128850;
  record.values[61] = -90;
  record.values[100] = 123.4;
  return record;
}

TEST(LineProtocol, EveryParameterIsAFieldUnderItsName) {
  QByteArray text;
  appendInfluxPoint(text, sampleRecord());
  const std::string line = text.toStdString();
  ASSERT_TRUE(line.ends_with(" 1390128855123\n")) << line;
  const std::string head = "kwel,source=QB7TRW-1 ";
  ASSERT_TRUE(line.starts_with(head));
  const std::vector<std::string> fields =
      fieldsOf(std::string_view(line).substr(head.size(), line.size() - head.size() - 15));
  ASSERT_EQ(fields.size(), static_cast<std::size_t>(kParameterCount));
  for (const ParameterDef& def : kParameterTable) {
    const std::string expected = def.index == 52 ? "onboardTime" : std::string(def.name);
    EXPECT_EQ(keyOf(fields[static_cast<std::size_t>(def.index)]), expected);
  }
  for (const char* field : {"daughter_aTmp=0", R"(-Z\ SolarVolt=4.21875)", "userCpuTime=4294967295",
                            "onboardTime=1390128850", R"(last\ RSSI=-90)", R"(Call1="QZ4M")",
                            R"(Call2="A\"B\\C,")", R"(Call3=".......")", "Az=123.4"})
    EXPECT_NE(std::find(fields.begin(), fields.end(), field), fields.end()) << field;
}

TEST(LineProtocol, TimeFromTheStampOrTheBeacon) {
  TelemetryRecord record = sampleRecord();
  EXPECT_EQ(pointTimeMs(record), 1390128855123);
  for (const char* stamp : {"", "12:00 UTC", "2014-01-19 10:54:15.123"}) {
    record.utcStamp = stamp;
    EXPECT_EQ(pointTimeMs(record), 1390128850000) << stamp;
  }
}

TEST(LineProtocol, ValuesWithoutASpellingAreLeftOut) {
  TelemetryRecord record = sampleRecord();
  record.values[100] = std::numeric_limits<double>::infinity();
  record.values[101] = std::nan("");
  QByteArray text;
  appendInfluxPoint(text, record);
  EXPECT_FALSE(text.contains("Az=")) << text.toStdString();
  EXPECT_FALSE(text.contains("El="));
  EXPECT_TRUE(text.contains(",Illum=0 "));
}

TEST(LineProtocol, OneLinePerRecordOfTheRange) {
  RecordStore store;
  for (int i = 0; i < 5; ++i) *store.appendRecord() = sampleRecord();
  EXPECT_EQ(influxLines(store).count('\n'), 5);
  EXPECT_EQ(influxLines(store, 2, 3).count('\n'), 2);
  EXPECT_TRUE(influxLines(store, 4, 9).startsWith("kwel,"));
  EXPECT_TRUE(influxLines(store, 6, 9).isEmpty());
}

}  // namespace
}  // namespace kwel
