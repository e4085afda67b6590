// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the limits file line by line, and writing it back.
#include "limits/limit_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "decode/control_characters.h"
#include "decode/input_file.h"
#include "decode/utc_time.h"
#include "decode/value_text.h"

namespace kwel {
namespace {

constexpr std::size_t kCellCount = 5;
constexpr double kMsPerMinute = 60000;

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int more = 0;
    unsigned least = 0;  // the smallest code point of the length: no overlong forms
    unsigned code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, least = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, least = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, least = 0x10000, code = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

std::string latin1ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text the lines are read from: no byte-order mark, and Latin-1 made
// UTF-8 (kept in `converted`).
std::string_view textOf(std::string_view bytes, std::string& converted) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  if (isUtf8(bytes)) return bytes;
  converted = latin1ToUtf8(bytes);
  return converted;
}

// Calls each(number, line, end) for every line of the text, numbered from
// 1: the line without its end, and the end as it was ("\n", "\r\n", or
// "\r" or nothing for a last line without a line feed).
template <typename Each>
void forEachLine(std::string_view text, Each&& each) {
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t newline = text.find('\n');
    const bool fed = newline != std::string_view::npos;
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(fed ? newline + 1 : text.size());
    std::string_view end = fed ? "\n" : "";
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      end = fed ? "\r\n" : "\r";
    }
    each(number, line, end);
  }
}

// Neither blank nor a comment: the header or a parameter's line.
bool isContentLine(std::string_view line) {
  const std::string_view content = trimmed(line);
  return !content.empty() && !content.starts_with('#');
}

// A cell as a message shows it: quoted, cut short, control characters
// replaced (the file's text reaches a terminal). The text is valid UTF-8.
std::string shown(std::string_view cell) {
  constexpr std::size_t kLongest = 40;
  return "'" + shownText(cell, kLongest) + "'";
}

// The cells of a line: split at commas, a cell in double quotes ("" for a
// quote) may hold commas. Nothing when a quote is left open.
std::optional<std::vector<std::string>> cellsOf(std::string_view line) {
  std::vector<std::string> cells;
  std::string cell;
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = line.find_first_not_of(" \t", i);
    if (start != std::string_view::npos && line[start] == '"') {
      i = start + 1;
      for (;;) {
        const std::size_t quote = line.find('"', i);
        if (quote == std::string_view::npos) return std::nullopt;
        cell.append(line.substr(i, quote - i));
        i = quote + 1;
        if (i < line.size() && line[i] == '"') {
          cell += '"';
          ++i;
          continue;
        }
        break;
      }
      const std::size_t comma = line.find(',', i);
      // Only blanks may follow the closing quote.
      if (!trimmed(line.substr(i, comma == std::string_view::npos ? comma : comma - i)).empty())
        return std::nullopt;
      cells.push_back(std::move(cell));
      cell.clear();
      if (comma == std::string_view::npos) return cells;
      i = comma + 1;
      continue;
    }
    const std::size_t comma = line.find(',', i);
    cells.emplace_back(
        trimmed(line.substr(i, comma == std::string_view::npos ? comma : comma - i)));
    if (comma == std::string_view::npos) return cells;
    i = comma + 1;
  }
}

// A limit: nothing for an empty cell, NaN for a cell that is no number.
std::optional<double> limitOf(std::string_view cell, const ParameterDef& def) {
  if (cell.empty()) return std::nullopt;
  if (def.display == DisplayClass::MinuteDate && cell.find('T') != std::string_view::npos) {
    if (const std::optional<std::int64_t> ms = isoTimeMs(cell))
      return static_cast<double>(*ms) / kMsPerMinute;
    return std::nan("");
  }
  std::string_view digits = cell;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::general);
  // No "inf" or "nan": an infinite limit is written as an empty cell.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value) ||
      digits.starts_with('+') || digits.starts_with('-') != cell.starts_with('-'))
    return std::nan("");
  return value;
}

class LineReader {
 public:
  explicit LineReader(LimitReading& reading) : reading_(reading) {}

