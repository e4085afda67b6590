// SPDX-License-Identifier: GPL-3.0-or-later
// The limits file: what a line gives, why a bad one is left out, the
// encodings and the bound, and the text written back.
#include "limits/limit_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace kwel {
namespace {

constexpr int kSolarVolt = 19;    // "-Z SolarVolt"
constexpr int kCall1 = 62;        // a callsign
constexpr int kCall1LastRx = 64;  // a date row, minutes since 1970
constexpr int kElevation = 101;   // "El", a station row
constexpr double kNone = kNoHighLimit;

std::string withHeader(const std::string& lines) {
  return std::string(kLimitHeader) + "\n" + lines;
}

struct LineCase {
  const char* line;
  int row;                  // the row the line sets, -1 when it is left out
  ParameterLimits limits;   // when it is read
  const char* reason = "";  // part of the reason, when it is left out
};

class LimitLine : public testing::TestWithParam<LineCase> {};

TEST_P(LimitLine, IsReadOrLeftOutWithItsReason) {
  const LineCase& c = GetParam();
  const LimitReading reading = readLimitText(withHeader(c.line));
  ASSERT_TRUE(reading.ok()) << reading.error;
  if (c.row < 0) {
    EXPECT_TRUE(reading.limits.empty());
    EXPECT_EQ(reading.leftOut, 1);
    ASSERT_EQ(reading.badLines.size(), 1u);
    EXPECT_EQ(reading.badLines[0].line, 2);
    EXPECT_NE(reading.badLines[0].reason.find(c.reason), std::string::npos)
        << reading.badLines[0].reason;
    return;
  }
  EXPECT_EQ(reading.leftOut, 0) << (reading.badLines.empty() ? "" : reading.badLines[0].reason);
  EXPECT_EQ(reading.limits.count(), 1);
  EXPECT_EQ(reading.limits.of(c.row), c.limits);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LimitLine,
    testing::Values(
        LineCase{"-Z SolarVolt,1,2,3,4", kSolarVolt, {1, 2, 3, 4}},
        LineCase{"minus_z_solar_volt_v,1,2,3,4", kSolarVolt, {1, 2, 3, 4}},
        LineCase{" \"-Z SolarVolt\" , 1.5 ,,, 4e1", kSolarVolt, {1.5, -kNone, kNone, 40}},
        LineCase{"-Z SolarVolt,,,,+7.25", kSolarVolt, {-kNone, -kNone, kNone, 7.25}},
        LineCase{"-Z SolarVolt,-0.5,.5,5.,5", kSolarVolt, {-0.5, 0.5, 5, 5}},
        LineCase{"El,,10,,", kElevation, {-kNone, 10, kNone, kNone}},
        // Equal limits leave one value within.
        LineCase{"-Z SolarVolt,2,2,2,2", kSolarVolt, {2, 2, 2, 2}},
        LineCase{"Call1_lastRx,,2014-01-19T10:54:00Z,,24000000",
                 kCall1LastRx,
                 {-kNone, 23168814, kNone, 24000000}},
        LineCase{"-Z Solarvolt,1,2,3,4", -1, {}, "unknown parameter '-Z Solarvolt'"},
        LineCase{"Call1,1,2,3,4", -1, {}, "'Call1' is a callsign"},
        LineCase{"-Z SolarVolt,1,2,3", -1, {}, "4 cells where the header has 5"},
        LineCase{"-Z SolarVolt,1,2,3,4,", -1, {}, "6 cells"},
        LineCase{"-Z SolarVolt,1,2,3,4,5", -1, {}, "6 cells"},
        LineCase{"\"-Z SolarVolt,1,2,3,4", -1, {}, "quote is not closed"},
        LineCase{"\"-Z SolarVolt\"x,1,2,3,4", -1, {}, "quote is not closed"},
        LineCase{"-Z SolarVolt,1,2,3,abc", -1, {}, "red_high 'abc' is not a number"},
        LineCase{"-Z SolarVolt,1,2,3,4 V", -1, {}, "red_high '4 V' is not a number"},
        LineCase{"-Z SolarVolt,inf,,,", -1, {}, "red_low 'inf' is not a number"},
        LineCase{"-Z SolarVolt,,nan,,", -1, {}, "yellow_low 'nan' is not a number"},
        LineCase{"-Z SolarVolt,,,1e999,", -1, {}, "yellow_high '1e999' is not a number"},
        LineCase{"-Z SolarVolt,0x10,,,", -1, {}, "not a number"},
        LineCase{"-Z SolarVolt,+-1,,,", -1, {}, "not a number"},
        LineCase{"-Z SolarVolt,1.5.1,,,", -1, {}, "not a number"},
        LineCase{"-Z SolarVolt,2014-01-19T10:54:00Z,,,", -1, {}, "not a number"},
        LineCase{"Call1_lastRx,2014-13-19T10:54:00Z,,,", -1, {}, "not a number"},
        LineCase{"-Z SolarVolt,3,2,,", -1, {}, "red_low is above yellow_low"},
        LineCase{"-Z SolarVolt,,,5,4", -1, {}, "yellow_high is above red_high"},
        LineCase{"-Z SolarVolt,,5,4,", -1, {}, "a low limit is above a high limit"},
        LineCase{"-Z SolarVolt,5,,,4", -1, {}, "a low limit is above a high limit"}));

TEST(LimitFile, NamesEachBadLineAndUsesTheRest) {
  const LimitReading reading = readLimitText(
      "# power\n"
      "\n"
      "Parameter, Red_Low ,yellow_low,yellow_high,red_high\r\n"
      "-Z SolarVolt,1,2,3,4\r\n"
      "   # indented comment\n"
      "nothing,1,2,3,4\n"
      "minus_z_solar_volt_v,0,1,2,3\n"
      "El,,,,90\n"
      "Call2,1,,,\n"
      "\t\n"
      "daughter_aTmp,-20,-10,40,50");
  ASSERT_TRUE(reading.ok());
  EXPECT_EQ(reading.limits.count(), 3);
  EXPECT_EQ(reading.limits.of(kSolarVolt), (ParameterLimits{1, 2, 3, 4}));
  EXPECT_EQ(reading.limits.of(0), (ParameterLimits{-20, -10, 40, 50}));
  EXPECT_EQ(reading.leftOut, 3);
  ASSERT_EQ(reading.badLines.size(), 3u);
  EXPECT_EQ(reading.badLines[0].line, 6);
  EXPECT_EQ(reading.badLines[1].line, 7);
  // A parameter named twice, by either of its names.
  EXPECT_EQ(reading.badLines[1].reason, "'minus_z_solar_volt_v' again, after line 4");
  EXPECT_EQ(reading.badLines[2].line, 9);
}

TEST(LimitFile, WithoutItsHeaderTheFirstLineIsLeftOut) {
  const LimitReading reading = readLimitText("-Z SolarVolt,1,2,3,4\nEl,,,,90\n");
  ASSERT_EQ(reading.badLines.size(), 1u);
  EXPECT_EQ(reading.badLines[0].line, 1);
  EXPECT_NE(reading.badLines[0].reason.find("not the header line"), std::string::npos);
  EXPECT_TRUE(reading.limits.has(kElevation));
  EXPECT_FALSE(reading.limits.has(kSolarVolt));
}

TEST(LimitFile, ReadsUtf8WithAMarkAndLatin1AndShowsBothAsUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF" + withHeader("# temp\xC3\xA9rature\n-Z Temp,,,40,\nTemp\xC3\xA9,1,,,\n")},
      {"Latin-1", withHeader("# temp\xE9rature\n-Z Temp,,,40,\nTemp\xE9,1,,,\n")},
  };
  for (const Case& c : cases) {
    const LimitReading reading = readLimitText(c.bytes);
    EXPECT_EQ(reading.limits.count(), 1) << c.what;
    ASSERT_EQ(reading.badLines.size(), 1u) << c.what;
    EXPECT_EQ(reading.badLines[0].reason, "unknown parameter 'Temp\xC3\xA9'") << c.what;
  }
}

