// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed columns of the two TLE lines, read field by field; each error
// names the line of the text, the field's first column and the field.
#include "orbit/tle_reader.h"

#include <cstdio>
#include <optional>
#include <string>

#include "decode/control_characters.h"
#include "decode/utc_time.h"
#include "orbit/element_fields.h"

namespace kwel {
namespace {

using element_fields::decimal;
using element_fields::trimmed;

constexpr std::size_t kLineLength = 69;
constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxWarnings = 100;

struct Line {
  std::string_view text;
  int number = 0;  // 1-based, in the whole text
};

// The text's lines, without the byte-order mark and the line ends.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
  }

  // The next line that is not blank, or nothing at the end.
  std::optional<Line> nextNonBlank() {
    while (!rest_.empty()) {
      const std::size_t end = rest_.find('\n');
      std::string_view line = rest_.substr(0, end);
      rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
      ++number_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!trimmed(line).empty()) return Line{line, number_};
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
  int number_ = 0;
};

struct Field {
  std::size_t column;  // 1-based
  std::size_t width;
  const char* name;
};

constexpr Field kCatalogueNumber{3, 5, "catalogue number"};
constexpr Field kEpochYear{19, 2, "epoch year"};
constexpr Field kEpochDay{21, 12, "epoch day"};
constexpr Field kMeanMotionDot{34, 10, "first derivative of the mean motion"};
constexpr Field kMeanMotionDdot{45, 8, "second derivative of the mean motion"};
constexpr Field kBstar{54, 8, "BSTAR drag term"};
constexpr Field kInclination{9, 8, "inclination"};
constexpr Field kRaan{18, 8, "right ascension of the ascending node"};
constexpr Field kEccentricity{27, 7, "eccentricity"};
constexpr Field kArgumentOfPerigee{35, 8, "argument of perigee"};
constexpr Field kMeanAnomaly{44, 8, "mean anomaly"};
constexpr Field kMeanMotion{53, 11, "mean motion"};

std::string at(const Line& line, std::size_t column) {
  return "line " + std::to_string(line.number) + ", column " + std::to_string(column) + ": ";
}

std::string at(const Line& line) {
  return "line " + std::to_string(line.number) + ": ";
}

// The sum of the digits of columns 1 to 68, a '-' counting 1, modulo 10.
int checksumOf(std::string_view line) {
  int sum = 0;
  for (std::size_t i = 0; i < kLineLength - 1 && i < line.size(); ++i) {
    if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
    if (line[i] == '-') ++sum;
  }
  return sum % 10;
}

// A number as the TLE writes it: no exponent.
std::optional<double> plainDecimal(std::string_view text) {
  if (text.find_first_of("eE") != std::string_view::npos) return std::nullopt;
  return decimal(text);
}

// "±MMMMM±E": a fraction with its decimal point implied before the digits,
// and a power of ten. All blanks read as zero.
std::optional<double> impliedExponent(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return 0.0;
  std::string number;
  if (text.front() == '+' || text.front() == '-') {
    number += text.front();
    text.remove_prefix(1);
  }
  if (text.size() < 3) return std::nullopt;
  const char exponentSign = text[text.size() - 2];
  if (exponentSign != '+' && exponentSign != '-') return std::nullopt;
  const std::string_view mantissa = text.substr(0, text.size() - 2);
  for (char c : mantissa) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  number += "0.";
  number += mantissa;
  number += 'e';
  number += exponentSign;
  number += text.back();
  return decimal(number);
}

// Digits only (blanks before them allowed): "0001234" is 0.0001234.
std::optional<double> impliedPoint(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return decimal("0." + std::string(text));
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// One set from its two lines (and name); errors and warnings as text.
class SetReader {
 public:
  explicit SetReader(std::vector<std::string>& warnings) : warnings_(warnings) {}

  std::optional<OrbitalElements> read(std::string_view name, const Line& line1, const Line& line2) {
    if (!lineUsable(line1) || !lineUsable(line2)) return std::nullopt;
    OrbitalElements e;
    e.name = std::string(name);
    const std::int64_t number1 = catalogueNumber(line1);
    const std::int64_t number2 = catalogueNumber(line2);
    if (number1 < 0 || number2 < 0) return std::nullopt;
    if (number1 != number2) {
      // Blanks (tabs too) around the numbers are left out.
      return fail(at(line2, kCatalogueNumber.column) + "catalogue number " +
                  std::string(trimmed(field(line2, kCatalogueNumber))) + " differs from line " +
                  std::to_string(line1.number) + "'s " +
                  std::string(trimmed(field(line1, kCatalogueNumber))));
    }
    e.catalogueNumber = number1;
    if (!readEpoch(line1, e)) return std::nullopt;
    const auto dot = number(line1, kMeanMotionDot, plainDecimal);
    const auto ddot = number(line1, kMeanMotionDdot, impliedExponent);
    const auto bstar = number(line1, kBstar, impliedExponent);
    const auto inclination = number(line2, kInclination, plainDecimal);
    const auto raan = number(line2, kRaan, plainDecimal);
    const auto eccentricity = number(line2, kEccentricity, impliedPoint);
    const auto argp = number(line2, kArgumentOfPerigee, plainDecimal);
    const auto meanAnomaly = number(line2, kMeanAnomaly, plainDecimal);
    const auto meanMotion = number(line2, kMeanMotion, plainDecimal);
    if (!error.empty()) return std::nullopt;
    e.meanMotionDotRevPerDay2 = *dot;
    e.meanMotionDdotRevPerDay3 = *ddot;
    e.bstarPerEarthRadius = *bstar;
    e.inclinationDeg = *inclination;
    e.raanDeg = *raan;
    e.eccentricity = *eccentricity;
    e.argumentOfPerigeeDeg = *argp;
    e.meanAnomalyDeg = *meanAnomaly;
    e.meanMotionRevPerDay = *meanMotion;
    if (const auto bad = element_fields::valueOutOfRange(e)) {
      return fail(at(line2) + std::string(*bad) + " out of range");
    }
    return e;
  }

  std::string error;

 private:
  std::nullopt_t fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return std::nullopt;
  }

  void warn(std::string text) {
    if (warnings_.size() < kMaxWarnings) {
      warnings_.push_back(std::move(text));
    } else if (warnings_.size() == kMaxWarnings) {
      warnings_.push_back("more warnings left out");
    }
  }

  static std::string_view field(const Line& line, const Field& f) {
    return line.text.substr(f.column - 1, f.width);
  }

  // Long enough for its fields; the checksum checked when there is one.
  bool lineUsable(const Line& line) {
    if (line.text.size() < kLineLength - 1) {
      fail(at(line) + std::to_string(line.text.size()) + " characters, a TLE line has " +
           std::to_string(kLineLength));
      return false;
    }
    if (line.text.size() == kLineLength - 1) {
      warn(at(line) + "no checksum");
      return true;
    }
    const char given = line.text[kLineLength - 1];
    if (given < '0' || given > '9') {
      warn(at(line, kLineLength) + "checksum is not a digit");
    } else if (given - '0' != checksumOf(line.text)) {
      warn(at(line) + "wrong checksum " + std::string(1, given) + " (the line gives " +
           std::to_string(checksumOf(line.text)) + ")");
    }
    return true;
  }

  template <class Parse>
  std::optional<double> number(const Line& line, const Field& f, Parse parse) {
    const auto value = parse(trimmed(field(line, f)));
    if (!value) fail(at(line, f.column) + f.name + " is not a number");
    return value;
  }

  std::int64_t catalogueNumber(const Line& line) {
    // Numbers below 10000 may come without their leading zeros.
    const std::int64_t value = catalogueNumberOf(trimmed(field(line, kCatalogueNumber)));
    if (value < 0) fail(at(line, kCatalogueNumber.column) + "catalogue number is not a number");
    return value;
  }

  bool readEpoch(const Line& line, OrbitalElements& e) {
    const std::string_view yearText = field(line, kEpochYear);
    if (yearText[0] < '0' || yearText[0] > '9' || yearText[1] < '0' || yearText[1] > '9') {
      fail(at(line, kEpochYear.column) + kEpochYear.name + " is not a number");
      return false;
    }
    const int twoDigits = (yearText[0] - '0') * 10 + (yearText[1] - '0');
    const int year = twoDigits < 57 ? 2000 + twoDigits : 1900 + twoDigits;
    const auto day = number(line, kEpochDay, plainDecimal);
    if (!day) return false;
    if (*day < 1.0 || *day >= (isLeapYear(year) ? 367.0 : 366.0)) {
      fail(at(line, kEpochDay.column) + "epoch day out of range");
      return false;
    }
    char newYear[24];
    std::snprintf(newYear, sizeof newYear, "%04d-01-01 00:00:00", year);
    const std::optional<std::int64_t> newYearMs = networkLineTimeMs(newYear);
    if (!newYearMs) {
      fail(at(line, kEpochYear.column) + "epoch year out of range");
      return false;
    }
    const double wholeDays = static_cast<double>(static_cast<int>(*day));
    element_fields::setEpoch(e, *newYearMs, 0.0);
    e.epochJulianDay += wholeDays - 1.0;
    e.epochJulianDayFraction = *day - wholeDays;
    return true;
  }

  std::vector<std::string>& warnings_;
};

bool startsLine(std::string_view text, char digit) {
  return text.size() >= 2 && text[0] == digit && text[1] == ' ';
}

// A name line's text, without "0 " before it; an error when it is no text.
std::optional<std::string> nameOf(const Line& line, std::string& error) {
  std::string_view name = trimmed(line.text);
  if (startsLine(name, '0')) name = trimmed(name.substr(2));
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) {
      error = at(line, i + 1) + "not text (a control character) in what would be a name line";
      return std::nullopt;
    }
  }
  if (name.size() > kMaxNameLength) {
    error = at(line) + "no element set line, and too long for a name line (" +
            std::to_string(name.size()) + " characters)";
    return std::nullopt;
  }
  return std::string(name);
}

}  // namespace

