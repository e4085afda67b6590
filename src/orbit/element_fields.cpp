// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers are checked character by character before conversion, so that
// from_chars never sees what a text of an element set cannot hold.
#include "orbit/element_fields.h"

#include <charconv>
#include <cmath>

namespace kwel::element_fields {
namespace {

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr double kJulianDayUnix = 2440587.5;
constexpr std::int64_t kMsPerDay = 86400000;

}  // namespace

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<double> decimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissaStart = i;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == exponentStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // from_chars takes no '+'; the sign is put back after.
  const bool negative = text[0] == '-';
  double value = 0;
  const char* first = text.data() + mantissaStart;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return std::nullopt;
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

void setEpoch(OrbitalElements& elements, std::int64_t unixMsWholeSeconds, double secondFraction) {
  std::int64_t days = unixMsWholeSeconds / kMsPerDay;
  std::int64_t msOfDay = unixMsWholeSeconds % kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  elements.epochJulianDay = kJulianDayUnix + static_cast<double>(days);
  elements.epochJulianDayFraction =
      (static_cast<double>(msOfDay / 1000) + secondFraction) / 86400.0;
}

std::optional<std::string_view> valueOutOfRange(const OrbitalElements& e) {
  if (!(e.meanMotionRevPerDay > 0.0 && e.meanMotionRevPerDay < 100.0)) return "mean motion";
  if (!(e.eccentricity >= 0.0 && e.eccentricity < 1.0)) return "eccentricity";
  if (!(e.inclinationDeg >= 0.0 && e.inclinationDeg <= 180.0)) return "inclination";
  if (!(e.raanDeg >= 0.0 && e.raanDeg <= 360.0)) return "right ascension of the ascending node";
  if (!(e.argumentOfPerigeeDeg >= 0.0 && e.argumentOfPerigeeDeg <= 360.0)) {
    return "argument of perigee";
  }
  if (!(e.meanAnomalyDeg >= 0.0 && e.meanAnomalyDeg <= 360.0)) return "mean anomaly";
  return std::nullopt;
}

}  // namespace kwel::element_fields
