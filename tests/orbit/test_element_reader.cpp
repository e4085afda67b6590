// SPDX-License-Identifier: GPL-3.0-or-later
// The element readers: TLE in its fixed columns and OMM JSON, the values
// they read, the warning of a wrong checksum and the errors of malformed
// fields by line and column, the choice of a set, the kind told by content,
// both forms of the same elements propagating alike, and files that are too
// large or not text refused without reading them whole.
#include "orbit/element_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "orbit/omm_reader.h"
#include "orbit/sgp4.h"
#include "orbit/tle_reader.h"

namespace kwel {
namespace {

const std::string kIssLine1 =
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const std::string kIssLine2 =
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
const std::string kMolniyaLine1 =
    "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813";
const std::string kMolniyaLine2 =
    "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656";

// The same elements as OMM JSON objects, numbers in both spellings.
const std::string kIssOmm = R"json({
  "OBJECT_NAME": "ISS (ZARYA)", "OBJECT_ID": "1998-067A", "NORAD_CAT_ID": 25544,
  "EPOCH": "2008-09-20T12:25:40.104192", "MEAN_MOTION": 15.72125391,
  "ECCENTRICITY": 0.0006703, "INCLINATION": 51.6416, "RA_OF_ASC_NODE": 247.4627,
  "ARG_OF_PERICENTER": 130.5360, "MEAN_ANOMALY": 325.0288, "EPHEMERIS_TYPE": 0,
  "CLASSIFICATION_TYPE": "U", "ELEMENT_SET_NO": 292, "REV_AT_EPOCH": 56353,
  "BSTAR": -1.1606e-5, "MEAN_MOTION_DOT": -2.182e-5, "MEAN_MOTION_DDOT": 0})json";
const std::string kMolniyaOmm = R"json({
  "OBJECT_NAME": "MOLNIYA 2-14", "NORAD_CAT_ID": "8195", "EPOCH": "2006-06-25T07:58:18.143616",
  "MEAN_MOTION": "2.00491383", "ECCENTRICITY": "0.6877146", "INCLINATION": "64.1586",
  "RA_OF_ASC_NODE": "279.0717", "ARG_OF_PERICENTER": "264.7651", "MEAN_ANOMALY": "20.2257",
  "BSTAR": "0.00011873", "MEAN_MOTION_DOT": "9.9e-7", "MEAN_MOTION_DDOT": "0",
  "extra": {"nested": [1, [2, {"x": null}], true], "text": "\"}]"}})json";

std::string lines(std::initializer_list<std::string> parts, const char* end = "\n") {
  std::string text;
  for (const std::string& line : parts) text += line + end;
  return text;
}

// line with its text from a 1-based column on replaced.
std::string replaced(std::string line, std::size_t column, std::string_view text) {
  line.replace(column - 1, text.size(), text);
  return line;
}

