// SPDX-License-Identifier: GPL-3.0-or-later
// Reception times as texts: what each spelling accepts, and the texts
// written back, checked against known Unix times.
#include "decode/utc_time.h"

#include <gtest/gtest.h>

#include <string>

namespace kwel {
namespace {

// 2014-01-19 10:54:15 UTC.
constexpr std::int64_t kSample = 1390128855000;

struct ReadCase {
  const char* text;
  std::optional<std::int64_t> ms;
};

TEST(UtcTime, StampTexts) {
  const ReadCase cases[] = {
      {"2014-01-19 10:54:15.123 UTC", kSample + 123},
      {"2014-01-19 10:54:15 UTC", kSample},
      {"  2014-01-19 10:54:15.5 UTC ", kSample + 500},
      {"2014-01-19 10:54:15.123456 UTC", kSample + 123},
      {"1970-01-01 00:00:00.000 UTC", 0},
      {"1969-12-31 23:59:59.999 UTC", -1},
      {"2000-02-29 00:00:00 UTC", 951782400000},
      {"0000-01-01 00:00:00 UTC", -62167219200000},
      {"9999-12-31 23:59:59.999 UTC", 253402300799999},
      {"2001-02-29 00:00:00 UTC", std::nullopt},  // not a leap year
      {"1900-02-29 00:00:00 UTC", std::nullopt},
      {"2014-13-19 10:54:15 UTC", std::nullopt},
      {"2014-00-19 10:54:15 UTC", std::nullopt},
      {"2014-04-31 10:54:15 UTC", std::nullopt},
      {"2014-01-19 24:00:00 UTC", std::nullopt},
      {"2014-01-19 10:60:15 UTC", std::nullopt},
      {"2014-01-19 10:54:60 UTC", std::nullopt},
      {"2014-01-19 10:54:15. UTC", std::nullopt},
      {"2014-01-19 10:54:15.123", std::nullopt},
      {"2014-01-19 10:54:15.123 utc", std::nullopt},
      {"2014-01-19T10:54:15.123 UTC", std::nullopt},
      {"2014-1-19 10:54:15 UTC", std::nullopt},
      {"+014-01-19 10:54:15 UTC", std::nullopt},
      {"19.01.2014 10:54:15 UTC", std::nullopt},
      {"", std::nullopt},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(stampTimeMs(c.text), c.ms) << c.text;
}

TEST(UtcTime, NetworkSpellings) {
  // Lines: the database's spelling and ISO 8601, zones converted to UTC.
  const ReadCase line[] = {
      {"2014-01-19 10:54:15", kSample},
      {"2014-01-19T10:54:15", kSample},
      {"2014-01-19 10:54:15.1", kSample + 100},
      {"2014-01-19T10:54:15.1234567Z", kSample + 123},
      {"2014-01-19 10:54:15z", kSample},
      {"2014-01-19T12:54:15+02:00", kSample},
      {"2014-01-19T12:54:15+0200", kSample},
      {"2014-01-19T12:54:15+02", kSample},
      {"2014-01-19T08:24:15.5-0230", kSample + 500},
      {"2014-01-20T00:24:15+13:30", kSample},
      {"2014-01-19 10:54", std::nullopt},
      {" 2014-01-19 10:54:15", std::nullopt},
      {"2014-02-30 10:54:15", std::nullopt},
      {"2014-01-19t10:54:15", std::nullopt},
      {"2014-01-19T10:54:15.", std::nullopt},
      {"2014-01-19T10:54:15ZZ", std::nullopt},
      {"2014-01-19T10:54:15 Z", std::nullopt},
      {"2014-01-19T10:54:15+24:00", std::nullopt},
      {"2014-01-19T10:54:15+02:60", std::nullopt},
      {"2014-01-19T10:54:15+2", std::nullopt},
      {"2014-01-19T10:54:15+020", std::nullopt},
      {"2014-01-19T10:54:15+02:0", std::nullopt},
      {"0000-01-01T00:30:00+01:00", std::nullopt},  // before the year 0
      {"9999-12-31T23:30:00-01:00", std::nullopt},  // beyond 9999
  };
  for (const ReadCase& c : line) EXPECT_EQ(networkLineTimeMs(c.text), c.ms) << c.text;

  const ReadCase iso[] = {
      {"2014-01-19T10:54:15.123Z", kSample + 123},     {"2014-01-19T10:54:15Z", kSample},
      {"2014-01-19T10:54:15.1234567Z", kSample + 123}, {"2014-01-19T12:54:15+02:00", kSample},
      {"2014-01-19T08:24:15.5-02:30", kSample + 500},  {"2014-01-19T10:54:15+00:00", kSample},
      {"2014-01-19T10:54:15", std::nullopt},           {"2014-01-19 10:54:15Z", std::nullopt},
      {"2014-01-19T10:54:15z", std::nullopt},          {"2014-01-19T10:54:15+0200", std::nullopt},
      {"2014-01-19T10:54:15+24:00", std::nullopt},     {"2014-01-19T10:54:15.Z", std::nullopt},
      {"2014-01-19T10:54:15ZZ", std::nullopt},
  };
  for (const ReadCase& c : iso) EXPECT_EQ(isoTimeMs(c.text), c.ms) << c.text;
}

TEST(UtcTime, WrittenTextsReadBack) {
  char text[32];
  const auto written = [&](int (*write)(std::int64_t, char*), std::int64_t ms) {
    return std::string(text, static_cast<std::size_t>(write(ms, text)));
  };
  EXPECT_EQ(written(writeStampText, kSample + 7), "2014-01-19 10:54:15.007 UTC");
  EXPECT_EQ(written(writeIsoMillis, kSample + 123), "2014-01-19T10:54:15.123Z");
  EXPECT_EQ(written(writeIsoSeconds, kSample + 999), "2014-01-19T10:54:15Z");
  EXPECT_EQ(written(writeIsoMillis, -1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(written(writeStampText, 951782400000), "2000-02-29 00:00:00.000 UTC");

  EXPECT_TRUE(writableTime(-62167219200000));
  EXPECT_FALSE(writableTime(-62167219200001));
  EXPECT_TRUE(writableTime(253402300799999));
  EXPECT_FALSE(writableTime(253402300800000));

  // Every week over a thousand years, at a time of day that moves with it.
  for (std::int64_t day = -200000; day < 200000; day += 7) {
    const std::int64_t ms = day * 86400000 + (day * 7919 % 86400000 + 86400000) % 86400000;
    ASSERT_EQ(stampTimeMs(written(writeStampText, ms)), ms) << ms;
    ASSERT_EQ(isoTimeMs(written(writeIsoMillis, ms)), ms) << ms;
  }
}

}  // namespace
}  // namespace kwel
