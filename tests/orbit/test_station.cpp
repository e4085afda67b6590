// SPDX-License-Identifier: GPL-3.0-or-later
// The station's text: degrees and locators that read, worked out by hand from
// the squares' sizes, and texts that are refused with the reason.
#include "orbit/station.h"

#include <gtest/gtest.h>

namespace kwel {
namespace {

struct GoodCase {
  const char* text;
  double latitudeDeg;
  double longitudeDeg;
  double altitudeM;
};

TEST(Station, ReadsDegreesAndLocators) {
  const GoodCase cases[] = {
      {"52.52,13.405", 52.52, 13.405, 0},
      {" -33.8688 , 151.2093 , 58 ", -33.8688, 151.2093, 58},
      {"+45,-0.5,-430", 45, -0.5, -430},
      {"90,180", 90, 180, 0},
      {"-90,-180,10000", -90, -180, 10000},
      {"-500e-1,2E1,-500", -50, 20, -500},
      // Locators: 20°x10°, then 2°x1°, 5'x2.5', 30"x15"; the centre of the last.
      {"JO62", 52.5, 13, 0},
      {"JO62qm", 52 + 12 * 2.5 / 60 + 1.25 / 60, 12 + 16 * 5.0 / 60 + 2.5 / 60, 0},
      {"jo62QM", 52 + 12 * 2.5 / 60 + 1.25 / 60, 12 + 16 * 5.0 / 60 + 2.5 / 60, 0},
      {"JO62qm12", 52 + 12 * 2.5 / 60 + 2 * 0.25 / 60 + 0.125 / 60,
       12 + 16 * 5.0 / 60 + 0.5 / 60 + 0.25 / 60, 0},
      {"FN31pr", 41 + 17 * 2.5 / 60 + 1.25 / 60, -74 + 15 * 5.0 / 60 + 2.5 / 60, 0},
      {"QF56od", -34 + 3 * 2.5 / 60 + 1.25 / 60, 150 + 14 * 5.0 / 60 + 2.5 / 60, 0},
      {"AA00", -89.5, -179, 0},
      {"RR99xx99", 90 - 0.125 / 60, 180 - 0.25 / 60, 0},
      {"JO62qm, 35.5", 52 + 12 * 2.5 / 60 + 1.25 / 60, 12 + 16 * 5.0 / 60 + 2.5 / 60, 35.5},
  };
  for (const GoodCase& c : cases) {
    const StationReading reading = readStation(c.text);
    ASSERT_TRUE(reading.station) << c.text << ": " << reading.error;
    EXPECT_TRUE(reading.error.empty()) << c.text;
    EXPECT_NEAR(reading.station->latitudeDeg, c.latitudeDeg, 1e-9) << c.text;
    EXPECT_NEAR(reading.station->longitudeDeg, c.longitudeDeg, 1e-9) << c.text;
    EXPECT_DOUBLE_EQ(reading.station->altitudeM, c.altitudeM) << c.text;
  }
}

struct BadCase {
  const char* text;
  const char* error;  // the reason, exactly
};

TEST(Station, RefusesWithTheReason) {
  const BadCase cases[] = {
      {"", "no station given: expected LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]"},
      {"  ", "no station given: expected LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]"},
      {"91,0", "latitude 91 is beyond -90..90 degrees"},
      {"-90.0001,0", "latitude -90.0001 is beyond -90..90 degrees"},
      {"0,180.5", "longitude 180.5 is beyond -180..180 degrees"},
      {"0,-1e3", "longitude -1e3 is beyond -180..180 degrees"},
      {"52.5", "'52.5' has no longitude: expected LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]"},
      {"52.5 13.4",
       "'52.5 13.4' has no longitude: expected LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]"},
      {"52.5,x", "longitude 'x' is not a number of degrees"},
      {",13", "latitude '' is not a number of degrees"},
      {"52,5,13,4", "too many commas: expected LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]"},
      {"52.5;13",
       "'52.5;13' has no longitude: expected LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]"},
      {"52.5:13,0", "latitude '52.5:13' is not a number of degrees"},
      {"1.5.2,3", "latitude '1.5.2' is not a number of degrees"},
      {"++5,3", "latitude '++5' is not a number of degrees"},
      {"-,3", "latitude '-' is not a number of degrees"},
      {"0x10,3", "latitude '0x10' is not a number of degrees"},
      {"-nan,0", "latitude '-nan' is not a number of degrees"},
      {"0,inf", "longitude 'inf' is not a number of degrees"},
      {"0,1e999", "longitude '1e999' is not a number of degrees"},
      {"52.5,13,20000", "altitude 20000 m is beyond -500..10000 m"},
      {"52.5,13,-501", "altitude -501 m is beyond -500..10000 m"},
      {"52.5,13,abc", "altitude 'abc' is not a number of metres"},
      {"52.5,13,", "altitude '' is not a number of metres"},
      // Words that read as numbers are a latitude, not a locator.
      {"nan,0", "latitude 'nan' is not a number of degrees"},
      {"INF,0", "latitude 'INF' is not a number of degrees"},
      {"infinity",
       "'infinity' has no longitude: expected LAT,LON[,ALT_M] or a Maidenhead "
       "locator[,ALT_M]"},
      {"nano,0", "'nano' is not a Maidenhead locator: character 3 is not 0..9"},
      // What was typed comes back without its control characters.
      {"\x1b[2J,0", "latitude '?[2J' is not a number of degrees"},
      {"JO\xc2\x9b"
       "2",
       "'JO?2' is not a Maidenhead locator: it has 4, 6 or 8 characters"},
      {"JO6", "'JO6' is not a Maidenhead locator: it has 4, 6 or 8 characters"},
      {"JO62qm1", "'JO62qm1' is not a Maidenhead locator: it has 4, 6 or 8 characters"},
      {"JO62qm12ab", "'JO62qm12ab' is not a Maidenhead locator: it has 4, 6 or 8 characters"},
      {"JZ62", "'JZ62' is not a Maidenhead locator: character 2 is not A..R"},
      {"SA00", "'SA00' is not a Maidenhead locator: character 1 is not A..R"},
      {"JO6A", "'JO6A' is not a Maidenhead locator: character 4 is not 0..9"},
      {"JO62qz", "'JO62qz' is not a Maidenhead locator: character 6 is not A..X"},
      {"JO62qm1x", "'JO62qm1x' is not a Maidenhead locator: character 8 is not 0..9"},
      {"JO62,1,2",
       "too many commas after the locator: expected LAT,LON[,ALT_M] or a Maidenhead "
       "locator[,ALT_M]"},
      {"JO62,99999", "altitude 99999 m is beyond -500..10000 m"},
  };
  for (const BadCase& c : cases) {
    const StationReading reading = readStation(c.text);
    EXPECT_FALSE(reading.station) << c.text;
    EXPECT_EQ(reading.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace kwel