// line with its checksum made right again.
std::string checked(std::string line) {
  int sum = 0;
  for (std::size_t i = 0; i < 68; ++i) {
    if (std::isdigit(static_cast<unsigned char>(line[i]))) sum += line[i] - '0';
    if (line[i] == '-') ++sum;
  }
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

TEST(TleReader, ReadsTheValuesOfTheFixedColumns) {
  const ElementReading reading = readTleText(lines({"ISS (ZARYA)", kIssLine1, kIssLine2}));
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_TRUE(reading.warnings.empty());
  ASSERT_EQ(reading.elements.size(), 1u);
  const OrbitalElements& e = reading.elements.front();
  EXPECT_EQ(e.name, "ISS (ZARYA)");
  EXPECT_EQ(e.catalogueNumber, 25544);
  // 2008-01-01 is JD 2454466.5; day 264 begins 263 days later.
  EXPECT_DOUBLE_EQ(e.epochJulianDay, 2454466.5 + 263);
  EXPECT_NEAR(e.epochJulianDayFraction, 0.51782528, 1e-12);
  EXPECT_DOUBLE_EQ(e.meanMotionDotRevPerDay2, -0.00002182);
  EXPECT_DOUBLE_EQ(e.meanMotionDdotRevPerDay3, 0.0);
  EXPECT_DOUBLE_EQ(e.bstarPerEarthRadius, -0.11606e-4);
  EXPECT_DOUBLE_EQ(e.inclinationDeg, 51.6416);
  EXPECT_DOUBLE_EQ(e.raanDeg, 247.4627);
  EXPECT_DOUBLE_EQ(e.eccentricity, 0.0006703);
  EXPECT_DOUBLE_EQ(e.argumentOfPerigeeDeg, 130.5360);
  EXPECT_DOUBLE_EQ(e.meanAnomalyDeg, 325.0288);
  EXPECT_DOUBLE_EQ(e.meanMotionRevPerDay, 15.72125391);
}

// A case's "what" names it, in the test's name and when it fails.
template <class Case>
requires requires(Case c) {
  c.what;
}
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

// A case's "what" as a test name.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.what;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

struct GoodTle {
  const char* what;
  std::string text;
  std::vector<std::string> names;
  std::vector<std::int64_t> numbers;
  std::size_t warnings = 0;
};

class TleReaderGood : public ::testing::TestWithParam<GoodTle> {};

TEST_P(TleReaderGood, ReadsEverySet) {
  const GoodTle& c = GetParam();
  const ElementReading reading = readTleText(c.text);
  ASSERT_TRUE(reading.ok()) << reading.error;
  ASSERT_EQ(reading.elements.size(), c.names.size());
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    EXPECT_EQ(reading.elements[i].name, c.names[i]);
    EXPECT_EQ(reading.elements[i].catalogueNumber, c.numbers[i]);
  }
  EXPECT_EQ(reading.warnings.size(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TleReaderGood,
    ::testing::Values(
        GoodTle{"two lines", lines({kIssLine1, kIssLine2}), {""}, {25544}},
        GoodTle{"name line with 0",
                lines({"0 ISS (ZARYA)  ", kIssLine1, kIssLine2}),
                {"ISS (ZARYA)"},
                {25544}},
        GoodTle{"bom, crlf, blank lines, many sets",
                "\xEF\xBB\xBF\r\n" +
                    lines({"ISS", kIssLine1, kIssLine2, "", "  ", kMolniyaLine1, kMolniyaLine2,
                           "MOLNIYA 2-14", kMolniyaLine1, kMolniyaLine2},
                          "\r\n"),
                {"ISS", "", "MOLNIYA 2-14"},
                {25544, 8195, 8195}},
        GoodTle{"no line end at the end", kIssLine1 + "\n" + kIssLine2, {""}, {25544}},
        GoodTle{"alpha-5 catalogue numbers",
                lines({checked(replaced(kIssLine1, 3, "A0001")),
                       checked(replaced(kIssLine2, 3, "A0001")),
                       checked(replaced(kIssLine1, 3, "Z9999")),
                       checked(replaced(kIssLine2, 3, "Z9999"))}),
                {"", ""},
                {100001, 339999}},
        GoodTle{"no checksum column",
                lines({kIssLine1.substr(0, 68), kIssLine2.substr(0, 68)}),
                {""},
                {25544},
                2}),
    caseName<GoodTle>);

TEST(TleReader, AWrongChecksumIsAWarningNamingItsLineInTheFile) {
  const std::string text = lines({"", "ISS", replaced(kIssLine1, 69, "3"), kIssLine2, "",
                                  kMolniyaLine1, replaced(kMolniyaLine2, 69, "x")});
  const ElementReading reading = readTleText(text);
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.elements.size(), 2u);
  ASSERT_EQ(reading.warnings.size(), 2u);
  EXPECT_EQ(reading.warnings[0], "line 3: wrong checksum 3 (the line gives 7)");
  EXPECT_EQ(reading.warnings[1], "line 7, column 69: checksum is not a digit");
}

TEST(TleReader, ADashCountsOneInTheChecksum) {
  // Line 1 holds four '-' signs: without them its checksum would be 3.
  const ElementReading reading = readTleText(lines({kIssLine1, kIssLine2}));
  ASSERT_TRUE(reading.ok());
  EXPECT_TRUE(reading.warnings.empty());
}

struct BadTle {
  const char* what;
  std::string text;
  std::string error;
};

// The sets start on line 3 (a name, then a blank line), so that the errors
// name lines of the file.
std::string issAt3(const std::string& line1, const std::string& line2) {
  return lines({"ISS", "", line1, line2});
}

class TleReaderBad : public ::testing::TestWithParam<BadTle> {};

TEST_P(TleReaderBad, NamesTheLineColumnAndField) {
  const ElementReading reading = readTleText(GetParam().text);
  EXPECT_FALSE(reading.ok());
  EXPECT_TRUE(reading.elements.empty());
  EXPECT_EQ(reading.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TleReaderBad,
    ::testing::Values(
        BadTle{"catalogue", issAt3(replaced(kIssLine1, 3, "2554$"), kIssLine2),
               "line 3, column 3: catalogue number is not a number"},
        BadTle{"catalogue differs", issAt3(kIssLine1, replaced(kIssLine2, 3, "25545")),
               "line 4, column 3: catalogue number 25545 differs from line 3's 25544"},
        BadTle{"catalogue differs, a tab after it",
               issAt3(kIssLine1, replaced(kIssLine2, 3, "2554\t")),
               "line 4, column 3: catalogue number 2554 differs from line 3's 25544"},
        BadTle{"epoch year", issAt3(replaced(kIssLine1, 19, "O8"), kIssLine2),
               "line 3, column 19: epoch year is not a number"},
        BadTle{"epoch day", issAt3(replaced(kIssLine1, 21, "264.5178252x"), kIssLine2),
               "line 3, column 21: epoch day is not a number"},
        BadTle{"epoch day range", issAt3(replaced(kIssLine1, 21, "367.00000000"), kIssLine2),
               "line 3, column 21: epoch day out of range"},
        BadTle{"first derivative", issAt3(replaced(kIssLine1, 34, "-.0000 182"), kIssLine2),
               "line 3, column 34: first derivative of the mean motion is not a number"},
        BadTle{"second derivative", issAt3(replaced(kIssLine1, 45, " 00000?0"), kIssLine2),
               "line 3, column 45: second derivative of the mean motion is not a number"},
        BadTle{"bstar", issAt3(replaced(kIssLine1, 54, "-11606-x"), kIssLine2),
               "line 3, column 54: BSTAR drag term is not a number"},
        BadTle{"inclination", issAt3(kIssLine1, replaced(kIssLine2, 9, " 51,6416")),
               "line 4, column 9: inclination is not a number"},
        BadTle{"node", issAt3(kIssLine1, replaced(kIssLine2, 18, "247.4.27")),
               "line 4, column 18: right ascension of the ascending node is not a number"},
        BadTle{"eccentricity", issAt3(kIssLine1, replaced(kIssLine2, 27, "0.06703")),
               "line 4, column 27: eccentricity is not a number"},
        BadTle{"perigee", issAt3(kIssLine1, replaced(kIssLine2, 35, "        ")),
               "line 4, column 35: argument of perigee is not a number"},
        BadTle{"mean anomaly", issAt3(kIssLine1, replaced(kIssLine2, 44, "325.02e8")),
               "line 4, column 44: mean anomaly is not a number"},
        BadTle{"mean motion", issAt3(kIssLine1, replaced(kIssLine2, 53, "15.7212539-")),
               "line 4, column 53: mean motion is not a number"},
        BadTle{"inclination range", issAt3(kIssLine1, replaced(kIssLine2, 9, "181.6416")),
               "line 4: inclination out of range"},
        BadTle{"short line", issAt3(kIssLine1, kIssLine2.substr(0, 40)),
               "line 4: 40 characters, a TLE line has 69"},
        BadTle{"line 2 missing", lines({kIssLine1, "", kMolniyaLine1}),
               "line 3: expected line 2 of the set begun on line 1"},
        BadTle{"line 2 at the end", lines({"ISS", kIssLine1}),
               "line 2: the set is cut: the text ends after its line 1"},
        BadTle{"line 2 after blanks at the end", lines({kIssLine1, "", "  "}),
               "line 1: the set is cut: the text ends after its line 1"},
        BadTle{"line 2 alone", lines({kIssLine2, kIssLine1}),
               "line 1: line 2 of a set without its line 1"},
        BadTle{"name alone", lines({kIssLine1, kIssLine2, "", "ISS"}),
               "line 4: the name 'ISS' is not followed by the lines of its set"},
        BadTle{"two names", lines({"ISS", "ZARYA", kIssLine1, kIssLine2}),
               "line 1: the name 'ISS' is not followed by the lines of its set"},
        BadTle{"control characters", lines({"ISS\x01", kIssLine1, kIssLine2}),
               "line 1, column 4: not text (a control character) in what would be a name line"},
        // A C1 control (CSI) is no byte below 0x20: the name is read, and
        // shown without it.
        BadTle{"C1 control in a name alone",
               lines({kIssLine1, kIssLine2,
                      "ISS\xc2\x9b"
                      "2J"}),
               "line 3: the name 'ISS?2J' is not followed by the lines of its set"},
        BadTle{"no sets", "\n \r\n", "no element sets in the text"}),
    caseName<BadTle>);

TEST(TleReader, TwoDigitYearsFrom57AreOfThe1900s) {
  const auto epochYearOf = [](const char* yy) {
    const ElementReading reading = readTleText(lines({replaced(kIssLine1, 19, yy), kIssLine2}));
    EXPECT_TRUE(reading.ok()) << reading.error;
    // Julian dates of 1 January 1957, 2000 and 2056 at 0 h.
    return reading.elements.front().epochJulianDay - 263;
  };
  EXPECT_DOUBLE_EQ(epochYearOf("57"), 2435839.5);
  EXPECT_DOUBLE_EQ(epochYearOf("99"), 2451179.5);
  EXPECT_DOUBLE_EQ(epochYearOf("00"), 2451544.5);
  EXPECT_DOUBLE_EQ(epochYearOf("56"), 2471998.5);
}

TEST(OmmReader, ReadsOneObjectOrAnArrayWhateverElseTheyHold) {
  const ElementReading one = readOmmJson(kIssOmm);
  ASSERT_TRUE(one.ok()) << one.error;
  ASSERT_EQ(one.elements.size(), 1u);
  const ElementReading tle = readTleText(lines({"ISS (ZARYA)", kIssLine1, kIssLine2}));
  const OrbitalElements& a = one.elements.front();
  const OrbitalElements& b = tle.elements.front();
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.catalogueNumber, b.catalogueNumber);
  EXPECT_DOUBLE_EQ(a.epochJulianDay, b.epochJulianDay);
  EXPECT_NEAR(a.epochJulianDayFraction, b.epochJulianDayFraction, 1e-11);
  EXPECT_DOUBLE_EQ(a.bstarPerEarthRadius, b.bstarPerEarthRadius);
  EXPECT_DOUBLE_EQ(a.meanMotionDotRevPerDay2, b.meanMotionDotRevPerDay2);

  const ElementReading many = readOmmJson("\xEF\xBB\xBF [" + kIssOmm + ",\n" + kMolniyaOmm + "]");
  ASSERT_TRUE(many.ok()) << many.error;
  ASSERT_EQ(many.elements.size(), 2u);
  EXPECT_EQ(many.elements[1].name, "MOLNIYA 2-14");
  EXPECT_EQ(many.elements[1].catalogueNumber, 8195);
  EXPECT_DOUBLE_EQ(many.elements[1].eccentricity, 0.6877146);
}

struct BadOmm {
  const char* what;
  std::string text;
  std::string error;
};

class OmmReaderBad : public ::testing::TestWithParam<BadOmm> {};

TEST_P(OmmReaderBad, SaysWhereAndWhat) {
  const ElementReading reading = readOmmJson(GetParam().text);
  EXPECT_FALSE(reading.ok());
  EXPECT_TRUE(reading.elements.empty());
  EXPECT_EQ(reading.error, GetParam().error);
}

std::string issWithout(const std::string& key, std::string text = kIssOmm) {
  const std::size_t at = text.find("\"" + key + "\"");
  text.replace(at, key.size() + 2, "\"x" + key + "\"");
  return text;
}

std::string issWith(const std::string& key, const std::string& value) {
  std::string text = kIssOmm;
  const std::size_t at = text.find("\"" + key + "\": ") + key.size() + 4;
  text.replace(at, text.find_first_of(",}", at) - at, value);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OmmReaderBad,
    ::testing::Values(
        BadOmm{"missing key", "[" + kMolniyaOmm + "," + issWithout("MEAN_ANOMALY") + "]",
               "object 2 (ISS (ZARYA)): no MEAN_ANOMALY"},
        BadOmm{"missing catalogue number", issWithout("NORAD_CAT_ID"),
               "object 1 (ISS (ZARYA)): no NORAD_CAT_ID"},
        BadOmm{"not a number", issWith("INCLINATION", "\"51.6416deg\""),
               "object 1 (ISS (ZARYA)): INCLINATION is not a number"},
        BadOmm{"object value", issWith("BSTAR", "{}"),
               "line 7, column 12: BSTAR is neither a number nor a string"},
        BadOmm{"epoch", issWith("EPOCH", "\"2008-09-20 12:25:40\""),
               "object 1 (ISS (ZARYA)): EPOCH is not a time such as 2024-01-02T03:04:05.123456"},
        BadOmm{"range", issWith("ECCENTRICITY", "1.5"),
               "object 1 (ISS (ZARYA)): eccentricity out of range"},
        BadOmm{"syntax", "[" + kIssOmm + "\n,, ]", "line 8, column 2: expected an object ('{')"},
        BadOmm{"unterminated", R"([{"OBJECT_NAME": "ISS)",
               "line 1, column 22: the text ends inside a string"},
        BadOmm{"trailing", kIssOmm + " x",
               "line 7, column 77: more after the end of the JSON value"},
        BadOmm{"deep", R"({"a": )" + std::string(40, '[') + std::string(40, ']') + "}",
               "line 1, column 38: nested too deep"},
        BadOmm{"very deep", R"({"a": )" + std::string(1000000, '['),
               "line 1, column 38: nested too deep"},
        BadOmm{"empty array", "[ ]", "line 1, column 4: no element sets in the JSON"},
        // Cut at 200 bytes this would read as 1.5149.
        BadOmm{"long number", issWith("MEAN_MOTION", "15.14893217" + std::string(200, '0') + "e1"),
               "line 3, column 57: MEAN_MOTION is too long (more than 200 bytes)"},
        BadOmm{"long number text",
               issWith("MEAN_MOTION", "\"15.14893217" + std::string(200, '0') + "e1\""),
               "line 3, column 57: MEAN_MOTION is too long (more than 200 bytes)"},
        BadOmm{"long name", issWith("OBJECT_NAME", "\"" + std::string(201, 'x') + "\""),
               "line 2, column 18: OBJECT_NAME is too long (more than 200 bytes)"},
        BadOmm{"six-digit catalogue number beyond Z9999", issWith("NORAD_CAT_ID", "340000"),
               "object 1 (ISS (ZARYA)): NORAD_CAT_ID is not a catalogue number from 0 to "
               "339999"},
        BadOmm{"seven digits", issWith("NORAD_CAT_ID", "\"0025544\""),
               "object 1 (ISS (ZARYA)): NORAD_CAT_ID is not a catalogue number from 0 to "
               "339999"},
        // ESC ] 0;...BEL retitles a terminal, ESC [2J clears it.
        BadOmm{"control characters in the name",
               issWithout("BSTAR",
                          issWith("OBJECT_NAME", R"("\u001b]0;owned\u0007\u001b[2J\u009b1m")")),
               "object 1 (?]0;owned??[2J?1m): no BSTAR"}),
    caseName<BadOmm>);

