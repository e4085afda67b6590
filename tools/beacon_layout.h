// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's own description of the telemetry beacon, kept apart from the
// decoder's table on purpose: fields are listed in the order they are sent,
// their positions follow from the widths, and each says how a physical value
// becomes its raw number (physical = raw * scale + offset).
//
//   position 46: payload type 1 (beacon), then from 47 on, big-endian:
//
//   47 ...... 66  board temperatures, bus currents and voltages, battery gauge
//   67 ...... 81  five solar panels: voltage, current (signed), temperature
//   82 ..... 139  CPU times, processes, memory, storage, loopback traffic
//   140 ... 141   spare, sent as zero
//   142 ... 171   NAND, beacon count, clock, uptime, radio counters, digipeats
//   172 ... 207   three last-heard stations: 7 callsign chars, RSSI, minute
//   208 ... 248   last RSSI, heartbeat and planner counters
//   249 ... 264   transmitter power sensor, PPP link counters
//   265           PIB temperature
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kwel::generator {

enum class FieldEncoding : std::uint8_t {
  Unsigned8,
  Signed8,
  Unsigned16,
  Unsigned32,
  Callsign7,  // seven characters, blank padded
  Spare16,    // two bytes nobody reads, sent as zero
};

constexpr int encodedWidth(FieldEncoding encoding) {
  switch (encoding) {
    case FieldEncoding::Unsigned8:
    case FieldEncoding::Signed8: return 1;
    case FieldEncoding::Unsigned16:
    case FieldEncoding::Spare16: return 2;
    case FieldEncoding::Unsigned32: return 4;
    case FieldEncoding::Callsign7: return 7;
  }
  return 0;
}

// In the order of the beacon.
enum class BeaconField : std::uint8_t {
  DaughterATemp,
  DaughterBTemp,
  ThreeVPayloadTemp,
  RfAmpTemp,
  AtmelCurrent,
  AtmelBusVoltage,
  ThreeVCurrent,
  ThreeVBusVoltage,
  ThreeVPayloadCurrent,
  ThreeVPayloadBusVoltage,
  FiveVPayloadCurrent,
  FiveVPayloadBusVoltage,
  DaughterACurrent,
  DaughterABusVoltage,
  DaughterBCurrent,
  DaughterBBusVoltage,
  BatteryVoltage,
  BatteryCurrent,
  BatteryCharge,
  MinusZPanelVoltage,
  MinusZPanelCurrent,
  MinusZPanelTemp,
  MinusXPanelVoltage,
  MinusXPanelCurrent,
  MinusXPanelTemp,
  PlusXPanelVoltage,
  PlusXPanelCurrent,
  PlusXPanelTemp,
  MinusYPanelVoltage,
  MinusYPanelCurrent,
  MinusYPanelTemp,
  PlusYPanelVoltage,
  PlusYPanelCurrent,
  PlusYPanelTemp,
  UserCpuTime,
  NiceCpuTime,
  SysCpuTime,
  IdleCpuTime,
  Processes,
  ProcsRunning,
  ProcsBlocked,
  MemFree,
  Buffers,
  Cached,
  VmallocTotal,
  VmallocUsed,
  DataFree,
  SdcardFree,
  LoopbackBytes,
  LoopbackPackets,
  Spare,
  NandErasures,
  BeaconCount,
  Time,
  BootTime,
  LongDurationCounter,
  RxCount,
  TxCount,
  RxBytes,
  TxBytes,
  DigipeatsPerHour,
  DigipeatsRemaining,
  Call1,
  Call1Rssi,
  Call1LastRx,
  Call2,
  Call2Rssi,
  Call2LastRx,
  Call3,
  Call3Rssi,
  Call3LastRx,
  LastRssi,
  Heartbeat,
  Errors,
  Warnings,
  SatGoals,
  UnsatGoals,
  HeapUsage,
  UdpCommandCount,
  DsqeeCommitted,
  DsqeeFailed,
  IniCount,
  ActCount,
  Conflicts,
  Instance,
  ComparedOk,
  SuccessfulGoals,
  HeartRing,
  TimeToNextGoal,
  TimeToNextContactBoundary,
  TransmitterRebootCount,
  SocLwnCount,
  TransmitterCurrent,
  TransmitterVoltage,
  PppRxErrors,
  PppTxErrors,
  PppTxPackets,
  PppRxPackets,
  PppTxBytes,
  PppRxBytes,
  PibTemp,
  Count
};

inline constexpr std::size_t kBeaconFieldCount = static_cast<std::size_t>(BeaconField::Count);

struct BeaconFieldSpec {
  BeaconField field;
  std::string_view name;  // as the ground segment names the parameter
  FieldEncoding encoding;
  double scale = 1;
  double offset = 0;
};

// Frame positions count from 1 at the KISS command byte.
inline constexpr int kBeaconTypePosition = 46;
inline constexpr int kFirstFieldPosition = 47;
inline constexpr std::uint8_t kBeaconPayloadType = 1;

namespace beacon_layout_detail {
using E = FieldEncoding;
using F = BeaconField;
// Temperatures go in half degrees from -75 degrees C.
constexpr BeaconFieldSpec temp(F f, std::string_view n) {
  return {f, n, E::Unsigned8, 0.5, -75};
}
constexpr BeaconFieldSpec volts(F f, std::string_view n) {
  return {f, n, E::Unsigned8, 1.0 / 32};
}
constexpr BeaconFieldSpec amps(F f, std::string_view n, E e) {
  return {f, n, e, 1.0 / 128};
}
constexpr BeaconFieldSpec count(F f, std::string_view n, E e) {
  return {f, n, e};
}
}  // namespace beacon_layout_detail

inline constexpr std::array<BeaconFieldSpec, kBeaconFieldCount> kBeaconFields = [] {
  using namespace beacon_layout_detail;
  constexpr E S8 = E::Signed8;
  constexpr E U8 = E::Unsigned8;
  constexpr E U16 = E::Unsigned16;
  constexpr E U32 = E::Unsigned32;
  return std::array<BeaconFieldSpec, kBeaconFieldCount>{{
      temp(F::DaughterATemp, "daughter_aTmp"),
      temp(F::DaughterBTemp, "daughter_bTmp"),
      temp(F::ThreeVPayloadTemp, "threeV_plTmp"),
      temp(F::RfAmpTemp, "rf_ampTmp"),
      amps(F::AtmelCurrent, "atmelPwrCurr", S8),
      volts(F::AtmelBusVoltage, "atmelPwrBusV"),
      amps(F::ThreeVCurrent, "threeV_PwrCurr", U8),
      volts(F::ThreeVBusVoltage, "threeV_PwrBusV"),
      amps(F::ThreeVPayloadCurrent, "threeV_plPwrCurr", U8),
      volts(F::ThreeVPayloadBusVoltage, "threeV_plPwrBusV"),
      amps(F::FiveVPayloadCurrent, "fiveV_plPwrCurr", U8),
      volts(F::FiveVPayloadBusVoltage, "fiveV_plPwrBusV"),
      amps(F::DaughterACurrent, "daughter_aPwrCurr", U8),
      volts(F::DaughterABusVoltage, "daughter_aPwrBusV"),
      amps(F::DaughterBCurrent, "daughter_bPwrCurr", U8),
      volts(F::DaughterBBusVoltage, "daughter_bPwrBusV"),
      volts(F::BatteryVoltage, "fuelGauge1Volt"),
      // The gauge counts its current in 1/32 A and its charge in 1/1024 mAh.
      {F::BatteryCurrent, "fuelGauge1Curr", S8, 1.0 / 32},
      {F::BatteryCharge, "fuelGauge1Accum", U16, 1.0 / 1024},
      volts(F::MinusZPanelVoltage, "-Z SolarVolt"),
      amps(F::MinusZPanelCurrent, "-Z SolarCurr", S8),
      temp(F::MinusZPanelTemp, "-Z Temp"),
      volts(F::MinusXPanelVoltage, "-X SolarVolt"),
      amps(F::MinusXPanelCurrent, "-X SolarCurr", S8),
      temp(F::MinusXPanelTemp, "-X Temp"),
      volts(F::PlusXPanelVoltage, "+X SolarVolt"),
      amps(F::PlusXPanelCurrent, "+X SolarCurr", S8),
      temp(F::PlusXPanelTemp, "+X Temp"),
      volts(F::MinusYPanelVoltage, "-Y SolarVolt"),
      amps(F::MinusYPanelCurrent, "-Y SolarCurr", S8),
      temp(F::MinusYPanelTemp, "-Y Temp"),
      volts(F::PlusYPanelVoltage, "+Y SolarVolt"),
      amps(F::PlusYPanelCurrent, "+Y SolarCurr", S8),
      temp(F::PlusYPanelTemp, "+Y Temp"),
      count(F::UserCpuTime, "userCpuTime", U32),
      count(F::NiceCpuTime, "niceCpuTime", U32),
      count(F::SysCpuTime, "sysCpuTime", U32),
      count(F::IdleCpuTime, "idleCpuTime", U32),
      count(F::Processes, "processes", U32),
      count(F::ProcsRunning, "procs_running", U16),
      count(F::ProcsBlocked, "procs_blocked", U16),
      count(F::MemFree, "memFree", U32),
      count(F::Buffers, "buffers", U32),
      count(F::Cached, "cached", U32),
      count(F::VmallocTotal, "vmallocTotal", U32),
      count(F::VmallocUsed, "vmallocUsed", U32),
      // Free space goes in half kilobytes.
      {F::DataFree, "dataFree", U32, 0.5},
      {F::SdcardFree, "sdcardFree", U32, 0.5},
      count(F::LoopbackBytes, "lobytes", U32),
      count(F::LoopbackPackets, "loPkts", U16),
      {F::Spare, "", E::Spare16},
      count(F::NandErasures, "nandErasures", U16),
      count(F::BeaconCount, "beaconCnt", U16),
      count(F::Time, "time", U32),
      count(F::BootTime, "boottime", U32),
      count(F::LongDurationCounter, "long_dur_counter", U16),
      count(F::RxCount, "rxCount", U16),
      count(F::TxCount, "txCount", U16),
      count(F::RxBytes, "rxBytes", U32),
      count(F::TxBytes, "txBytes", U32),
      count(F::DigipeatsPerHour, "digipeatsPerHour", U16),
      count(F::DigipeatsRemaining, "digipeatsRemaining", U16),
      {F::Call1, "Call1", E::Callsign7},
      count(F::Call1Rssi, "Call1_lastRSSI", S8),
      count(F::Call1LastRx, "Call1_lastRx", U32),
      {F::Call2, "Call2", E::Callsign7},
      count(F::Call2Rssi, "Call2_lastRSSI", S8),
      count(F::Call2LastRx, "Call2_lastRx", U32),
      {F::Call3, "Call3", E::Callsign7},
      count(F::Call3Rssi, "Call3_lastRSSI", S8),
      count(F::Call3LastRx, "Call3_lastRx", U32),
      count(F::LastRssi, "last RSSI", S8),
      // The heartbeat is sent without its constant upper half 0x000B0000.
      {F::Heartbeat, "heartbeat", U16, 1, 720896},
      count(F::Errors, "errors", U16),
      count(F::Warnings, "warnings", U16),
      count(F::SatGoals, "satGoals", U16),
      count(F::UnsatGoals, "unsatGoals", U16),
      // Heap usage goes in units of 10 K.
      {F::HeapUsage, "heapUsageCurr", U16, 10},
      count(F::UdpCommandCount, "udpCmdRxCnt", U16),
      count(F::DsqeeCommitted, "dsqeeCommitted", U16),
      count(F::DsqeeFailed, "dsqeeFailed", U16),
      count(F::IniCount, "iniCount", U16),
      count(F::ActCount, "actCount", U16),
      count(F::Conflicts, "conflicts", U16),
      count(F::Instance, "instance", U16),
      count(F::ComparedOk, "comparedOk", U16),
      count(F::SuccessfulGoals, "successfulGoals", U16),
      count(F::HeartRing, "heartRing", U16),
      count(F::TimeToNextGoal, "timeToNextGoal", U16),
      count(F::TimeToNextContactBoundary, "timeToNextContactBoundary", U16),
      count(F::TransmitterRebootCount, "gstxRebootCnt", U16),
      count(F::SocLwnCount, "socLwnCnt", U16),
      amps(F::TransmitterCurrent, "gstxPwrSensorCurr", S8),
      volts(F::TransmitterVoltage, "gstxPwrSensorVolt"),
      count(F::PppRxErrors, "pppRxErrs8", U8),
      count(F::PppTxErrors, "pppTxErrs8", U8),
      count(F::PppTxPackets, "pppTxPkts", U16),
      count(F::PppRxPackets, "pppRxPkts", U16),
      count(F::PppTxBytes, "pppTxBytes", U32),
      count(F::PppRxBytes, "pppRxBytes", U32),
      temp(F::PibTemp, "pibTemp"),
  }};
}();

// Positions follow from the widths: each field starts where the one before ends.
inline constexpr std::array<int, kBeaconFieldCount> kBeaconFieldPositions = [] {
  std::array<int, kBeaconFieldCount> positions{};
  int next = kFirstFieldPosition;
  for (std::size_t i = 0; i < kBeaconFieldCount; ++i) {
    positions[i] = next;
    next += encodedWidth(kBeaconFields[i].encoding);
  }
  return positions;
}();

// One past the last beacon byte: the frame holds positions 1 .. kBeaconEnd - 1.
inline constexpr int kBeaconEnd =
    kBeaconFieldPositions.back() + encodedWidth(kBeaconFields.back().encoding);

constexpr const BeaconFieldSpec& fieldSpec(BeaconField field) {
  return kBeaconFields[static_cast<std::size_t>(field)];
}
constexpr int fieldPosition(BeaconField field) {
  return kBeaconFieldPositions[static_cast<std::size_t>(field)];
}

namespace beacon_layout_detail {
constexpr bool fieldsInEnumOrder() {
  for (std::size_t i = 0; i < kBeaconFieldCount; ++i)
    if (static_cast<std::size_t>(kBeaconFields[i].field) != i) return false;
  return true;
}
}  // namespace beacon_layout_detail

static_assert(beacon_layout_detail::fieldsInEnumOrder(), "beacon fields out of enum order");
static_assert(kBeaconEnd == 266, "the beacon's last byte is position 265");
static_assert(fieldPosition(BeaconField::Spare) == 140 &&
                  fieldPosition(BeaconField::Call1) == 172 &&
                  fieldPosition(BeaconField::LastRssi) == 208,
              "landmarks of the beacon layout");

// The smallest and largest physical values a field can carry.
double lowestValue(BeaconField field);
double highestValue(BeaconField field);

}  // namespace kwel::generator
