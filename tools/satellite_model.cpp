// SPDX-License-Identifier: GPL-3.0-or-later
// The on-board model. Rates and levels are those of a small Linux-based
// satellite on a 1S lithium-ion battery; only plausibility matters here, and
// every counter is advanced by non-negative steps so that it only grows.
#include "satellite_model.h"

#include <algorithm>
#include <cmath>

namespace kwel::generator {

namespace {

using F = BeaconField;

// Battery capacity in ampere-seconds (9360). step divides charge by it, so a net 0.3 A for a 60 s
// step raises the state of charge by 18 / 9360, about 0.0019.
constexpr double kBatteryCapacityAs = 2.6 * 3600;  // 2.6 Ah
// Current of one panel facing the Sun in full light; electricalAt scales it linearly with
// exposure.
constexpr double kPanelShortCircuitA = 0.5;
constexpr std::int64_t kMsPerMinute = 60000;
// The remaining-digipeats field reports this limit minus the digipeats of the last hour, never
// below zero.
constexpr int kDigipeatLimitPerHour = 60;
// The state starts this long before startMs, so the first advanceTo runs about 180 one-minute
// steps.
constexpr std::int64_t kWarmUpMs = 3 * 3600 * 1000;

// Board temperature offsets over the common interior temperature.
constexpr std::array<double, 5> kBoardOffset{2.0, 0.0, 4.0, 9.0, 1.0};
// Index i here must match boardTemp_[i] and kBoardOffset[i]; fillBeacon writes board i's
// temperature to field i.
constexpr std::array<BeaconField, 5> kBoardFields{F::DaughterATemp, F::DaughterBTemp,
                                                  F::ThreeVPayloadTemp, F::RfAmpTemp, F::PibTemp};
// One panel's three beacon fields.
struct PanelFields {
  BeaconField voltage, current, temperature;
};
// Row i must be the panel that panelTemp_[i] and the lighting's panel cosines use at index i.
constexpr std::array<PanelFields, kPanelCount> kPanelFields{{
    {F::MinusZPanelVoltage, F::MinusZPanelCurrent, F::MinusZPanelTemp},
    {F::MinusXPanelVoltage, F::MinusXPanelCurrent, F::MinusXPanelTemp},
    {F::PlusXPanelVoltage, F::PlusXPanelCurrent, F::PlusXPanelTemp},
    {F::MinusYPanelVoltage, F::MinusYPanelCurrent, F::MinusYPanelTemp},
    {F::PlusYPanelVoltage, F::PlusYPanelCurrent, F::PlusYPanelTemp},
}};

// Counters that grow on their own: at a steady rate, at a rate that varies
// from minute to minute around its mean, or by single events at a mean rate.
enum class Growth : std::uint8_t { Steady, Varying, Events };
// atBoot is the counter's value at boot; the constructor adds uptime times perSecond to it.
struct CounterRate {
  BeaconField field;
  Growth growth;
  double perSecond;
  double atBoot = 0;
};
// Each field indexes counters_ through counter(). With steps of at most 60 s, the largest Events
// rate gives a per-step chance of 60 / 2400 = 0.025, far below 1.
constexpr std::array<CounterRate, 21> kCounterRates{{
    {F::Processes, Growth::Varying, 0.04, 180},    {F::LoopbackBytes, Growth::Varying, 55},
    {F::LoopbackPackets, Growth::Varying, 0.011},  {F::NandErasures, Growth::Varying, 0.0008, 1200},
    {F::Errors, Growth::Events, 1.0 / 14400},      {F::Warnings, Growth::Events, 1.0 / 2400},
    {F::SatGoals, Growth::Steady, 1.0 / 900},      {F::UnsatGoals, Growth::Events, 1.0 / 43200},
    {F::ComparedOk, Growth::Steady, 1.0 / 60},     {F::DsqeeCommitted, Growth::Steady, 1.0 / 120},
    {F::DsqeeFailed, Growth::Events, 1.0 / 86400}, {F::IniCount, Growth::Steady, 1.0 / 1800},
    {F::ActCount, Growth::Steady, 1.0 / 1200},     {F::Conflicts, Growth::Events, 1.0 / 21600},
    {F::SocLwnCount, Growth::Steady, 1.0 / 3600},  {F::PppTxPackets, Growth::Varying, 0.03},
    {F::PppRxPackets, Growth::Varying, 0.029},     {F::PppTxBytes, Growth::Varying, 3.6},
    {F::PppRxBytes, Growth::Varying, 2.8},         {F::PppRxErrors, Growth::Events, 1.0 / 36000},
    {F::PppTxErrors, Growth::Events, 1.0 / 72000},
}};

// Exponential approach to target. For example, value 10, target 20, 60 s and a 360 s constant give
// 20 - 10 * exp(-1/6), about 11.54. Splitting a step in two gives the same result while the target
// holds.
double relax(double value, double target, double seconds, double timeConstant) {
  return target + (value - target) * std::exp(-seconds / timeConstant);
}

// Beacons show the whole part only; the fraction stays in the double, so slow counters still cross
// their next integer.
std::uint64_t whole(double value) {
  return static_cast<std::uint64_t>(std::floor(value));
}

}  // namespace

// Every value is drawn from random in a fixed order, so the same seed gives the same state. Adding
// or reordering a draw shifts everything drawn later.
SatelliteModel::SatelliteModel(RandomSource& random, const OrbitLighting& lighting,
                               std::int64_t bootMs, std::int64_t startMs,
                               const std::vector<std::string>& knownCalls)
    : random_(random),
      lighting_(lighting),
      knownCalls_(knownCalls),
      bootMs_(bootMs),
      timeMs_(startMs - kWarmUpMs) {
  // The state starts a few hours early so that temperatures and battery
  // settle into the orbit's rhythm before the first beacon.
  const double uptime = static_cast<double>(timeMs_ - bootMs) / 1000;
  for (std::size_t i = 0; i < boardTemp_.size(); ++i)
    boardTemp_[i] = 15 + kBoardOffset[i] + random_.noise(1.5);
  for (double& t : panelTemp_) t = random_.uniform(-15, 25);
  stateOfCharge_ = random_.uniform(0.8, 0.95);
  // Counters as they stand after this much uptime.
  userCpu_ = uptime * 100 * 0.031;
  niceCpu_ = uptime * 100 * 0.0004;
  sysCpu_ = uptime * 100 * 0.019;
  // Idle takes the rest, so the four times sum to the uptime in jiffies.
  idleCpu_ = uptime * 100 - userCpu_ - niceCpu_ - sysCpu_;
  for (const CounterRate& c : kCounterRates) counter(c.field) = c.atBoot + uptime * c.perSecond;
  memFree_ = random_.uniform(21000, 26000);
  buffers_ = random_.uniform(1600, 2000);
  cached_ = random_.uniform(11000, 12500);
  vmallocUsed_ = random_.uniform(4900, 5300);
  // A multiple of 10 from 1100 to 1400; step later moves it by 10 within 900..1800.
  heapUsage_ = 10 * std::round(random_.uniform(110, 140));
  dataFree_ = random_.uniform(52000, 61000);
  sdcardFree_ = random_.uniform(3600000, 3800000);
  // One received packet per ~476 s and one sent per ~588 s; bytes assume 64 and 90 per packet.
  rxCount_ = uptime * 0.0021;
  txCount_ = uptime * 0.0017;
  rxBytes_ = rxCount_ * 64;
  txBytes_ = txCount_ * 90;
  udpCommands_ = uptime / 7200;
  instance_ = 1 + static_cast<int>(random_.below(4));
  transmitterReboots_ = 2 + static_cast<int>(random_.below(10));
  // Three stations heard before the capture starts, the latest first.
  std::int64_t minute = startMs / kMsPerMinute;
  // Needs three different calls in knownCalls. A call already in the list is skipped without
  // moving minute back. Each new entry lies 20..1519 minutes before the previous one, so the list
  // runs newest first.
  while (heard_.size() < 3) {
    const std::string& call = knownCalls_[random_.below(knownCalls_.size())];
    if (std::any_of(heard_.begin(), heard_.end(),
                    [&](const HeardStation& h) { return h.call == call; }))
      continue;
    minute -= 20 + static_cast<std::int64_t>(random_.below(1500));
    heard_.push_back({call, -95 - static_cast<int>(random_.below(25)), minute});
  }
}

// Nothing happens when timeMs is not later than the model's time. From 0 to 150000 ms the steps
// are 60, 60 and 30 s. timeMs_ is set before step, so each step samples lighting at its own end.
void SatelliteModel::advanceTo(std::int64_t timeMs) {
  while (timeMs_ < timeMs) {
    const std::int64_t next = std::min(timeMs, timeMs_ + kMsPerMinute);
    const double seconds = static_cast<double>(next - timeMs_) / 1000;
    timeMs_ = next;
    step(seconds);
  }
}

// With withNoise false, jitter returns 0 without drawing and the chance call is skipped. The call
// in step therefore consumes no random numbers.
SatelliteModel::Electrical SatelliteModel::electricalAt(std::int64_t timeMs, bool withNoise) {
  const auto jitter = [&](double sigma) { return withNoise ? random_.noise(sigma) : 0.0; };
  const double light = lighting_.illuminationPercent(timeMs) / 100.0;
  const PanelCosines cosines = lighting_.panelSunCosines(timeMs);
  Electrical e;
  double solar = 0;
  for (std::size_t i = 0; i < kPanelCount; ++i) {
    const double exposure = light * std::max(0.0, cosines[i]);
    // Below 2 % exposure a panel counts as dark. At exposure 0.5 and 25 °C, the panel gives 0.25 A
    // at 4.85 V, before noise.
    if (exposure > 0.02) {
      e.panelCurrent[i] = kPanelShortCircuitA * exposure + jitter(0.003);
      e.panelVoltage[i] =
          4.55 + 0.3 * std::min(1.0, exposure * 4) - 0.008 * (panelTemp_[i] - 25) + jitter(0.02);
    } else {
      // A dark panel leaks a little backwards; earthshine gives it some volts.
      e.panelCurrent[i] = withNoise && random_.chance(0.3) ? -1.0 / 128 : 0.0;
      // A panel turned away from a lit Sun shows 0.9 V; in eclipse it shows 0.04 V. Noise never
      // takes either below zero.
      e.panelVoltage[i] = std::max(0.0, (light > 0 ? 0.9 : 0.04) + jitter(0.02));
    }
    // The backward leak of a dark panel is left out of the charge.
    solar += std::max(0.0, e.panelCurrent[i]);
  }
  // Panel current at ~4.7 V through an 88 % converter into a ~3.9 V battery.
  const double charge = solar * 4.7 / 3.9 * 0.88;
  const double load = 0.30 + jitter(0.015);
  double net = charge - load;
  // Charging tapers above 97 %. At 98.5 % the factor is 0.5, so 0.23 A becomes 0.115 A. The factor
  // never falls below 0.05, and discharge is untouched.
  if (net > 0 && stateOfCharge_ > 0.97) net *= std::max(0.05, (1 - stateOfCharge_) / 0.03);
  e.batteryCurrent = net;
  // 3.72 V empty to 4.14 V full, plus 0.09 V per ampere of net current.
  e.batteryVoltage = 3.72 + 0.42 * stateOfCharge_ + 0.09 * net + jitter(0.006);
  return e;
}

void SatelliteModel::step(double seconds) {
  const double light = lighting_.illuminationPercent(timeMs_) / 100.0;
  const PanelCosines cosines = lighting_.panelSunCosines(timeMs_);
  // The interior runs from 8 °C in eclipse to 23 °C in full light. Boards settle with a 2400 s
  // constant and panels with 360 s, from -22 °C dark up to 46 °C facing the Sun.
  const double interior = 8 + 15 * light;
  for (std::size_t i = 0; i < boardTemp_.size(); ++i)
    boardTemp_[i] = relax(boardTemp_[i], interior + kBoardOffset[i], seconds, 2400);
  for (std::size_t i = 0; i < kPanelCount; ++i)
    panelTemp_[i] =
        relax(panelTemp_[i], -22 + light * (38 + 30 * std::max(0.0, cosines[i])), seconds, 360);

  const Electrical e = electricalAt(timeMs_, false);
  // The state of charge stays between 0.05 and 1.
  stateOfCharge_ =
      std::clamp(stateOfCharge_ + e.batteryCurrent * seconds / kBatteryCapacityAs, 0.05, 1.0);
  // The gauge's accumulator is its own scaled reading of the stored charge.
  batteryCharge_ = 62 * stateOfCharge_;

  // Three draws in a fixed order: u for user, then one for nice, then one for sys.
  const double u = random_.uniform();
  const double jiffies = seconds * 100;
  const double user = jiffies * (0.024 + 0.014 * u);
  const double nice = jiffies * 0.0008 * random_.uniform();
  const double sys = jiffies * (0.015 + 0.008 * random_.uniform());
  userCpu_ += user;
  niceCpu_ += nice;
  sysCpu_ += sys;
  idleCpu_ += jiffies - user - nice - sys;
  for (const CounterRate& c : kCounterRates) {
    switch (c.growth) {
      case Growth::Steady: counter(c.field) += seconds * c.perSecond; break;
      case Growth::Varying:
        // The rate factor ranges over 0.5..1.5 with mean 1, so the mean rate holds.
        counter(c.field) += seconds * c.perSecond * (0.5 + random_.uniform());
        break;
      // At most one event per step, with chance seconds times the rate.
      case Growth::Events: counter(c.field) += random_.chance(seconds * c.perSecond) ? 1 : 0; break;
    }
  }

  // Random-walk spread grows with the square root of time, so each sigma below is per 10 s. A 60 s
  // step gets sqrt(6), about 2.45 times it.
  const double walk = std::sqrt(seconds / 10);
  memFree_ = std::clamp(memFree_ + random_.noise(40 * walk), 17000.0, 32000.0);
  buffers_ = std::clamp(buffers_ + random_.noise(6 * walk), 1400.0, 2400.0);
  cached_ = std::clamp(cached_ + random_.noise(12 * walk), 10000.0, 13500.0);
  vmallocUsed_ = std::clamp(vmallocUsed_ + random_.noise(4 * walk), 4600.0, 5600.0);
  // On average one change every 300 s, up or down with equal chance.
  if (random_.chance(seconds / 300))
    heapUsage_ = std::clamp(heapUsage_ + 10 * (random_.chance(0.5) ? 1 : -1), 900.0, 1800.0);
  // Logs fill the storage slowly, in half-kilobyte steps.
  if (random_.chance(seconds / 240)) dataFree_ -= 0.5;
  // About once every 30 s the card loses 0.5 to 4 in half steps.
  if (random_.chance(seconds / 30)) sdcardFree_ -= 0.5 * static_cast<double>(1 + random_.below(8));

  // Stations elsewhere on the ground, out of our station's sight.
  if (random_.chance(seconds / 1500)) {
    // About once per 1500 s, a station out of our sight is heard.
    const std::string& call = knownCalls_[random_.below(knownCalls_.size())];
    // One draw after the other, in the order the bundled samples were made in.
    const std::size_t bytes = 40 + random_.below(60);
    const bool digipeated = random_.chance(0.6);
    // RSSI from -92 to -119.
    const int rssi = -92 - static_cast<int>(random_.below(28));
    hear(call, rssi, timeMs_, digipeated, bytes);
  }
}

// Each call appears at most once. The old entry goes, and the new one goes in front before a
// stable sort by minute, newest first, so it leads any entry of the same minute. The list keeps
// exactly three, since it starts with three and each call removes at most one before adding one.
void SatelliteModel::noteHeard(const std::string& call, int rssi, std::int64_t timeMs) {
  std::erase_if(heard_, [&](const HeardStation& h) { return h.call == call; });
  heard_.insert(heard_.begin(), {call, rssi, timeMs / kMsPerMinute});
  std::stable_sort(heard_.begin(), heard_.end(), [](const HeardStation& a, const HeardStation& b) {
    return a.minute > b.minute;
  });
  if (heard_.size() > 3) heard_.resize(3);
  lastRssi_ = rssi;
}

void SatelliteModel::hear(const std::string& call, int rssi, std::int64_t timeMs, bool digipeated,
                          std::size_t bytes) {
  // Receiving also updates the last RSSI field through noteHeard.
  noteHeard(call, rssi, timeMs);
  rxCount_ += 1;
  rxBytes_ += static_cast<double>(bytes);
  // A digipeat joins the hour window and counts as a sent packet of the same length.
  if (digipeated) {
    digipeatTimes_.push_back(timeMs);
    sent(bytes);
  }
}

void SatelliteModel::commandReceived(std::size_t bytes) {
  udpCommands_ += 1;
  rxCount_ += 1;
  rxBytes_ += static_cast<double>(bytes);
}

// Beacons are not counted here; fillBeacon adds 265 bytes for each earlier beacon.
void SatelliteModel::sent(std::size_t bytes) {
  txCount_ += 1;
  txBytes_ += static_cast<double>(bytes);
}

void SatelliteModel::fillBeacon(BeaconValues& beacon, std::int64_t timeMs,
                                std::uint64_t beaconNumber, std::int64_t contactEndMs) {
  advanceTo(timeMs);
  // The noisy reading goes into the beacon; the battery state advanced with the noiseless one.
  const Electrical e = electricalAt(timeMs, true);
  for (std::size_t i = 0; i < boardTemp_.size(); ++i)
    beacon.setClamped(kBoardFields[i], boardTemp_[i] + random_.noise(0.2));
  for (std::size_t i = 0; i < kPanelCount; ++i) {
    beacon.setClamped(kPanelFields[i].voltage, e.panelVoltage[i]);
    beacon.setClamped(kPanelFields[i].current, e.panelCurrent[i]);
    beacon.setClamped(kPanelFields[i].temperature, panelTemp_[i] + random_.noise(0.2));
  }
  beacon.setClamped(F::BatteryVoltage, e.batteryVoltage);
  beacon.setClamped(F::BatteryCurrent, e.batteryCurrent);
  beacon.setClamped(F::BatteryCharge, batteryCharge_);

  // The beacon goes out now: the transmitter and its amplifier draw current.
  struct Rail {
    BeaconField current, voltage;
    double amps, volts;
  };
  // The Atmel rail follows the battery, 0.05 V below it; the other rails are regulated.
  const std::array<Rail, 6> rails{{
      {F::AtmelCurrent, F::AtmelBusVoltage, 0.031, e.batteryVoltage - 0.05},
      {F::ThreeVCurrent, F::ThreeVBusVoltage, 0.30, 3.31},
      {F::ThreeVPayloadCurrent, F::ThreeVPayloadBusVoltage, 0.085, 3.30},
      {F::FiveVPayloadCurrent, F::FiveVPayloadBusVoltage, 0.22, 5.02},
      {F::DaughterACurrent, F::DaughterABusVoltage, 0.045, 3.29},
      {F::DaughterBCurrent, F::DaughterBBusVoltage, 0.062, 5.00},
  }};
  for (const Rail& rail : rails) {
    beacon.setClamped(rail.current, rail.amps + random_.noise(0.005));
    beacon.setClamped(rail.voltage, rail.volts + random_.noise(0.012));
  }
  beacon.setClamped(F::TransmitterCurrent, 0.43 + random_.noise(0.01));
  beacon.setClamped(F::TransmitterVoltage, 5.01 + random_.noise(0.015));

  for (const CounterRate& c : kCounterRates) beacon.setCounter(c.field, whole(counter(c.field)));
  const std::int64_t uptimeMs = timeMs - bootMs_;
  const std::uint64_t uptimeMinutes = static_cast<std::uint64_t>(uptimeMs / kMsPerMinute);
  beacon.setCounter(F::UserCpuTime, whole(userCpu_));
  beacon.setCounter(F::NiceCpuTime, whole(niceCpu_));
  beacon.setCounter(F::SysCpuTime, whole(sysCpu_));
  beacon.setCounter(F::IdleCpuTime, whole(idleCpu_));
  beacon.setCounter(F::ProcsRunning, 1 + random_.below(3));
  beacon.setCounter(F::ProcsBlocked, random_.chance(0.1) ? 1 : 0);
  beacon.setCounter(F::MemFree, whole(memFree_));
  beacon.setCounter(F::Buffers, whole(buffers_));
  beacon.setCounter(F::Cached, whole(cached_));
  beacon.setCounter(F::VmallocTotal, 245760);
  beacon.setCounter(F::VmallocUsed, whole(vmallocUsed_));
  beacon.setClamped(F::DataFree, dataFree_);
  beacon.setClamped(F::SdcardFree, sdcardFree_);
  beacon.setCounter(F::BeaconCount, beaconNumber);
  // The on-board clock, in seconds since 1970.
  beacon.setCounter(F::Time, static_cast<std::uint64_t>(timeMs / 1000));
  // Seconds since boot.
  beacon.setCounter(F::BootTime, static_cast<std::uint64_t>(uptimeMs / 1000));
  // Advances once every 10 minutes of uptime.
  beacon.setCounter(F::LongDurationCounter, uptimeMinutes / 10);
  beacon.setCounter(F::RxCount, whole(rxCount_));
  beacon.setCounter(F::TxCount, whole(txCount_));
  beacon.setCounter(F::RxBytes, whole(rxBytes_));
  // Every beacon before this one went out as 265 bytes.
  beacon.setCounter(F::TxBytes, whole(txBytes_) + beaconNumber * 265);

  // Keeps only digipeats within the last hour, up to and including timeMs; one exactly an hour old
  // drops out.
  while (!digipeatTimes_.empty() && digipeatTimes_.front() <= timeMs - 3600 * 1000)
    digipeatTimes_.pop_front();
  const auto perHour = static_cast<int>(digipeatTimes_.size());
  beacon.setCounter(F::DigipeatsPerHour, static_cast<std::uint64_t>(perHour));
  beacon.setCounter(F::DigipeatsRemaining,
                    static_cast<std::uint64_t>(std::max(0, kDigipeatLimitPerHour - perHour)));

  constexpr std::array<std::array<BeaconField, 2>, 3> kHeardFields{{
      {F::Call1Rssi, F::Call1LastRx},
      {F::Call2Rssi, F::Call2LastRx},
      {F::Call3Rssi, F::Call3LastRx},
  }};
  // heard_ always holds three entries, newest first.
  for (std::size_t i = 0; i < 3; ++i) {
    const HeardStation& h = heard_[i];
    beacon.calls[i] = h.call;
    beacon.setClamped(kHeardFields[i][0], h.rssi);
    beacon.setCounter(kHeardFields[i][1], static_cast<std::uint64_t>(h.minute));
  }
  beacon.setClamped(F::LastRssi, lastRssi_);

  beacon.setCounter(F::Heartbeat, uptimeMinutes);
  beacon.setClamped(F::HeapUsage, heapUsage_);
  beacon.setCounter(F::UdpCommandCount, whole(udpCommands_));
  beacon.setCounter(F::Instance, static_cast<std::uint64_t>(instance_));
  // Reports 97 % of the goals counter, floored.
  beacon.setCounter(F::SuccessfulGoals, whole(counter(F::SatGoals) * 0.97));
  // Cycles 0..15, one step per minute of uptime.
  beacon.setCounter(F::HeartRing, uptimeMinutes % 16);
  const std::int64_t uptimeSeconds = uptimeMs / 1000;
  // Ranges over 1..900. At an uptime of 1000 s it reports 800.
  beacon.setCounter(F::TimeToNextGoal, static_cast<std::uint64_t>(900 - uptimeSeconds % 900));
  // The planner keeps a 20 s margin after the end of the contact.
  const std::int64_t toBoundary = std::max<std::int64_t>(0, (contactEndMs - timeMs) / 1000 + 20);
  beacon.setCounter(F::TimeToNextContactBoundary,
                    static_cast<std::uint64_t>(std::min<std::int64_t>(toBoundary, 65535)));
  beacon.setCounter(F::TransmitterRebootCount, static_cast<std::uint64_t>(transmitterReboots_));
}

}  // namespace kwel::generator