TEST(LimitFile, ShowsACellWithoutControlsAndCutShort) {
  const std::string name = "\x1B[31m" + std::string(60, 'x') + "\xC2\x9B";
  const LimitReading reading = readLimitText(withHeader(name + ",1,,,\n"));
  ASSERT_EQ(reading.badLines.size(), 1u);
  EXPECT_EQ(reading.badLines[0].reason, "unknown parameter '?[31m" + std::string(35, 'x') + "...'");
  const LimitReading c1 = readLimitText(withHeader("a\xC2\x9B\xC3\xA9,1,,,\n"));
  ASSERT_EQ(c1.badLines.size(), 1u);
  EXPECT_EQ(c1.badLines[0].reason, "unknown parameter 'a?\xC3\xA9'");
}

TEST(LimitFile, NamesSoManyBadLinesButCountsThemAll) {
  std::string text = withHeader("");
  for (int i = 0; i < 500; ++i) text += "nothing,1,,,\n";
  text += "El,,,,90\n";
  const LimitReading reading = readLimitText(text);
  EXPECT_EQ(reading.leftOut, 500);
  EXPECT_EQ(reading.badLines.size(), kMostNamedBadLines);
  EXPECT_TRUE(reading.limits.has(kElevation));
}

TEST(LimitFile, WritesTextThatReadsBackToTheSameLimits) {
  LimitSet limits;
  ASSERT_TRUE(limits.set(kSolarVolt, {0.1, 1.0 / 3, kNone, 7}));
  ASSERT_TRUE(limits.set(0, {-kNone, -1e-300, 1e300, kNone}));
  // Whole numbers as the table file and the check write them, not 1e+05.
  ASSERT_TRUE(limits.set(1, {-250000, -kNone, 100000, 123456789012345}));
  ASSERT_TRUE(limits.set(kCall1LastRx, {23168814, 23168814.5, kNone, kNone}));
  ASSERT_TRUE(limits.set(kElevation, {-kNone, 0, kNone, kNone}));
  EXPECT_FALSE(limits.set(kCall1, {1, 2, 3, 4}));
  EXPECT_FALSE(limits.set(kSolarVolt, {2, 1, 3, 4}));
  const std::string text = limitText(limits);
  EXPECT_EQ(text,
            "parameter,red_low,yellow_low,yellow_high,red_high\n"
            "daughter_aTmp,,-1e-300,1e+300,\n"
            "daughter_bTmp,-250000,,100000,123456789012345\n"
            "-Z SolarVolt,0.1,0.3333333333333333,,7\n"
            "Call1_lastRx,2014-01-19T10:54:00Z,23168814.5,,\n"
            "El,,0,,\n");
  const LimitReading back = readLimitText(text);
  EXPECT_EQ(back.leftOut, 0);
  EXPECT_EQ(back.limits, limits);
  EXPECT_EQ(limitText(LimitSet{}), "parameter,red_low,yellow_low,yellow_high,red_high\n");
}

