// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the station's text: plain degrees or a Maidenhead locator.
#include "orbit/station.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "decode/control_characters.h"
#include "orbit/element_fields.h"

namespace kwel {
namespace {

constexpr std::string_view kForm = "LAT,LON[,ALT_M] or a Maidenhead locator[,ALT_M]";

// A finite decimal number and nothing else; from_chars takes neither a '+'
// nor a locale, and would take "nan" and "inf", which are refused here.
std::optional<double> numberOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Whatever from_chars takes whole, "nan" and "inf" included.
bool readsAsNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error != std::errc::invalid_argument && end == text.data() + text.size();
}

StationReading failure(std::string error) {
  return {std::nullopt, std::move(error)};
}

std::string quoted(std::string_view text) {
  return "'" + shownText(text) + "'";
}

// Altitude, when the text has one; an error text otherwise.
std::optional<std::string> readAltitude(std::string_view text, Station& station) {
  const std::optional<double> altitude = numberOf(text);
  if (!altitude) return "altitude " + quoted(text) + " is not a number of metres";
  if (*altitude < kLowestStationAltitudeM || *altitude > kHighestStationAltitudeM) {
    return "altitude " + std::string(text) + " m is beyond -500..10000 m";
  }
  station.altitudeM = *altitude;
  return std::nullopt;
}

// A locator's pairs: longitude then latitude, each pair a finer square of the
// one before; the letters' range and the square's size in degrees.
struct LocatorPair {
  char first;
  char last;
  double longitudeDeg;
  double latitudeDeg;
};
constexpr std::array<LocatorPair, 4> kLocatorPairs{{
    {'A', 'R', 20, 10},
    {'0', '9', 2, 1},
    {'A', 'X', 5.0 / 60, 2.5 / 60},
    {'0', '9', 0.5 / 60, 0.25 / 60},
}};

std::optional<std::string> readLocator(std::string_view text, Station& station) {
  if (text.size() != 4 && text.size() != 6 && text.size() != 8) {
    return quoted(text) + " is not a Maidenhead locator: it has 4, 6 or 8 characters";
  }
  double longitude = -180;
  double latitude = -90;
  double squareLongitude = 0;
  double squareLatitude = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const LocatorPair& pair = kLocatorPairs[i / 2];
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (c < pair.first || c > pair.last) {
      return quoted(text) + " is not a Maidenhead locator: character " + std::to_string(i + 1) +
             " is not " + pair.first + ".." + pair.last;
    }
    const int index = c - pair.first;
    if (i % 2 == 0) {
      longitude += index * pair.longitudeDeg;
      squareLongitude = pair.longitudeDeg;
    } else {
      latitude += index * pair.latitudeDeg;
      squareLatitude = pair.latitudeDeg;
    }
  }
  station.longitudeDeg = longitude + squareLongitude / 2;
  station.latitudeDeg = latitude + squareLatitude / 2;
  return std::nullopt;
}

std::optional<std::string> readDegrees(std::string_view latitudeText,
                                       std::string_view longitudeText, Station& station) {
  const std::optional<double> latitude = numberOf(latitudeText);
  if (!latitude) return "latitude " + quoted(latitudeText) + " is not a number of degrees";
  if (std::abs(*latitude) > 90) {
    return "latitude " + std::string(latitudeText) + " is beyond -90..90 degrees";
  }
  const std::optional<double> longitude = numberOf(longitudeText);
  if (!longitude) return "longitude " + quoted(longitudeText) + " is not a number of degrees";
  if (std::abs(*longitude) > 180) {
    return "longitude " + std::string(longitudeText) + " is beyond -180..180 degrees";
  }
  station.latitudeDeg = *latitude;
  station.longitudeDeg = *longitude;
  return std::nullopt;
}

}  // namespace

StationReading readStation(std::string_view text) {
  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    if (count == parts.size()) return failure("too many commas: expected " + std::string(kForm));
    parts[count++] = element_fields::trimmed(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (count == 1 && parts[0].empty()) {
    return failure("no station given: expected " + std::string(kForm));
  }
  Station station;
  std::optional<std::string> error;
  // "nan" and "inf" begin with a letter too, but are meant as a latitude.
  const bool locator = !parts[0].empty() &&
                       std::isalpha(static_cast<unsigned char>(parts[0].front())) &&
                       !readsAsNumber(parts[0]);
  if (locator) {
    if (count > 2)
      return failure("too many commas after the locator: expected " + std::string(kForm));
    error = readLocator(parts[0], station);
    if (!error && count == 2) error = readAltitude(parts[1], station);
  } else {
    if (count < 2) {
      return failure(quoted(element_fields::trimmed(text)) + " has no longitude: expected " +
                     std::string(kForm));
    }
    error = readDegrees(parts[0], parts[1], station);
    if (!error && count == 3) error = readAltitude(parts[2], station);
  }
  if (error) return failure(std::move(*error));
  return {station, {}};
}

}  // namespace kwel
