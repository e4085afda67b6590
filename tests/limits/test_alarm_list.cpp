// SPDX-License-Identifier: GPL-3.0-or-later
// Where a value stands against its limits, and the alarms beacons add up to.
#include "limits/alarm_list.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace kwel {
namespace {

constexpr double kNone = kNoHighLimit;
constexpr int kSolarVolt = 19;
constexpr int kCall1 = 62;
constexpr int kIllumination = 102;

TEST(CheckValue, RedBeyondRedElseYellowBeyondYellowAndALimitItselfIsWithin) {
  const ParameterLimits all{1, 2, 8, 9};
  const ParameterLimits highOnly{-kNone, -kNone, 8, kNone};
  struct Case {
    ParameterLimits limits;
    double value;
    LimitCheck check;
  };
  using L = LimitLevel;
  using S = LimitSide;
  const Case cases[] = {
      {all, 5, {}},
      {all, 2, {}},
      {all, 8, {}},
      {all, 1.999999, {L::Yellow, S::Low}},
      {all, 1, {L::Yellow, S::Low}},
      {all, 0.999999, {L::Red, S::Low}},
      {all, 8.000001, {L::Yellow, S::High}},
      {all, 9, {L::Yellow, S::High}},
      {all, 9.000001, {L::Red, S::High}},
      {all, -kNone, {L::Red, S::Low}},
      {all, std::nan(""), {}},
      {highOnly, -1e300, {}},
      {highOnly, 8.5, {L::Yellow, S::High}},
      {highOnly, 1e300, {L::Yellow, S::High}},
      {{}, 1e300, {}},
  };
  for (const Case& c : cases) {
    const LimitCheck check = checkValue(c.limits, c.value);
    EXPECT_EQ(check, c.check) << c.value;
    if (check.level != LimitLevel::None) {
      EXPECT_TRUE(std::isfinite(crossedLimit(c.limits, check))) << c.value;
    }
  }
  EXPECT_EQ(crossedLimit(all, {L::Red, S::High}), 9);
  EXPECT_EQ(crossedLimit(all, {L::Yellow, S::Low}), 2);
}

std::array<double, kParameterCount> beacon(double solarVolt, double illumination) {
  std::array<double, kParameterCount> values{};
  values[kSolarVolt] = solarVolt;
  values[kIllumination] = illumination;
  return values;
}

TEST(AlarmList, CountsEachBeaconOnceAtItsWorstLevelAndKeepsTheWorstValue) {
  LimitSet limits;
  ASSERT_TRUE(limits.set(kSolarVolt, {1, 2, 8, 9}));
  ASSERT_TRUE(limits.set(kIllumination, {-kNone, -kNone, 90, kNone}));
  // Zero is what a call row holds: no limits, no alarm.
  EXPECT_FALSE(limits.set(kCall1, {1, 2, 3, 4}));
  AlarmList alarms(limits);
  std::vector<int> opened;
  const auto add = [&](std::int64_t number, double solarVolt, double illumination) {
    alarms.addBeacon(number, beacon(solarVolt, illumination), [&](const AlarmRow& alarm) {
      EXPECT_EQ(alarm.count, 1);
      opened.push_back(AlarmList::slotOf(alarm.row, alarm.level, alarm.side));
    });
  };
  add(1, 5, 50);
  EXPECT_EQ(alarms.worstLevel(), LimitLevel::None);
  add(2, 1.5, 95);   // yellow low, yellow high
  add(3, 0.5, 50);   // red low only: not yellow too
  add(4, 1.8, 100);  // yellow low again, and a worse yellow high
  add(5, 0.7, 91);   // red low, not worse than 0.5
  add(6, 9.5, 50);   // red high
  add(7, 5, 50);

  const int redLow = AlarmList::slotOf(kSolarVolt, LimitLevel::Red, LimitSide::Low);
  const int redHigh = AlarmList::slotOf(kSolarVolt, LimitLevel::Red, LimitSide::High);
  const int yellowLow = AlarmList::slotOf(kSolarVolt, LimitLevel::Yellow, LimitSide::Low);
  const int illumHigh = AlarmList::slotOf(kIllumination, LimitLevel::Yellow, LimitSide::High);
  EXPECT_EQ(opened, (std::vector<int>{yellowLow, illumHigh, redLow, redHigh}));

  struct Expected {
    int row;
    LimitLevel level;
    LimitSide side;
    std::int64_t count, first, last;
    double worst;
    std::int64_t worstBeacon;
  };
  const Expected expected[] = {
      {kSolarVolt, LimitLevel::Red, LimitSide::Low, 2, 3, 5, 0.5, 3},
      {kSolarVolt, LimitLevel::Red, LimitSide::High, 1, 6, 6, 9.5, 6},
      {kSolarVolt, LimitLevel::Yellow, LimitSide::Low, 2, 2, 4, 1.5, 2},
      {kIllumination, LimitLevel::Yellow, LimitSide::High, 3, 2, 5, 100, 4},
  };
  std::vector<AlarmRow> rows;
  alarms.forEachAlarm([&](const AlarmRow& alarm) { rows.push_back(alarm); });
  ASSERT_EQ(rows.size(), std::size(expected));
  EXPECT_EQ(alarms.alarmCount(), 4);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].row, expected[i].row) << i;
    EXPECT_EQ(rows[i].level, expected[i].level) << i;
    EXPECT_EQ(rows[i].side, expected[i].side) << i;
    EXPECT_EQ(rows[i].count, expected[i].count) << i;
    EXPECT_EQ(rows[i].firstBeacon, expected[i].first) << i;
    EXPECT_EQ(rows[i].lastBeacon, expected[i].last) << i;
    EXPECT_EQ(rows[i].worst, expected[i].worst) << i;
    EXPECT_EQ(rows[i].worstBeacon, expected[i].worstBeacon) << i;
  }
  EXPECT_EQ(alarms.worstLevel(), LimitLevel::Red);

  alarms.clear();
  EXPECT_EQ(alarms.alarmCount(), 0);
  EXPECT_EQ(alarms.worstLevel(), LimitLevel::None);
  opened.clear();
  add(8, 1.5, 50);
  EXPECT_EQ(opened, std::vector<int>{yellowLow});
  EXPECT_EQ(alarms.slot(yellowLow).firstBeacon, 8);
}

}  // namespace
}  // namespace kwel
