// SPDX-License-Identifier: GPL-3.0-or-later
// The beacon parameter table and decodeBeacon, checked row by row against
// the beacon layout written out here on its own, in its documented terms.
#include "decode/decode_beacon.h"

#include <gtest/gtest.h>

#include <string_view>

#include "frame_fixtures.h"

namespace kwel {
namespace {

using test::Bytes;

struct ExpectedRow {
  int index;
  std::string_view name;
  const char* unit;  // nullptr: the row has no unit field at all
  int first;         // frame positions first..last; 0 for the station rows
  int last;
  std::string_view reader;
  std::string_view stored;
  std::string_view display;
};

// clang-format off
const ExpectedRow kLayout[] = {
    {0, "daughter_aTmp", "C", 47, 47, "readU8", "raw/2-75", "twoDecimals"},
    {1, "daughter_bTmp", "C", 48, 48, "readU8", "raw/2-75", "twoDecimals"},
    {2, "threeV_plTmp", "C", 49, 49, "readU8", "raw/2-75", "twoDecimals"},
    {3, "rf_ampTmp", "C", 50, 50, "readU8", "raw/2-75", "twoDecimals"},
    {4, "atmelPwrCurr", "A", 51, 51, "readS8", "raw/128", "twoDecimals"},
    {5, "atmelPwrBusV", "V", 52, 52, "readU8", "raw/32", "twoDecimals"},
    {6, "threeV_PwrCurr", "A", 53, 53, "readU8", "raw/128", "twoDecimals"},
    {7, "threeV_PwrBusV", "V", 54, 54, "readU8", "raw/32", "twoDecimals"},
    {8, "threeV_plPwrCurr", "A", 55, 55, "readU8", "raw/128", "twoDecimals"},
    {9, "threeV_plPwrBusV", "V", 56, 56, "readU8", "raw/32", "twoDecimals"},
    {10, "fiveV_plPwrCurr", "A", 57, 57, "readU8", "raw/128", "twoDecimals"},
    {11, "fiveV_plPwrBusV", "V", 58, 58, "readU8", "raw/32", "twoDecimals"},
    {12, "daughter_aPwrCurr", "A", 59, 59, "readU8", "raw/128", "twoDecimals"},
    {13, "daughter_aPwrBusV", "V", 60, 60, "readU8", "raw/32", "twoDecimals"},
    {14, "daughter_bPwrCurr", "A", 61, 61, "readU8", "raw/128", "twoDecimals"},
    {15, "daughter_bPwrBusV", "V", 62, 62, "readU8", "raw/32", "twoDecimals"},
    {16, "fuelGauge1Volt", "V", 63, 63, "readU8", "raw/32", "twoDecimals"},
    {17, "fuelGauge1Curr", "A", 64, 64, "readS8", "raw/32", "twoDecimals"},
    {18, "fuelGauge1Accum", "mAh", 65, 66, "readU16", "raw/1024", "twoDecimals"},
    {19, "-Z SolarVolt", "V", 67, 67, "readU8", "raw/32", "twoDecimals"},
    {20, "-Z SolarCurr", "A", 68, 68, "readS8", "raw/128", "twoDecimals"},
    {21, "-Z Temp", "C", 69, 69, "readU8", "raw/2-75", "twoDecimals"},
    {22, "-X SolarVolt", "V", 70, 70, "readU8", "raw/32", "twoDecimals"},
    {23, "-X SolarCurr", "A", 71, 71, "readS8", "raw/128", "twoDecimals"},
    {24, "-X Temp", "C", 72, 72, "readU8", "raw/2-75", "twoDecimals"},
    {25, "+X SolarVolt", "V", 73, 73, "readU8", "raw/32", "twoDecimals"},
    {26, "+X SolarCurr", "A", 74, 74, "readS8", "raw/128", "twoDecimals"},
    {27, "+X Temp", "C", 75, 75, "readU8", "raw/2-75", "twoDecimals"},
    {28, "-Y SolarVolt", "V", 76, 76, "readU8", "raw/32", "twoDecimals"},
    {29, "-Y SolarCurr", "A", 77, 77, "readS8", "raw/128", "twoDecimals"},
    {30, "-Y Temp", "C", 78, 78, "readU8", "raw/2-75", "twoDecimals"},
    {31, "+Y SolarVolt", "V", 79, 79, "readU8", "raw/32", "twoDecimals"},
    {32, "+Y SolarCurr", "A", 80, 80, "readS8", "raw/128", "twoDecimals"},
    {33, "+Y Temp", "C", 81, 81, "readU8", "raw/2-75", "twoDecimals"},
    {34, "userCpuTime", "", 82, 85, "readU32", "raw", "wholeNumber"},
    {35, "niceCpuTime", "", 86, 89, "readU32", "raw", "wholeNumber"},
    {36, "sysCpuTime", "", 90, 93, "readU32", "raw", "wholeNumber"},
    {37, "idleCpuTime", "", 94, 97, "readU32", "raw", "wholeNumber"},
    {38, "processes", "", 98, 101, "readU32", "raw", "wholeNumber"},
    {39, "procs_running", "", 102, 103, "readU16", "raw", "wholeNumber"},
    {40, "procs_blocked", "", 104, 105, "readU16", "raw", "wholeNumber"},
    {41, "memFree", "kB", 106, 109, "readU32", "raw", "wholeNumber"},
    {42, "buffers", "kB", 110, 113, "readU32", "raw", "wholeNumber"},
    {43, "cached", "kB", 114, 117, "readU32", "raw", "wholeNumber"},
    {44, "vmallocTotal", "kB", 118, 121, "readU32", "raw", "wholeNumber"},
    {45, "vmallocUsed", "kB", 122, 125, "readU32", "raw", "wholeNumber"},
    {46, "dataFree", "kB", 126, 129, "readU32", "raw/2", "wholeNumber"},
    {47, "sdcardFree", "kB", 130, 133, "readU32", "raw/2", "wholeNumber"},
    {48, "lobytes", "", 134, 137, "readU32", "raw", "wholeNumber"},
    {49, "loPkts", "", 138, 139, "readU16", "raw", "wholeNumber"},
    {50, "nandErasures", "", 142, 143, "readU16", "raw", "wholeNumber"},
    {51, "beaconCnt", "", 144, 145, "readU16", "raw", "wholeNumber"},
    {52, "time", "", 146, 149, "readU32", "raw", "wholeNumber"},
    {53, "boottime", "", 150, 153, "readU32", "raw", "wholeNumber"},
    {54, "long_dur_counter", "", 154, 155, "readU16", "raw", "wholeNumber"},
    {55, "rxCount", "", 156, 157, "readU16", "raw", "wholeNumber"},
    {56, "txCount", "", 158, 159, "readU16", "raw", "wholeNumber"},
    {57, "rxBytes", "", 160, 163, "readU32", "raw", "wholeNumber"},
    {58, "txBytes", "", 164, 167, "readU32", "raw", "wholeNumber"},
    {59, "digipeatsPerHour", "", 168, 169, "readU16", "raw", "wholeNumber"},
    {60, "digipeatsRemaining", "", 170, 171, "readU16", "raw", "wholeNumber"},
    {61, "last RSSI", "", 208, 208, "readS8", "raw", "wholeNumber"},
    {62, "Call1", nullptr, 172, 178, "readText", "text", "wholeNumber"},
    {63, "Call1_lastRSSI", nullptr, 179, 179, "readS8", "raw", "wholeNumber"},
    {64, "Call1_lastRx", nullptr, 180, 183, "readU32", "raw", "minuteDate"},
    {65, "Call2", nullptr, 184, 190, "readText", "text", "wholeNumber"},
    {66, "Call2_lastRSSI", nullptr, 191, 191, "readS8", "raw", "wholeNumber"},
    {67, "Call2_lastRx", nullptr, 192, 195, "readU32", "raw", "minuteDate"},
    {68, "Call3", nullptr, 196, 202, "readText", "text", "wholeNumber"},
    {69, "Call3_lastRSSI", nullptr, 203, 203, "readS8", "raw", "wholeNumber"},
    {70, "Call3_lastRx", nullptr, 204, 207, "readU32", "raw", "minuteDate"},
    {71, "heartbeat", "", 209, 210, "readU16", "raw+720896", "wholeNumber"},
    {72, "errors", "", 211, 212, "readU16", "raw", "wholeNumber"},
    {73, "warnings", "", 213, 214, "readU16", "raw", "wholeNumber"},
    {74, "satGoals", "", 215, 216, "readU16", "raw", "wholeNumber"},
    {75, "unsatGoals", "", 217, 218, "readU16", "raw", "wholeNumber"},
    {76, "heapUsageCurr", "K", 219, 220, "readU16", "raw*10", "wholeNumber"},
    {77, "udpCmdRxCnt", "", 221, 222, "readU16", "raw", "wholeNumber"},
    {78, "dsqeeCommitted", "", 223, 224, "readU16", "raw", "wholeNumber"},
    {79, "dsqeeFailed", "", 225, 226, "readU16", "raw", "wholeNumber"},
    {80, "iniCount", "", 227, 228, "readU16", "raw", "wholeNumber"},
    {81, "actCount", "", 229, 230, "readU16", "raw", "wholeNumber"},
    {82, "conflicts", "", 231, 232, "readU16", "raw", "wholeNumber"},
    {83, "instance", "", 233, 234, "readU16", "raw", "wholeNumber"},
    {84, "comparedOk", "", 235, 236, "readU16", "raw", "wholeNumber"},
    {85, "successfulGoals", "", 237, 238, "readU16", "raw", "wholeNumber"},
    {86, "heartRing", "", 239, 240, "readU16", "raw", "wholeNumber"},
    {87, "timeToNextGoal", "", 241, 242, "readU16", "raw", "wholeNumber"},
    {88, "timeToNextContactBoundary", "", 243, 244, "readU16", "raw", "wholeNumber"},
    {89, "gstxRebootCnt", "", 245, 246, "readU16", "raw", "wholeNumber"},
    {90, "socLwnCnt", "", 247, 248, "readU16", "raw", "twoDecimals"},
    {91, "gstxPwrSensorCurr", "A", 249, 249, "readS8", "raw/128", "twoDecimals"},
    {92, "gstxPwrSensorVolt", "V", 250, 250, "readU8", "raw/32", "wholeNumber"},
    {93, "pibTemp", "C", 265, 265, "readU8", "raw/2-75", "twoDecimals"},
    {94, "pppRxErrs8", "", 251, 251, "readU8", "raw", "wholeNumber"},
    {95, "pppTxErrs8", "", 252, 252, "readU8", "raw", "wholeNumber"},
    {96, "pppTxPkts", "", 253, 254, "readU16", "raw", "wholeNumber"},
    {97, "pppRxPkts", "", 255, 256, "readU16", "raw", "wholeNumber"},
    {98, "pppTxBytes", "", 257, 260, "readU32", "raw", "wholeNumber"},
    {99, "pppRxBytes", "", 261, 264, "readU32", "raw", "wholeNumber"},
    {100, "Az", "deg", 0, 0, "station", "station", "plainNumber"},
    {101, "El", "deg", 0, 0, "station", "station", "plainNumber"},
    {102, "Illum", "%", 0, 0, "station", "station", "plainNumber"},
};
// clang-format on

double rawOf(std::string_view reader, const Bytes& bytes) {
  if (reader == "readS8") return bytes[0] > 127 ? bytes[0] - 256 : bytes[0];
  double raw = 0;
  for (const std::uint8_t byte : bytes) raw = raw * 256 + byte;  // big-endian
  return raw;
}

double storedOf(std::string_view formula, double raw) {
  if (formula == "raw/2-75") return raw / 2 - 75;
  if (formula == "raw/128") return raw / 128;
  if (formula == "raw/32") return raw / 32;
  if (formula == "raw/1024") return raw / 1024;
  if (formula == "raw/2") return raw / 2;
  if (formula == "raw+720896") return raw + 720896;
  if (formula == "raw*10") return raw * 10;
  return raw;
}

std::string_view displayName(DisplayClass display) {
  switch (display) {
    case DisplayClass::TwoDecimals: return "twoDecimals";
    case DisplayClass::WholeNumber: return "wholeNumber";
    case DisplayClass::MinuteDate: return "minuteDate";
    case DisplayClass::PlainNumber: return "plainNumber";
  }
  return "";
}

const std::string* callOf(const TelemetryRecord& record, int row) {
  switch (row) {
    case 62: return &record.call1;
    case 65: return &record.call2;
    case 68: return &record.call3;
    default: return nullptr;
  }
}

TelemetryRecord decoded(const Bytes& beacon) {
  TelemetryRecord record;
  decodeBeacon(test::frameOf(beacon), StationValues{"", 123.4, -2.25, 87}, record);
  return record;
}

// Each row's own bytes, and only those, change its value, by its reader and
// conversion; every other row keeps the value it has for a zero beacon.
TEST(ParameterTable, EveryRowMatchesTheBeaconLayout) {
  ASSERT_EQ(std::size(kLayout), kParameterTable.size());
  const TelemetryRecord zero = decoded(test::beaconContent());
  const Bytes patterns[] = {
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
      {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE},
      {'A', 'B', 0x00, '~', ' ', 0x7F, 0xC0},
  };

  for (const ExpectedRow& row : kLayout) {
    SCOPED_TRACE(row.name);
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row.index)];
    EXPECT_EQ(def.index, row.index);
    EXPECT_EQ(def.name, row.name);
    EXPECT_EQ(def.hasUnit, row.unit != nullptr);
    EXPECT_EQ(def.unit, row.unit == nullptr ? "" : row.unit);
    EXPECT_EQ(displayName(def.display), row.display);
    if (row.reader == "station") continue;

