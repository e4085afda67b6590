// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the limits file. Whatever is read must hold together
// (every limit in order, no call row) and come back unchanged from the text
// written of it, alone or into the file read; other limits written into the
// file read come back as they are, with the same lines left out for the same
// reasons; and what is said of a bad line holds no control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "limits/limit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kwel::LimitReading reading = kwel::readLimitText(text);
  if (reading.badLines.size() > kwel::kMostNamedBadLines ||
      static_cast<std::size_t>(reading.leftOut) < reading.badLines.size())
    std::abort();
  // What it says of a line reaches a terminal: no control character of the
  // file in it.
  for (const kwel::BadLimitLine& bad : reading.badLines)
    for (std::size_t i = 0; i < bad.reason.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bad.reason[i]);
      const bool c1 = byte == 0xC2 && i + 1 < bad.reason.size() &&
                      (static_cast<unsigned char>(bad.reason[i + 1]) & 0xE0U) == 0x80;
      if (byte < 0x20 || byte == 0x7F || c1) std::abort();
    }
  for (int row = 0; row < kwel::kParameterCount; ++row) {
    if (!reading.limits.has(row)) continue;
    if (!kwel::mayHaveLimits(row) || kwel::limitsProblem(reading.limits.of(row))) std::abort();
  }
  const kwel::LimitReading back = kwel::readLimitText(kwel::limitText(reading.limits));
  if (back.leftOut != 0 || !(back.limits == reading.limits)) std::abort();
  if (!reading.ok()) return 0;

  // Written into the file: the same limits, and others made from the input
  // (a parameter's limits gone, another's changed, one added).
  kwel::LimitSet other = reading.limits;
  const int given = size > 0 ? data[0] % kwel::kParameterCount : 0;
  other.clear(given);
  const int changed = size > 1 ? data[1] % kwel::kParameterCount : 1;
  other.set(changed, {-1, kwel::kNoLowLimit, kwel::kNoHighLimit, static_cast<double>(size)});
  for (const kwel::LimitSet& limits : {reading.limits, other}) {
    const std::string written = kwel::limitText(limits, text);
    const kwel::LimitReading again = kwel::readLimitText(written);
    if (!(again.limits == limits) || again.leftOut != reading.leftOut) std::abort();
    if (again.badLines.size() != reading.badLines.size()) std::abort();
    for (std::size_t i = 0; i < again.badLines.size(); ++i)
      if (again.badLines[i].line != reading.badLines[i].line ||
          again.badLines[i].reason != reading.badLines[i].reason)
        std::abort();
  }
  return 0;
}
