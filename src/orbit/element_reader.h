// SPDX-License-Identifier: GPL-3.0-or-later
// Element sets from outside: a file or bytes of two- or three-line element
// sets (TLE) or of OMM JSON, told apart by their content, and the choice of
// one set among many by name or catalogue number.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orbit/orbit_types.h"

namespace kwel {

// What a reader made of a text: the sets and warnings, or an error that
// says where and why (then elements is empty).
struct ElementReading {
  std::vector<OrbitalElements> elements;
  std::vector<std::string> warnings;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Element files are small; anything larger is refused unread.
inline constexpr std::size_t kMaxElementFileBytes = 4 * 1024 * 1024;

// OMM JSON when the first byte other than blanks (and a UTF-8 byte-order
// mark) is '[' or '{', TLE otherwise.
ElementReading readElementText(std::string_view bytes);

// The same from a regular file of at most kMaxElementFileBytes.
ElementReading readElementFile(const std::filesystem::path& path);

// The set named nameOrNumber (trimmed, letter case ignored) or with that
// catalogue number (as catalogueNumberOf reads it: "25544", "00005",
// "A1234" or "101234"); the first set when nameOrNumber is empty. A text
// saying what was missing otherwise.
std::variant<OrbitalElements, std::string> chooseElements(const std::vector<OrbitalElements>& sets,
                                                          std::string_view nameOrNumber);

// The largest catalogue number a TLE's five columns can hold: Z9999.
inline constexpr std::int64_t kLargestCatalogueNumber = 339999;

// A catalogue number in either of its forms, the same in a TLE, an OMM and
// a choice by number: up to six digits (leading zeros may be left out) up
// to kLargestCatalogueNumber, or the alpha-5 form of the TLE, a letter (not
// I or O) and four digits ("A0000" is 100000); -1 for anything else.
std::int64_t catalogueNumberOf(std::string_view text);

}  // namespace kwel
