// SPDX-License-Identifier: GPL-3.0-or-later
// The beacon layout: one row per decoded parameter, the single source for the
// decoder, the panel, the CSV columns, the TLM table and the chart.
//
// Beacon frame, positions counted from 1 at the KISS command byte:
//
//    1        2..8   9..15   16 17   18..37        38..45   46   47 ........ 265
//   +-----+--------+-------+-----+-------------+---------+----+---------------+
//   | cmd | AX.25  | AX.25 | ctl | IPv4 header | UDP hdr | 01 | beacon fields |
//   |     | dest   | src   | pid | src 30..33  |         |    | big-endian    |
//   |     |        |       |     | dst 34..37  |         |    |               |
//   +-----+--------+-------+-----+-------------+---------+----+---------------+
//
//   47..81    temperatures, bus currents and voltages, solar panels (u8/s8)
//   82..171   CPU, memory and radio counters (u16/u32)
//   172..207  three last-heard stations: 7 callsign chars, s8 RSSI, u32 minutes
//   208       last RSSI (s8)           209..248  planner counters (u16)
//   249..264  payload power and PPP link counters     265  pibTemp (u8)
//   140, 141  unused
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kwel {

inline constexpr int kParameterCount = 103;

enum class FieldReader : std::uint8_t { U8, S8, U16, U32, Text, Station };

// raw -> stored value. All of them are exact in a double.
enum class Conversion : std::uint8_t {
  Raw,
  Half,         // raw / 2
  Div32,        // raw / 32
  Div128,       // raw / 128
  Div1024,      // raw / 1024
  Temperature,  // raw / 2 - 75
  Heartbeat,    // raw + 720896 (0x000B0000)
  Times10,      // raw * 10
  None,         // text rows: nothing is stored in values
};

enum class DisplayClass : std::uint8_t { TwoDecimals, WholeNumber, MinuteDate, PlainNumber };

// Where a text row's callsign goes in the record.
enum class TextField : std::uint8_t { None, Call1, Call2, Call3 };

// Which station value a station row repeats.
enum class StationField : std::uint8_t { None, Az, El, Illum };

struct ParameterDef {
  int index;
  std::string_view name;
  bool hasUnit;           // rows 62..70 have no unit field at all
  std::string_view unit;  // empty for most counters
  int position;           // first frame position; 0 for the station rows 100..102
  FieldReader reader;
  Conversion conversion;
  DisplayClass display;
  TextField textField = TextField::None;
  StationField stationField = StationField::None;
};

namespace table_detail {
using R = FieldReader;
using C = Conversion;
using D = DisplayClass;
constexpr ParameterDef row(int i, std::string_view name, std::string_view unit, int pos, R r, C c,
                           D d) {
  return {i, name, true, unit, pos, r, c, d, TextField::None, StationField::None};
}
constexpr ParameterDef noUnit(int i, std::string_view name, int pos, R r, C c, D d,
                              TextField t = TextField::None) {
  return {i, name, false, {}, pos, r, c, d, t, StationField::None};
}
constexpr ParameterDef station(int i, std::string_view name, std::string_view unit,
                               StationField s) {
  return {i, name, true, unit, 0, R::Station, C::Raw, D::PlainNumber, TextField::None, s};
}
}  // namespace table_detail

inline constexpr std::array<ParameterDef, kParameterCount> kParameterTable = [] {
  using namespace table_detail;
  constexpr D Two = D::TwoDecimals;
  constexpr D Whole = D::WholeNumber;
  return std::array<ParameterDef, kParameterCount>{{
      row(0, "daughter_aTmp", "C", 47, R::U8, C::Temperature, Two),
      row(1, "daughter_bTmp", "C", 48, R::U8, C::Temperature, Two),
      row(2, "threeV_plTmp", "C", 49, R::U8, C::Temperature, Two),
      row(3, "rf_ampTmp", "C", 50, R::U8, C::Temperature, Two),
      row(4, "atmelPwrCurr", "A", 51, R::S8, C::Div128, Two),
      row(5, "atmelPwrBusV", "V", 52, R::U8, C::Div32, Two),
      row(6, "threeV_PwrCurr", "A", 53, R::U8, C::Div128, Two),
      row(7, "threeV_PwrBusV", "V", 54, R::U8, C::Div32, Two),
      row(8, "threeV_plPwrCurr", "A", 55, R::U8, C::Div128, Two),
      row(9, "threeV_plPwrBusV", "V", 56, R::U8, C::Div32, Two),
      row(10, "fiveV_plPwrCurr", "A", 57, R::U8, C::Div128, Two),
      row(11, "fiveV_plPwrBusV", "V", 58, R::U8, C::Div32, Two),
      row(12, "daughter_aPwrCurr", "A", 59, R::U8, C::Div128, Two),
      row(13, "daughter_aPwrBusV", "V", 60, R::U8, C::Div32, Two),
      row(14, "daughter_bPwrCurr", "A", 61, R::U8, C::Div128, Two),
      row(15, "daughter_bPwrBusV", "V", 62, R::U8, C::Div32, Two),
      row(16, "fuelGauge1Volt", "V", 63, R::U8, C::Div32, Two),
      // The fuel gauge current is scaled by 32, unlike every other current.
      row(17, "fuelGauge1Curr", "A", 64, R::S8, C::Div32, Two),
      row(18, "fuelGauge1Accum", "mAh", 65, R::U16, C::Div1024, Two),
      row(19, "-Z SolarVolt", "V", 67, R::U8, C::Div32, Two),
      row(20, "-Z SolarCurr", "A", 68, R::S8, C::Div128, Two),
      row(21, "-Z Temp", "C", 69, R::U8, C::Temperature, Two),
      row(22, "-X SolarVolt", "V", 70, R::U8, C::Div32, Two),
      row(23, "-X SolarCurr", "A", 71, R::S8, C::Div128, Two),
      row(24, "-X Temp", "C", 72, R::U8, C::Temperature, Two),
      row(25, "+X SolarVolt", "V", 73, R::U8, C::Div32, Two),
      row(26, "+X SolarCurr", "A", 74, R::S8, C::Div128, Two),
      row(27, "+X Temp", "C", 75, R::U8, C::Temperature, Two),
      row(28, "-Y SolarVolt", "V", 76, R::U8, C::Div32, Two),
      row(29, "-Y SolarCurr", "A", 77, R::S8, C::Div128, Two),
      row(30, "-Y Temp", "C", 78, R::U8, C::Temperature, Two),
      row(31, "+Y SolarVolt", "V", 79, R::U8, C::Div32, Two),
      row(32, "+Y SolarCurr", "A", 80, R::S8, C::Div128, Two),
      row(33, "+Y Temp", "C", 81, R::U8, C::Temperature, Two),
      row(34, "userCpuTime", "", 82, R::U32, C::Raw, Whole),
      row(35, "niceCpuTime", "", 86, R::U32, C::Raw, Whole),
      row(36, "sysCpuTime", "", 90, R::U32, C::Raw, Whole),
      row(37, "idleCpuTime", "", 94, R::U32, C::Raw, Whole),
      row(38, "processes", "", 98, R::U32, C::Raw, Whole),
      row(39, "procs_running", "", 102, R::U16, C::Raw, Whole),
      row(40, "procs_blocked", "", 104, R::U16, C::Raw, Whole),
      row(41, "memFree", "kB", 106, R::U32, C::Raw, Whole),
      row(42, "buffers", "kB", 110, R::U32, C::Raw, Whole),
      row(43, "cached", "kB", 114, R::U32, C::Raw, Whole),
      row(44, "vmallocTotal", "kB", 118, R::U32, C::Raw, Whole),
      row(45, "vmallocUsed", "kB", 122, R::U32, C::Raw, Whole),
      row(46, "dataFree", "kB", 126, R::U32, C::Half, Whole),
      row(47, "sdcardFree", "kB", 130, R::U32, C::Half, Whole),
      row(48, "lobytes", "", 134, R::U32, C::Raw, Whole),
      row(49, "loPkts", "", 138, R::U16, C::Raw, Whole),
      row(50, "nandErasures", "", 142, R::U16, C::Raw, Whole),
      row(51, "beaconCnt", "", 144, R::U16, C::Raw, Whole),
      row(52, "time", "", 146, R::U32, C::Raw, Whole),
      row(53, "boottime", "", 150, R::U32, C::Raw, Whole),
      row(54, "long_dur_counter", "", 154, R::U16, C::Raw, Whole),
      row(55, "rxCount", "", 156, R::U16, C::Raw, Whole),
      row(56, "txCount", "", 158, R::U16, C::Raw, Whole),
      row(57, "rxBytes", "", 160, R::U32, C::Raw, Whole),
      row(58, "txBytes", "", 164, R::U32, C::Raw, Whole),
      row(59, "digipeatsPerHour", "", 168, R::U16, C::Raw, Whole),
      row(60, "digipeatsRemaining", "", 170, R::U16, C::Raw, Whole),
      // Read after the three station blocks, out of position order.
      row(61, "last RSSI", "", 208, R::S8, C::Raw, Whole),
      noUnit(62, "Call1", 172, R::Text, C::None, Whole, TextField::Call1),
      noUnit(63, "Call1_lastRSSI", 179, R::S8, C::Raw, Whole),
      noUnit(64, "Call1_lastRx", 180, R::U32, C::Raw, D::MinuteDate),
      noUnit(65, "Call2", 184, R::Text, C::None, Whole, TextField::Call2),
      noUnit(66, "Call2_lastRSSI", 191, R::S8, C::Raw, Whole),
      noUnit(67, "Call2_lastRx", 192, R::U32, C::Raw, D::MinuteDate),
      noUnit(68, "Call3", 196, R::Text, C::None, Whole, TextField::Call3),
      noUnit(69, "Call3_lastRSSI", 203, R::S8, C::Raw, Whole),
      noUnit(70, "Call3_lastRx", 204, R::U32, C::Raw, D::MinuteDate),
      row(71, "heartbeat", "", 209, R::U16, C::Heartbeat, Whole),
      row(72, "errors", "", 211, R::U16, C::Raw, Whole),
      row(73, "warnings", "", 213, R::U16, C::Raw, Whole),
      row(74, "satGoals", "", 215, R::U16, C::Raw, Whole),
      row(75, "unsatGoals", "", 217, R::U16, C::Raw, Whole),
      row(76, "heapUsageCurr", "K", 219, R::U16, C::Times10, Whole),
      row(77, "udpCmdRxCnt", "", 221, R::U16, C::Raw, Whole),
      row(78, "dsqeeCommitted", "", 223, R::U16, C::Raw, Whole),
      row(79, "dsqeeFailed", "", 225, R::U16, C::Raw, Whole),
      row(80, "iniCount", "", 227, R::U16, C::Raw, Whole),
      row(81, "actCount", "", 229, R::U16, C::Raw, Whole),
      row(82, "conflicts", "", 231, R::U16, C::Raw, Whole),
      row(83, "instance", "", 233, R::U16, C::Raw, Whole),
      row(84, "comparedOk", "", 235, R::U16, C::Raw, Whole),
      row(85, "successfulGoals", "", 237, R::U16, C::Raw, Whole),
      row(86, "heartRing", "", 239, R::U16, C::Raw, Whole),
      row(87, "timeToNextGoal", "", 241, R::U16, C::Raw, Whole),
      row(88, "timeToNextContactBoundary", "", 243, R::U16, C::Raw, Whole),
      row(89, "gstxRebootCnt", "", 245, R::U16, C::Raw, Whole),
      // A counter shown with two decimals, and a voltage shown whole: as the
      // ground segment has always displayed them.
      row(90, "socLwnCnt", "", 247, R::U16, C::Raw, Two),
      row(91, "gstxPwrSensorCurr", "A", 249, R::S8, C::Div128, Two),
      row(92, "gstxPwrSensorVolt", "V", 250, R::U8, C::Div32, Whole),
      // Read last, after the PPP counters, out of position order.
      row(93, "pibTemp", "C", 265, R::U8, C::Temperature, Two),
      row(94, "pppRxErrs8", "", 251, R::U8, C::Raw, Whole),
      row(95, "pppTxErrs8", "", 252, R::U8, C::Raw, Whole),
      row(96, "pppTxPkts", "", 253, R::U16, C::Raw, Whole),
      row(97, "pppRxPkts", "", 255, R::U16, C::Raw, Whole),
      row(98, "pppTxBytes", "", 257, R::U32, C::Raw, Whole),
      row(99, "pppRxBytes", "", 261, R::U32, C::Raw, Whole),
      station(100, "Az", "deg", StationField::Az),
      station(101, "El", "deg", StationField::El),
      station(102, "Illum", "%", StationField::Illum),
  }};
}();

// Frame positions the beacon test and the table rely on.
inline constexpr int kBeaconMarkerPosition = 46;
inline constexpr int kFirstBeaconFieldPosition = 47;
inline constexpr int kLastBeaconFieldPosition = 265;
inline constexpr int kTextMarkerPosition = 39;
inline constexpr int kTextCallLength = 7;

constexpr int fieldWidth(FieldReader reader) {
  switch (reader) {
    case FieldReader::U8:
    case FieldReader::S8: return 1;
    case FieldReader::U16: return 2;
    case FieldReader::U32: return 4;
    case FieldReader::Text: return kTextCallLength;
    case FieldReader::Station: return 0;
  }
  return 0;
}

constexpr double convert(Conversion conversion, double raw) {
  switch (conversion) {
    case Conversion::Raw: return raw;
    case Conversion::Half: return raw / 2;
    case Conversion::Div32: return raw / 32;
    case Conversion::Div128: return raw / 128;
    case Conversion::Div1024: return raw / 1024;
    case Conversion::Temperature: return raw / 2 + -75;
    case Conversion::Heartbeat: return raw + 720896;
    case Conversion::Times10: return raw * 10;
    case Conversion::None: return 0;
  }
  return 0;
}

namespace table_detail {
constexpr bool tableIsConsistent() {
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(i)];
    if (def.index != i || def.name.empty()) return false;
    if (def.hasUnit != !(i >= 62 && i <= 70)) return false;
    if (i >= 100) {
      if (def.reader != FieldReader::Station || def.position != 0 ||
          def.stationField == StationField::None)
        return false;
      continue;
    }
    if (def.reader == FieldReader::Station || def.stationField != StationField::None) return false;
    if (def.position < kFirstBeaconFieldPosition ||
        def.position + fieldWidth(def.reader) - 1 > kLastBeaconFieldPosition)
      return false;
    if ((def.reader == FieldReader::Text) != (def.textField != TextField::None)) return false;
  }
  return true;
}
}  // namespace table_detail

static_assert(kParameterTable.size() == 103);

// The row charted when a load ends, until the user picks another.
inline constexpr int kDefaultChartedRow = 19;
static_assert(kParameterTable[kDefaultChartedRow].name == "-Z SolarVolt");
static_assert(table_detail::tableIsConsistent(),
              "parameter rows out of order, or a field outside the beacon");

}  // namespace kwel