// A file a person wrote, saved with the same limits, comes back byte for
// byte: its comments, spacing, quotes and unreadable lines included.
TEST(LimitFile, AFileWrittenByHandIsWrittenBackAsItWas) {
  std::ifstream in(KWEL_SAMPLES_DIR "/../tests/limits/hand-written-limits.csv", std::ios::binary);
  const std::string handWritten{std::istreambuf_iterator<char>(in), {}};
  const LimitReading reading = readLimitText(handWritten);
  ASSERT_EQ(reading.limits.count(), 3);
  ASSERT_EQ(reading.leftOut, 3);
  EXPECT_EQ(limitText(reading.limits, handWritten), handWritten);
}

// Limits written into the text of the file they replace: what changed, and
// where.
TEST(LimitFile, WritesChangedLimitsIntoTheFileTheyReplace) {
  const std::string header(kLimitHeader);
  const auto with = [](std::initializer_list<std::pair<int, ParameterLimits>> rows) {
    LimitSet limits;
    for (const auto& [row, of] : rows) EXPECT_TRUE(limits.set(row, of)) << row;
    return limits;
  };
  const LimitSet solarAndEl =
      with({{kSolarVolt, {1, 2, 3, 4}}, {kElevation, {-kNone, -kNone, kNone, 90}}});
  struct Case {
    const char* what;
    std::string before;
    LimitSet limits;
    std::string after;
  };
  const Case cases[] = {
      {"a new file", "", solarAndEl, header + "\n-Z SolarVolt,1,2,3,4\nEl,,,,90\n"},
      {"changed in place, named as the file names it",
       header + "\n# solar\n\"minus_z_solar_volt_v\" , 1,2 , 3,5\n# end\nEl,,,,90\n", solarAndEl,
       header + "\n# solar\nminus_z_solar_volt_v,1,2,3,4\n# end\nEl,,,,90\n"},
      {"a parameter without a line at the end, in table order", header + "\nEl,,,,90\n# end\n",
       with({{kElevation, {-kNone, -kNone, kNone, 90}},
             {kSolarVolt, {1, 2, 3, 4}},
             {0, {-kNone, -kNone, kNone, 50}}}),
       header + "\nEl,,,,90\n# end\ndaughter_aTmp,,,,50\n-Z SolarVolt,1,2,3,4\n"},
      {"CR LF kept, and used for a new line", header + "\r\nEl,,,,90\r\n", solarAndEl,
       header + "\r\nEl,,,,90\r\n-Z SolarVolt,1,2,3,4\r\n"},
      {"a last line without its line feed", header + "\nEl,,,,90", solarAndEl,
       header + "\nEl,,,,90\n-Z SolarVolt,1,2,3,4\n"},
      {"only comments: the header first", "# mine\n\n", solarAndEl,
       "# mine\n\n" + header + "\n-Z SolarVolt,1,2,3,4\nEl,,,,90\n"},
      {"a byte-order mark kept", "\xEF\xBB\xBF" + header + "\nEl,,,,80\n", solarAndEl,
       "\xEF\xBB\xBF" + header + "\nEl,,,,90\n-Z SolarVolt,1,2,3,4\n"},
      {"Latin-1 comments as UTF-8", "# temp\xE9rature\n" + header + "\nEl,,,,90\n", solarAndEl,
       "# temp\xC3\xA9rature\n" + header + "\nEl,,,,90\n-Z SolarVolt,1,2,3,4\n"},
      // Four empty cells rather than no line: the second El line stays a
      // repeated one instead of becoming the limits in use.
      {"limits no more", header + "\nEl,,,,90\nEl,,,,80\n", LimitSet{},
       header + "\nEl,,,,\nEl,,,,80\n"},
      {"without its header the first line stays left out", "El,,,,90\nEl,,,,80\n", solarAndEl,
       "El,,,,90\nEl,,,,90\n-Z SolarVolt,1,2,3,4\n"},
      {"an unreadable line of a parameter stays, and its limits follow at the end",
       header + "\nEl,,,,ninety\n", solarAndEl,
       header + "\nEl,,,,ninety\n-Z SolarVolt,1,2,3,4\nEl,,,,90\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = limitText(c.limits, c.before);
    EXPECT_EQ(text, c.after);
    const LimitReading before = readLimitText(c.before);
    const LimitReading back = readLimitText(text);
    EXPECT_EQ(back.limits, c.limits);
    EXPECT_EQ(back.leftOut, before.leftOut);
  }
}

class LimitFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kwel-limits-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(LimitFileOnDisk, RefusesWhatIsNoSmallRegularFile) {
  const std::filesystem::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Larger than the bound by its size, without a byte of it written.
  const std::filesystem::path sparse = write("sparse.csv", "");
  std::filesystem::resize_file(sparse, 64 * kMaxLimitFileBytes);
  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  const Case cases[] = {
      {sparse, "too large for a limits file (more than 1 MiB)"},
      {write("large.csv", withHeader(std::string(kMaxLimitFileBytes, '#'))),
       "too large for a limits file (more than 1 MiB)"},
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {folder_ / "missing.csv", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const LimitReading reading = readLimitFile(c.path);
    EXPECT_EQ(reading.error, c.error) << c.path;
    EXPECT_TRUE(reading.limits.empty());
  }
  const std::string atTheBound =
      withHeader("El,,,,90\n") + std::string(kMaxLimitFileBytes - 60, '#');
  const LimitReading full =
      readLimitFile(write("full.csv", atTheBound.substr(0, kMaxLimitFileBytes)));
  EXPECT_TRUE(full.ok()) << full.error;
  EXPECT_TRUE(full.limits.has(kElevation));
}

TEST(LimitFile, TheShippedExampleIsReadWhole) {
  const LimitReading reading = readLimitFile(KWEL_SAMPLES_DIR "/../data/limits.example.csv");
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.leftOut, 0) << (reading.badLines.empty() ? "" : reading.badLines[0].reason);
  EXPECT_TRUE(reading.limits.has(parameterRowNamed("fuelGauge1Volt")));
  EXPECT_TRUE(reading.limits.has(parameterRowNamed("-Z Temp")));
}

}  // namespace
}  // namespace kwel
