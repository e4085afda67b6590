// SPDX-License-Identifier: GPL-3.0-or-later
// The way from a file to one element set: bounded reading, the kind told by
// the first byte, and the choice by name or number.
#include "orbit/element_reader.h"

#include <algorithm>
#include <cstdint>

#include "decode/control_characters.h"
#include "decode/input_file.h"
#include "orbit/element_fields.h"
#include "orbit/omm_reader.h"
#include "orbit/tle_reader.h"

namespace kwel {
namespace {

constexpr const char* kTooLarge = "too large for element sets (more than 4 MiB)";

ElementReading failed(std::string error) {
  ElementReading reading;
  reading.error = std::move(error);
  return reading;
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace

std::int64_t catalogueNumberOf(std::string_view text) {
  if (text.empty()) return -1;
  const bool alpha5 = text.size() == 5 && text[0] >= 'A' && text[0] <= 'Z';
  if (!alpha5 && text.size() > 6) return -1;
  std::int64_t value = 0;
  for (std::size_t i = alpha5 ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  if (!alpha5) return value <= kLargestCatalogueNumber ? value : -1;
  // Alpha-5: A is 10, ..., H 17, J 18 (no I), ..., N 22, P 23 (no O), ..., Z 33.
  const char first = text[0];
  if (first == 'I' || first == 'O') return -1;
  int letter = 10 + (first - 'A');
  if (first > 'I') --letter;
  if (first > 'O') --letter;
  return letter * 10000 + value;
}

ElementReading readElementText(std::string_view bytes) {
  if (bytes.size() > kMaxElementFileBytes) {
    return failed(kTooLarge);
  }
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    return failed("binary data, no element sets (a zero byte at offset " + std::to_string(nul) +
                  ")");
  }
  std::string_view rest = bytes;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  const std::size_t first = rest.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return failed("no element sets in the text");
  if (rest[first] == '[' || rest[first] == '{') return readOmmJson(rest);
  return readTleText(bytes);
}

ElementReading readElementFile(const std::filesystem::path& path) {
  const SmallFile file = readSmallFile(path, kMaxElementFileBytes);
  if (file.tooLarge) return failed(kTooLarge);
  if (!file.ok()) return failed(file.error);
  return readElementText(file.bytes);
}

std::variant<OrbitalElements, std::string> chooseElements(const std::vector<OrbitalElements>& sets,
                                                          std::string_view nameOrNumber) {
  if (sets.empty()) return std::string("no element sets");
  const std::string_view wanted = element_fields::trimmed(nameOrNumber);
  if (wanted.empty()) return sets.front();
  const std::int64_t number = catalogueNumberOf(wanted);
  for (const OrbitalElements& set : sets) {
    if (number >= 0 && set.catalogueNumber == number) return set;
  }
  for (const OrbitalElements& set : sets) {
    if (sameName(element_fields::trimmed(set.name), wanted)) return set;
  }
  return "no element set named or numbered '" + shownText(wanted) + "' among the " +
         std::to_string(sets.size()) + " read";
}

}  // namespace kwel