ElementReading readTleText(std::string_view text) {
  ElementReading reading;
  LineCursor lines(text);
  SetReader setReader(reading.warnings);
  std::optional<Line> nameLine;
  std::string name;
  const auto failWith = [&reading](std::string error) {
    reading.elements.clear();
    reading.error = std::move(error);
    return std::move(reading);
  };
  while (const std::optional<Line> line = lines.nextNonBlank()) {
    if (startsLine(line->text, '1')) {
      const std::optional<Line> second = lines.nextNonBlank();
      if (!second) return failWith(at(*line) + "the set is cut: the text ends after its line 1");
      if (!startsLine(second->text, '2')) {
        return failWith(at(*second) + "expected line 2 of the set begun on line " +
                        std::to_string(line->number));
      }
      std::optional<OrbitalElements> set = setReader.read(name, *line, *second);
      if (!set) return failWith(setReader.error);
      reading.elements.push_back(std::move(*set));
      nameLine.reset();
      name.clear();
    } else if (startsLine(line->text, '2')) {
      return failWith(at(*line) + "line 2 of a set without its line 1");
    } else {
      if (nameLine) {
        return failWith(at(*nameLine) + "the name '" + shownText(name) +
                        "' is not followed by the lines of its set");
      }
      std::string error;
      std::optional<std::string> lineName = nameOf(*line, error);
      if (!lineName) return failWith(error);
      nameLine = line;
      name = std::move(*lineName);
    }
  }
  if (nameLine) {
    return failWith(at(*nameLine) + "the name '" + shownText(name) +
                    "' is not followed by the lines of its set");
  }
  if (reading.elements.empty()) return failWith("no element sets in the text");
  return reading;
}

}  // namespace kwel
