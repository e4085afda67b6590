// SPDX-License-Identifier: GPL-3.0-or-later
// A plausible on-board state that drifts with time: temperatures that follow
// sunlight, a battery that charges and discharges, counters that only grow,
// and the list of the last stations the satellite heard.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "beacon_encoder.h"
#include "orbit_lighting.h"
#include "random_source.h"

namespace kwel::generator {

struct HeardStation {
  std::string call;
  int rssi = -110;          // dBm
  std::int64_t minute = 0;  // minutes since 1970-01-01
};

class SatelliteModel {
 public:
  // The beacon clock: beacon n since boot goes out at boot + n * kBeaconPeriodMs (plus jitter).
  static constexpr std::int64_t kBeaconPeriodMs = 10000;

  // knownCalls: the stations it may hear, at least three.
  SatelliteModel(RandomSource& random, const OrbitLighting& lighting, std::int64_t bootMs,
                 std::int64_t startMs, const std::vector<std::string>& knownCalls);

  // Moves the state on to timeMs, in steps of at most a minute; never back.
  void advanceTo(std::int64_t timeMs);

  // The satellite received a packet of this station; repeated when digipeated.
  void hear(const std::string& call, int rssi, std::int64_t timeMs, bool digipeated,
            std::size_t bytes);
  // A command from the control station.
  void commandReceived(std::size_t bytes);
  // A packet the satellite sent besides its beacons.
  void sent(std::size_t bytes);

  // The beacon sent now (after advanceTo(timeMs)): beaconNumber counts the
  // beacons since boot, contactEndMs is when the planner's contact ends.
  void fillBeacon(BeaconValues& beacon, std::int64_t timeMs, std::uint64_t beaconNumber,
                  std::int64_t contactEndMs);

  std::int64_t bootMs() const { return bootMs_; }
  const std::vector<HeardStation>& heardStations() const { return heard_; }

 private:
  struct Electrical {
    std::array<double, kPanelCount> panelCurrent{};
    std::array<double, kPanelCount> panelVoltage{};
    double batteryCurrent = 0;
    double batteryVoltage = 0;
  };

  void step(double seconds);
  Electrical electricalAt(std::int64_t timeMs, bool withNoise);
  void noteHeard(const std::string& call, int rssi, std::int64_t timeMs);

  RandomSource& random_;
  const OrbitLighting& lighting_;
  std::vector<std::string> knownCalls_;
  std::int64_t bootMs_;
  std::int64_t timeMs_;

  // Boards: daughter A, daughter B, 3 V payload, RF amplifier, PIB.
  std::array<double, 5> boardTemp_{};
  std::array<double, kPanelCount> panelTemp_{};
  double stateOfCharge_ = 0.9;
  double batteryCharge_ = 0;  // gauge accumulator, mAh

  double& counter(BeaconField field) { return counters_[static_cast<std::size_t>(field)]; }

  double userCpu_ = 0, niceCpu_ = 0, sysCpu_ = 0, idleCpu_ = 0;
  double memFree_ = 0, buffers_ = 0, cached_ = 0, vmallocUsed_ = 0, heapUsage_ = 0;
  double dataFree_ = 0, sdcardFree_ = 0;
  double rxCount_ = 0, txCount_ = 0, rxBytes_ = 0, txBytes_ = 0, udpCommands_ = 0;
  // The counters that grow by themselves, by beacon field.
  std::array<double, kBeaconFieldCount> counters_{};
  int instance_ = 3;
  int transmitterReboots_ = 7;
  int lastRssi_ = -105;
  std::vector<HeardStation> heard_;
  std::deque<std::int64_t> digipeatTimes_;
};

}  // namespace kwel::generator