TEST(ElementReader, TellsTheKindByTheFirstByte) {
  const ElementReading omm = readElementText("\xEF\xBB\xBF \r\n\t" + kIssOmm);
  ASSERT_TRUE(omm.ok()) << omm.error;
  EXPECT_EQ(omm.elements.front().name, "ISS (ZARYA)");
  const ElementReading tle = readElementText(lines({"", "ISS", kIssLine1, kIssLine2}));
  ASSERT_TRUE(tle.ok()) << tle.error;
  EXPECT_EQ(tle.elements.front().name, "ISS");
  // A TLE name line may not begin like JSON; then the JSON reader says so.
  EXPECT_EQ(readElementText(lines({"[ISS]", kIssLine1, kIssLine2})).error,
            "line 1, column 2: expected an object ('{')");
  EXPECT_EQ(readElementText(std::string("1 25544\0junk", 12)).error,
            "binary data, no element sets (a zero byte at offset 7)");
}

TEST(ElementReader, ChoosesBySetNameOrCatalogueNumber) {
  const ElementReading reading = readElementText(
      lines({"ISS (ZARYA)", kIssLine1, kIssLine2, "MOLNIYA 2-14", kMolniyaLine1, kMolniyaLine2}));
  ASSERT_TRUE(reading.ok());
  const auto nameOf = [&reading](std::string_view wanted) -> std::string {
    const auto chosen = chooseElements(reading.elements, wanted);
    if (const auto* error = std::get_if<std::string>(&chosen)) return "error: " + *error;
    return std::get<OrbitalElements>(chosen).name;
  };
  EXPECT_EQ(nameOf(""), "ISS (ZARYA)");
  EXPECT_EQ(nameOf("  molniya 2-14 "), "MOLNIYA 2-14");
  EXPECT_EQ(nameOf("8195"), "MOLNIYA 2-14");
  EXPECT_EQ(nameOf("08195"), "MOLNIYA 2-14");
  EXPECT_EQ(nameOf("25544"), "ISS (ZARYA)");
  EXPECT_EQ(nameOf("ISS"), "error: no element set named or numbered 'ISS' among the 2 read");
  EXPECT_EQ(nameOf("\x1b]0;x\x07"),
            "error: no element set named or numbered '?]0;x?' among the 2 read");
  EXPECT_EQ(nameOf("12345"), "error: no element set named or numbered '12345' among the 2 read");
}