    for (const Bytes& pattern : patterns) {
      Bytes beacon = test::beaconContent();
      const Bytes field(pattern.begin(), pattern.begin() + (row.last - row.first + 1));
      for (std::size_t i = 0; i < field.size(); ++i)
        beacon[static_cast<std::size_t>(row.first - 1) + i] = field[i];
      const TelemetryRecord record = decoded(beacon);

      for (const ExpectedRow& other : kLayout) {
        const auto slot = static_cast<std::size_t>(other.index);
        if (other.index != row.index) {
          EXPECT_EQ(record.values[slot], zero.values[slot]) << "row " << other.index << " moved";
        }
        if (const std::string* call = callOf(record, other.index);
            call && other.index != row.index) {
          EXPECT_EQ(*call, *callOf(zero, other.index)) << "row " << other.index << " moved";
        }
      }
      const auto slot = static_cast<std::size_t>(row.index);
      if (row.reader == "readText") {
        std::string text;
        for (const std::uint8_t byte : field)
          text += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.';
        EXPECT_EQ(*callOf(record, row.index), text);
        EXPECT_EQ(record.values[slot], 0);
      } else {
        EXPECT_EQ(record.values[slot], storedOf(row.stored, rawOf(row.reader, field)))
            << ::testing::PrintToString(field);
      }
    }
  }
}

