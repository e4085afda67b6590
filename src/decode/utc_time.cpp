// SPDX-License-Identifier: GPL-3.0-or-later
// Times of reception as texts, with the proleptic Gregorian calendar worked
// out by hand (days from 1970-01-01 and back, as in Hinnant's algorithms).
#include "decode/utc_time.h"

namespace kwel {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;

struct Civil {
  int year, month, day, hour, minute, second, millisecond;
};

constexpr std::int64_t daysFromCivil(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

Civil civilFromMs(std::int64_t unixMs) {
  std::int64_t days = unixMs / kMsPerDay;
  std::int64_t msOfDay = unixMs % kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const auto year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  const auto ms = static_cast<int>(msOfDay);
  return {year, month, day, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}

constexpr bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at text[first, first + count), or -1 when one is not a digit.
int digitsAt(std::string_view text, std::size_t first, std::size_t count) {
  int value = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    if (!isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYY-MM-DD?HH:MM:SS" at the start of text, with ? the given separator.
std::optional<std::int64_t> dateTimeMs(std::string_view text, char separator) {
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != separator ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const int year = digitsAt(text, 0, 4);
  const int month = digitsAt(text, 5, 2);
  const int day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2);
  const int minute = digitsAt(text, 14, 2);
  const int second = digitsAt(text, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || day > daysInMonth(year, month))
    return std::nullopt;
  return daysFromCivil(year, month, day) * kMsPerDay +
         ((hour * 60 + minute) * 60 + second) * kMsPerSecond;
}

// An optional "." and digits at the start of rest, taken as milliseconds;
// rest is left after them. Nothing for a "." without digits.
std::optional<int> fractionMs(std::string_view& rest) {
  if (rest.empty() || rest.front() != '.') return 0;
  std::size_t digits = 1;
  int ms = 0;
  while (digits < rest.size() && isDigit(rest[digits])) {
    if (digits <= 3) ms = ms * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 1) return std::nullopt;
  for (std::size_t i = digits; i <= 3; ++i) ms *= 10;
  rest.remove_prefix(digits);
  return ms;
}

// "+HH:MM", "+HHMM" or "+HH" (or with "-"): local time = UTC + offset.
std::optional<std::int64_t> offsetMs(std::string_view text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  int minutes = 0;
  if (text.size() == 6 && text[3] == ':') {
    minutes = digitsAt(text, 4, 2);
  } else if (text.size() == 5) {
    minutes = digitsAt(text, 3, 2);
  } else if (text.size() != 3) {
    return std::nullopt;
  }
  const int hours = digitsAt(text, 1, 2);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
  const std::int64_t offset = (hours * 60 + minutes) * 60 * kMsPerSecond;
  return text[0] == '+' ? offset : -offset;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char* writeDigits(char* out, int value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
}

// "YYYY-MM-DD?HH:MM:SS", separator in the middle.
char* writeDateTime(char* out, const Civil& t, char separator) {
  out = writeDigits(out, t.year, 4);
  *out++ = '-';
  out = writeDigits(out, t.month, 2);
  *out++ = '-';
  out = writeDigits(out, t.day, 2);
  *out++ = separator;
  out = writeDigits(out, t.hour, 2);
  *out++ = ':';
  out = writeDigits(out, t.minute, 2);
  *out++ = ':';
  return writeDigits(out, t.second, 2);
}

// 0000-01-01 and 10000-01-01.
constexpr std::int64_t kFirstWritableMs = daysFromCivil(0, 1, 1) * kMsPerDay;
constexpr std::int64_t kEndOfWritableMs = daysFromCivil(10000, 1, 1) * kMsPerDay;

}  // namespace

std::optional<std::int64_t> stampTimeMs(std::string_view stampText) {
  std::string_view text = trimBlanks(stampText);
  const std::optional<std::int64_t> base = dateTimeMs(text, ' ');
  if (!base) return std::nullopt;
  text.remove_prefix(19);
  const std::optional<int> ms = fractionMs(text);
  if (!ms || text != " UTC") return std::nullopt;
  return *base + *ms;
}

std::optional<std::int64_t> networkLineTimeMs(std::string_view text) {
  const bool isoSeparator = text.size() > 10 && text[10] == 'T';
  const std::optional<std::int64_t> base = dateTimeMs(text, isoSeparator ? 'T' : ' ');
  if (!base) return std::nullopt;
  text.remove_prefix(19);
  const std::optional<int> ms = fractionMs(text);
  if (!ms) return std::nullopt;
  if (text.empty() || text == "Z" || text == "z") return *base + *ms;
  const std::optional<std::int64_t> offset = offsetMs(text);
  if (!offset) return std::nullopt;
  const std::int64_t utc = *base + *ms - *offset;
  if (!writableTime(utc)) return std::nullopt;
  return utc;
}

std::optional<std::int64_t> isoTimeMs(std::string_view text) {
  const std::optional<std::int64_t> base = dateTimeMs(text, 'T');
  if (!base) return std::nullopt;
  text.remove_prefix(19);
  const std::optional<int> ms = fractionMs(text);
  if (!ms) return std::nullopt;
  if (text == "Z") return *base + *ms;
  if (text.size() != 6 || text[3] != ':') return std::nullopt;
  const std::optional<std::int64_t> offset = offsetMs(text);
  if (!offset) return std::nullopt;
  return *base + *ms - *offset;
}

bool writableTime(std::int64_t unixMs) {
  return unixMs >= kFirstWritableMs && unixMs < kEndOfWritableMs;
}

int writeStampText(std::int64_t unixMs, char* out) {
  const Civil t = civilFromMs(unixMs);
  char* end = writeDateTime(out, t, ' ');
  *end++ = '.';
  end = writeDigits(end, t.millisecond, 3);
  for (const char c : std::string_view(" UTC")) *end++ = c;
  return static_cast<int>(end - out);
}

int writeIsoMillis(std::int64_t unixMs, char* out) {
  const Civil t = civilFromMs(unixMs);
  char* end = writeDateTime(out, t, 'T');
  *end++ = '.';
  end = writeDigits(end, t.millisecond, 3);
  *end++ = 'Z';
  return static_cast<int>(end - out);
}

int writeIsoSeconds(std::int64_t unixMs, char* out) {
  char* end = writeDateTime(out, civilFromMs(unixMs), 'T');
  *end++ = 'Z';
  return static_cast<int>(end - out);
}

}  // namespace kwel