// Numbers from 100000 on: the TLE's alpha-5 form and the digits of OMM
// and of a choice by number are the same number.
TEST(ElementReader, ReadsCatalogueNumbersAlikeInBothForms) {
  const std::string tle = lines({"ALPHA", checked(replaced(kIssLine1, 3, "A1234")),
                                 checked(replaced(kIssLine2, 3, "A1234"))});
  const ElementReading fromTle = readElementText(tle);
  ASSERT_TRUE(fromTle.ok()) << fromTle.error;
  const ElementReading fromOmm = readElementText("[" + issWith("NORAD_CAT_ID", "101234") + "," +
                                                 issWith("NORAD_CAT_ID", "\"Z9999\"") + "]");
  ASSERT_TRUE(fromOmm.ok()) << fromOmm.error;
  ASSERT_EQ(fromOmm.elements.size(), 2u);
  EXPECT_EQ(fromTle.elements.front().catalogueNumber, 101234);
  EXPECT_EQ(fromOmm.elements[0].catalogueNumber, 101234);
  EXPECT_EQ(fromOmm.elements[1].catalogueNumber, 339999);
  for (const ElementReading* reading : {&fromTle, &fromOmm}) {
    for (const char* wanted : {"101234", "A1234"}) {
      const auto chosen = chooseElements(reading->elements, wanted);
      ASSERT_TRUE(std::holds_alternative<OrbitalElements>(chosen)) << wanted;
      EXPECT_EQ(std::get<OrbitalElements>(chosen).catalogueNumber, 101234) << wanted;
    }
  }
  struct Case {
    const char* text;
    std::int64_t number;
  };
  for (const Case& c : {Case{"5", 5}, Case{"00005", 5}, Case{"025544", 25544}, Case{"99999", 99999},
                        Case{"100000", 100000}, Case{"A0000", 100000}, Case{"H9999", 179999},
                        Case{"J0000", 180000}, Case{"Z9999", 339999}, Case{"339999", 339999},
                        Case{"340000", -1}, Case{"I0000", -1}, Case{"O1234", -1}, Case{"a1234", -1},
                        Case{"A123", -1}, Case{"0000005", -1}, Case{"", -1}, Case{"-5", -1}})
    EXPECT_EQ(catalogueNumberOf(c.text), c.number) << c.text;
}

