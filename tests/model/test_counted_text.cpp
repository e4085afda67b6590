// SPDX-License-Identifier: GPL-3.0-or-later
// Counts in words, and the counted problems a load and a live session tell.
#include "model/counted_text.h"

#include <gtest/gtest.h>

namespace kwel {
namespace {

// Only a count of exactly 1 takes the singular noun and "was"; zero, two and negative counts take
// the plural and "were". Counts beyond the 32-bit range, such as five billion, still get the
// English thousands commas.
TEST(CountedText, TheWordsThatFitTheCountInTheLocale) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct Case {
    std::int64_t count;
    const char16_t* text;
    const char16_t* verb;
  };
  const Case cases[] = {
      {0, u"0 beacons", u"were"},          {1, u"1 beacon", u"was"},
      {2, u"2 beacons", u"were"},          {-1, u"-1 beacons", u"were"},
      {12345, u"12,345 beacons", u"were"}, {5'000'000'000, u"5,000,000,000 beacons", u"were"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(countedText(c.count, u"beacon", u"beacons", english), QString::fromUtf16(c.text));
    EXPECT_EQ(wasOrWere(c.count), QString::fromUtf16(c.verb));
  }
  // The German locale groups thousands with a dot, so 2000 reads "2.000". The plural phrase is
  // used as given, verb and all.
  EXPECT_EQ(countedText(2000, u"value is", u"values are", QLocale(QLocale::German)),
            u"2.000 values are");
  EXPECT_EQ(lateTimeStampsText(1, english), u"1 time stamp beyond the year 9999");
  EXPECT_EQ(overlongFramesText(3, english), u"3 frames over 64 KiB");
}

}  // namespace
}  // namespace kwel
