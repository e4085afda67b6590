// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's limit lines and its points beyond red: judged as the value
// boxes judge a beacon, placed on each x axis, and left out of the bars they
// replace.
#include "model/chart_limits.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "model/limit_watch.h"

namespace kwel {
namespace {

// Row judged straight from the record's value: its cases below use StationOrigin::None and are
// still judged.
constexpr int kSolarVolt = 19;
// Unlike kSolarVolt, this row's value counts only when the record's stationOrigin is Station; with
// None the cases expect it to be judged as having no value.
constexpr int kEl = 101;  // a station row
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Used as the high limit that means none, and negated as the low one; limitLines leaves out either
// sign of it.
constexpr double kNone = kNoHighLimit;

// Only the values are given; completeSeries pads the labels, stamps and times to the same length,
// so placeSeries has an entry for every point.
ChartSeries seriesOf(std::vector<double> values) {
  ChartSeries series;
  series.values = std::move(values);
  completeSeries(series);
  return series;
}

// Limits come as red low, yellow low, yellow high, red high, and each finite one comes back as a
// line in that same order.
TEST(LimitLines, TheFiniteLimitsInFileOrder) {
  using L = LimitLine;
  EXPECT_EQ(limitLines({1, 2, 8, 9}), (std::vector<L>{{1, LimitLevel::Red, LimitSide::Low},
                                                      {2, LimitLevel::Yellow, LimitSide::Low},
                                                      {8, LimitLevel::Yellow, LimitSide::High},
                                                      {9, LimitLevel::Red, LimitSide::High}}));
  // With -kNone and kNone in the red slots, only yellow low 2 and red high 9 remain, still in file
  // order.
  EXPECT_EQ(limitLines({-kNone, 2, kNone, 9}),
            (std::vector<L>{{2, LimitLevel::Yellow, LimitSide::Low},
                            {9, LimitLevel::Red, LimitSide::High}}));
  EXPECT_TRUE(limitLines({}).empty());
}

// Each beacon beyond red exactly when its value box is red.
TEST(BeaconsBeyondRed, AsTheValueBoxesJudgeThem) {
  struct Case {
    const char* what;
    int row;
    ParameterLimits limits;
    std::vector<double> values;
    StationOrigin origin;
    std::vector<bool> beyond;
  };
  // Worked case one: with red limits 1 and 9, the values 0.5 and 9.5 are beyond, while 1 and 9 sit
  // on the limits and count as within. Yellow alone never makes a beacon red. With no red limit,
  // or no limits at all, the result is an empty vector, not a vector of false.
  const Case cases[] = {
      {"below red_low, above red_high; equal to either is within",
       kSolarVolt,
       {1, 2, 8, 9},
       {0.5, 1, 5, 9, 9.5},
       StationOrigin::None,
       {true, false, false, false, true}},
      {"beyond yellow is not red",
       kSolarVolt,
       {0, 2, 8, 10},
       {1, 9},
       StationOrigin::None,
       {false, false}},
      {"no red limit: nothing to judge",
       kSolarVolt,
       {-kNone, 2, 8, kNone},
       {1, 9},
       StationOrigin::None,
       {}},
      {"no limits", kSolarVolt, {}, {1, 9}, StationOrigin::None, {}},
      {"not a number is beyond none",
       kSolarVolt,
       {1, 2, 8, 9},
       {kNan},
       StationOrigin::None,
       {false}},
      {"a station row without station values has no value",
       kEl,
       {5, 6, 80, 90},
       {0},
       StationOrigin::None,
       {false}},
      {"a station row with them",
       kEl,
       {5, 6, 80, 90},
       {0, 12.5},
       StationOrigin::Station,
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordStore store;
    // One record is appended per value, so the i-th value belongs to beacon i+1. The origin is set
    // on every record, so a station row has either all of its values or none.
    for (const double value : c.values) {
      TelemetryRecord* record = store.appendRecord();
      record->values[static_cast<std::size_t>(c.row)] = value;
      record->stationOrigin = c.origin;
    }
    LimitSet limits;
    // A rejected limit set would leave nothing to compare, so the case stops here.
    ASSERT_TRUE(limits.set(c.row, c.limits));
    const std::vector<bool> beyond = beaconsBeyondRed(store, c.row, limits);
    EXPECT_EQ(beyond, c.beyond);
    // The same store goes through LimitWatch. Its value marks must call a beacon Red exactly where
    // beaconsBeyondRed says beyond. Records are fetched by beacon number, starting at 1.
    LimitWatch watch;
    watch.setLimits(limits, store);
    for (std::size_t i = 0; i < beyond.size(); ++i) {
      ValueMarks marks;
      watch.marksOf(store.recordAt(static_cast<int>(i) + 1), marks);
      EXPECT_EQ(beyond[i], marks[static_cast<std::size_t>(c.row)].check.level == LimitLevel::Red)
          << "beacon " << i + 1;
    }
  }
  // Rows -1, 0 and kParameterCount (one past the last row) return an empty result, even though a
  // limit is set on another row.
  RecordStore store;
  store.appendRecord();
  LimitSet limits;
  ASSERT_TRUE(limits.set(kSolarVolt, {1, 2, 8, 9}));
  for (const int row : {-1, 0, kParameterCount}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(beaconsBeyondRed(store, row, limits).empty())
        << "a call row or no row has no limits";
  }
}

// The red points of a line, of bars and of a scatter: at their keys in key
// order; those that cannot be drawn left out.
TEST(RedPoints, OnEachAxis) {
  // Finite, but too large to draw, as the "too large to draw" case expects: a beacon beyond red
  // with this value gets no red point.
  const double huge = 1.7e308;
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<bool> beyond;
    std::vector<double> xs;  // empty: by beacon
    std::vector<double> keys, redValues;
    std::vector<int> beacons;
  };
  // Worked case "against a parameter": beacons 1 and 3 are beyond, with x values 30 and 20. Sorted
  // by x, the keys are {20, 30} and the beacons {3, 1}. "fewer judged than placed" shows that a
  // beacon with no judgement counts as not red.
  const Case cases[] = {
      {"by beacon", {1, 10, 2, 10}, {false, true, false, true}, {}, {2, 4}, {10, 10}, {2, 4}},
      {"none beyond", {1, 2}, {false, false}, {}, {}, {}, {}},
      {"too large to draw", {1, huge}, {false, true}, {}, {}, {}, {}},
      {"fewer judged than placed: the rest are not red", {10, 10}, {true}, {}, {1}, {10}, {1}},
      {"against a parameter: in order of x",
       {10, 1, 10},
       {true, false, true},
       {30, 10, 20},
       {20, 30},
       {10, 10},
       {3, 1}},
      {"against a parameter: a beacon without x is left out",
       {10, 10},
       {true, true},
       {kNan, 5},
       {5},
       {10},
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The x series is built and passed on every axis; an empty one goes with ByBeacon.
    const ChartSeries x = seriesOf(c.xs);
    const ChartAxis axis = c.xs.empty() ? ChartAxis::ByBeacon : ChartAxis::AgainstParameter;
    // Red points must not depend on the style, so each case is checked both as bars and as a line.
    for (const ChartStyle style : {ChartStyle::Bars, ChartStyle::Line}) {
      const ChartSeries series = seriesOf(c.values);
      const PlacedSeries placed = placeSeries(series, axis, style, QLocale::c(), &x);
      const RedPoints red = redPoints(placed, series, c.beyond);
      EXPECT_EQ(red.keys, c.keys);
      EXPECT_EQ(red.values, c.redValues);
      EXPECT_EQ(red.beacons, c.beacons);
    }
  }
}

// Bars beyond red are drawn red in place of their own; ties on the time
// axis keep the bar that is not red.
TEST(LeaveOutRed, TheRedBarsOfTheDrawnOnes) {
  struct Case {
    const char* what;
    std::vector<double> keys, values;
    RedPoints red;
    std::vector<double> keptKeys, keptValues;
  };
  // Worked case "two at one key": keys {5, 5, 6} with the red point at key 5 and value 10 remove
  // only that bar. Key 5 keeps value 1 and key 6 keeps value 2.
  const Case cases[] = {
      {"by beacon", {1, 2, 3, 4}, {1, 10, 2, 10}, {{2, 4}, {10, 10}, {2, 4}}, {1, 3}, {1, 2}},
      {"none red", {1, 2}, {1, 2}, {}, {1, 2}, {1, 2}},
      {"two at one key", {5, 5, 6}, {1, 10, 2}, {{5}, {10}, {2}}, {5, 6}, {1, 2}},
      {"all red", {1, 2}, {9, 9}, {{1, 2}, {9, 9}, {1, 2}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> keys = c.keys;
    std::vector<double> values = c.values;
    // Works in place on both vectors, which stay the same length as each other.
    leaveOutRed(keys, values, c.red);
    EXPECT_EQ(keys, c.keptKeys);
    EXPECT_EQ(values, c.keptValues);
  }
}

}  // namespace
}  // namespace kwel