TEST(ElementReader, TleAndOmmOfTheSameElementsPropagateAlike) {
  for (const auto& [tleText, ommText] :
       {std::pair{lines({kIssLine1, kIssLine2}), kIssOmm},
        std::pair{lines({kMolniyaLine1, kMolniyaLine2}), kMolniyaOmm}}) {
    const ElementReading tle = readElementText(tleText);
    const ElementReading omm = readElementText(ommText);
    ASSERT_TRUE(tle.ok() && omm.ok()) << tle.error << omm.error;
    const auto fromTle = Sgp4Propagator::create(tle.elements.front());
    const auto fromOmm = Sgp4Propagator::create(omm.elements.front());
    ASSERT_TRUE(std::holds_alternative<Sgp4Propagator>(fromTle));
    ASSERT_TRUE(std::holds_alternative<Sgp4Propagator>(fromOmm));
    for (double minutes : {0.0, 90.0, -1440.0, 10000.0}) {
      const Sgp4Result a = std::get<Sgp4Propagator>(fromTle).at(minutes);
      const Sgp4Result b = std::get<Sgp4Propagator>(fromOmm).at(minutes);
      ASSERT_TRUE(a.ok() && b.ok());
      EXPECT_NEAR(a.state.positionKm.x, b.state.positionKm.x, 1e-6) << minutes;
      EXPECT_NEAR(a.state.positionKm.y, b.state.positionKm.y, 1e-6) << minutes;
      EXPECT_NEAR(a.state.positionKm.z, b.state.positionKm.z, 1e-6) << minutes;
      EXPECT_NEAR(a.state.velocityKmPerSecond.x, b.state.velocityKmPerSecond.x, 1e-9);
    }
  }
}