  void read(int number, std::string_view line) {
    if (!isContentLine(line)) return;
    if (!headerSeen_) {
      headerSeen_ = true;
      if (isHeader(trimmed(line))) return;
      leaveOut(number, "not the header line " + std::string(kLimitHeader));
      return;
    }
    const std::optional<std::vector<std::string>> cells = cellsOf(line);
    if (!cells) return leaveOut(number, "a quote is not closed");
    if (cells->size() != kCellCount)
      return leaveOut(number, std::to_string(cells->size()) + " cells where the header has " +
                                  std::to_string(kCellCount));
    const std::string& name = (*cells)[0];
    const int row = parameterRowNamed(name);
    if (row < 0) return leaveOut(number, "unknown parameter " + shown(name));
    if (!mayHaveLimits(row)) return leaveOut(number, shown(name) + " is a callsign: no limits");
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row)];
    ParameterLimits limits;
    for (std::size_t k = 0; k < kLimitNames.size(); ++k) {
      const std::string& cell = (*cells)[k + 1];
      const std::optional<double> value = limitOf(cell, def);
      if (!value) continue;
      if (std::isnan(*value))
        return leaveOut(number,
                        std::string(kLimitNames[k]) + " " + shown(cell) + " is not a number");
      limitAt(limits, k) = *value;
    }
    if (const std::optional<std::string_view> problem = limitsProblem(limits))
      return leaveOut(number, std::string(*problem));
    int& firstLine = reading_.lineOfRow[static_cast<std::size_t>(row)];
    if (firstLine != 0)
      return leaveOut(number, shown(name) + " again, after line " + std::to_string(firstLine));
    firstLine = number;
    reading_.limits.set(row, limits);
  }

 private:
  static bool isHeader(std::string_view line) {
    const std::optional<std::vector<std::string>> cells = cellsOf(line);
    if (!cells || cells->size() != kCellCount) return false;
    std::string joined;
    for (const std::string& cell : *cells) {
      if (!joined.empty()) joined += ',';
      for (const char c : cell)
        joined += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return joined == kLimitHeader;
  }

  void leaveOut(int number, std::string reason) {
    ++reading_.leftOut;
    if (reading_.badLines.size() < kMostNamedBadLines)
      reading_.badLines.push_back({number, std::move(reason)});
  }

  LimitReading& reading_;
  bool headerSeen_ = false;
};

LimitReading failed(std::string error) {
  LimitReading reading;
  reading.error = std::move(error);
  return reading;
}

constexpr const char* kTooLarge = "too large for a limits file (more than 1 MiB)";

}  // namespace

LimitReading readLimitText(std::string_view bytes) {
  if (bytes.size() > kMaxLimitFileBytes) return failed(kTooLarge);
  std::string converted;
  LimitReading reading;
  LineReader reader(reading);
  forEachLine(textOf(bytes, converted), [&reader](int number, std::string_view line,
                                                  std::string_view) { reader.read(number, line); });
  return reading;
}

LimitReading readLimitFile(const std::filesystem::path& path) {
  const SmallFile file = readSmallFile(path, kMaxLimitFileBytes);
  if (file.tooLarge) return failed(kTooLarge);
  if (!file.ok()) return failed(file.error);
  return readLimitText(file.bytes);
}

std::optional<double> readLimitCell(std::string_view cell, int row) {
  return limitOf(trimmed(cell), kParameterTable[static_cast<std::size_t>(row)]);
}

std::string limitCellText(int row, double value) {
  std::array<char, 32> buffer;
  return {buffer.data(),
          putRowValue(buffer.data(), kParameterTable[static_cast<std::size_t>(row)], value)};
}

namespace {

// A parameter's line: its name, then its four limits.
void appendRowLine(std::string& text, std::string_view name, int row,
                   const ParameterLimits& limits) {
  const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row)];
  text += name;
  for (const double value : {limits.redLow, limits.yellowLow, limits.yellowHigh, limits.redHigh}) {
    std::array<char, 32> buffer;
    text += ',';
    text.append(buffer.data(), putRowValue(buffer.data(), def, value));
  }
}

}  // namespace

std::string limitText(const LimitSet& limits, std::string_view before) {
  const LimitReading reading = readLimitText(before);
  if (!reading.ok()) before = {};
  std::string converted;
  const std::string_view text = textOf(before, converted);
  const std::size_t firstFeed = text.find('\n');
  const std::string_view lineEnd =
      firstFeed != std::string_view::npos && firstFeed > 0 && text[firstFeed - 1] == '\r' ? "\r\n"
                                                                                          : "\n";
  // The parameters' lines in file order, to meet them line by line.
  std::vector<std::pair<int, int>> lines;  // line, row
  for (int row = 0; row < kParameterCount; ++row)
    if (const int line = reading.lineOfRow[static_cast<std::size_t>(row)]; line > 0)
      lines.emplace_back(line, row);
  std::sort(lines.begin(), lines.end());

  std::string out;
  out.reserve(before.size() + 64);
  if (before.starts_with(kByteOrderMark)) out += kByteOrderMark;
  auto next = lines.begin();
  bool content = false;
  std::string_view lastEnd = "\n";
  forEachLine(text, [&](int number, std::string_view line, std::string_view end) {
    content = content || isContentLine(line);
    lastEnd = end;
    if (next == lines.end() || next->first != number) {
      out += line;
    } else {
      const int row = (next++)->second;
      if (reading.limits.of(row) == limits.of(row)) {
        out += line;
      } else {
        // The name as this line gives it; the line was read, so it splits.
        appendRowLine(out, cellsOf(line).value().front(), row, limits.of(row));
      }
    }
    out += end;
  });

  std::string added;
  if (!content) (added = kLimitHeader) += lineEnd;
  for (int row = 0; row < kParameterCount; ++row) {
    if (!limits.has(row) || reading.lineOfRow[static_cast<std::size_t>(row)] > 0) continue;
    appendRowLine(added, kParameterTable[static_cast<std::size_t>(row)].name, row, limits.of(row));
    added += lineEnd;
  }
  // A last line without its line feed gets one before what follows it.
  if (!added.empty() && !lastEnd.ends_with('\n')) out += lastEnd == "\r" ? "\n" : lineEnd;
  return out + added;
}

}  // namespace kwel