TEST(ParameterTable, DocumentedValues) {
  struct ValueCase {
    int row;
    Bytes bytes;  // at the row's first position
    double value;
  };
  const ValueCase cases[] = {
      {0, {0}, -75},
      {0, {150}, 0},
      {0, {255}, 52.5},
      {93, {255}, 52.5},
      {4, {0xFF}, -0.0078125},
      {6, {0xFF}, 1.9921875},
      {17, {0xFF}, -0.03125},
      {18, {0x04, 0x00}, 1},
      {71, {0, 0}, 720896},
      {71, {0xFF, 0xFF}, 720896 + 65535},
      {76, {0, 1}, 10},
      {46, {0, 0, 0x30, 0x39}, 6172.5},
      {34, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
      {61, {0xB5}, -75},
  };
  for (const ValueCase& c : cases) {
    Bytes beacon = test::beaconContent();
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      beacon[static_cast<std::size_t>(kLayout[c.row].first - 1) + i] = c.bytes[i];
    }
    EXPECT_EQ(decoded(beacon).values[static_cast<std::size_t>(c.row)], c.value) << "row " << c.row;
  }
}

TEST(ParameterTable, StationRowsRepeatTheRecordsValuesAndCallRowsStayZero) {
  Bytes beacon = test::beaconContent();
  test::setAt(beacon, 140, {0xFF, 0xFF});  // read by no row
  const TelemetryRecord record = decoded(beacon);
  EXPECT_EQ(record.values[100], 123.4);
  EXPECT_EQ(record.values[101], -2.25);
  EXPECT_EQ(record.values[102], 87);
  EXPECT_EQ(record.values, decoded(test::beaconContent()).values);
  EXPECT_EQ(record.values[62], 0);
  EXPECT_EQ(record.values[65], 0);
  EXPECT_EQ(record.values[68], 0);
  EXPECT_EQ(record.call1, ".......");
}

}  // namespace
}  // namespace kwel