// A folder of its own under the system's temporary folder, removed after.
class ElementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwel-elements-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(ElementFile, ReadsASmallFile) {
  const ElementReading reading = readElementFile(write("iss.tle", lines({kIssLine1, kIssLine2})));
  ASSERT_TRUE(reading.ok()) << reading.error;
  EXPECT_EQ(reading.elements.front().catalogueNumber, 25544);
  EXPECT_EQ(readElementFile(dir_ / "missing.tle").error, "No such file or directory");
  EXPECT_EQ(readElementFile(dir_).error, "not a regular file");
}

TEST_F(ElementFile, RefusesAHugeFileUnreadAndBinaryJunk) {
  // 100 MB of holes: reading it all would take long and 100 MB of memory.
  const std::filesystem::path huge = write("huge.tle", lines({kIssLine1, kIssLine2}));
  std::filesystem::resize_file(huge, 100'000'000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readElementFile(huge).error, "too large for element sets (more than 4 MiB)");
  // 4 MiB exactly is still read; a byte more is not.
  const std::filesystem::path limit = write("limit.tle", "");
  std::filesystem::resize_file(limit, kMaxElementFileBytes);
  EXPECT_EQ(readElementFile(limit).error, "binary data, no element sets (a zero byte at offset 0)");
  std::filesystem::resize_file(limit, kMaxElementFileBytes + 1);
  EXPECT_EQ(readElementFile(limit).error, "too large for element sets (more than 4 MiB)");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  const std::filesystem::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(readElementFile(fifo).error, "not a regular file");
}

}  // namespace
}  // namespace kwel
