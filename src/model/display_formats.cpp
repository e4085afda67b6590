// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's four display classes.
//
// Rounding works on the shortest decimal text that reads back as the same
// double (std::to_chars), not on the binary value: a value parsed from
// "123.445" is stored as 123.44499999..., but a person sees 123.445 and
// expects 123.45. The shortest text is exactly the decimal a person would
// write, so rounding it as a digit string gives the expected result.
#include "model/display_formats.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kwel {
namespace {

// value = 0.d1 d2 ... dn x 10^pointPos, with no trailing zero digits.
struct DecimalDigits {
  bool negative = false;
  std::array<char, 24> digits{};
  int count = 0;
  int pointPos = 0;
};

// Only for finite, non-zero values.
DecimalDigits shortestDigits(double value) {
  DecimalDigits d;
  d.negative = std::signbit(value);
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  const char* p = text;
  const char* end = result.ptr;
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits[static_cast<std::size_t>(d.count++)] = *p;
  }
  int exponent = 0;
  if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  d.pointPos = exponent + 1;
  while (d.count > 1 && d.digits[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
  return d;
}

// Keeps the first `keep` digits, rounding the rest half away from zero on the
// magnitude; returns the kept digits in `out` (may grow by one digit on a
// carry, which moves the decimal point one place right).
int roundDigits(const DecimalDigits& d, int keep, char* out, int& pointPos) {
  pointPos = d.pointPos;
  if (keep < 0) return 0;
  for (int i = 0; i < keep; ++i) out[i] = i < d.count ? d.digits[static_cast<std::size_t>(i)] : '0';
  if (keep < d.count && d.digits[static_cast<std::size_t>(keep)] >= '5') {
    int i = keep - 1;
    for (; i >= 0 && out[i] == '9'; --i) out[i] = '0';
    if (i >= 0) {
      ++out[i];
    } else {
      std::memmove(out + 1, out, static_cast<std::size_t>(keep));
      out[0] = '1';
      ++pointPos;
      return keep + 1;
    }
  }
  return keep;
}

int writeNonFinite(double value, char* out) {
  const char* text = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  const auto length = std::strlen(text);
  std::memcpy(out, text, length);
  return static_cast<int>(length);
}

// The locale's decimal separator, which may be more than one ASCII char.
QString withSeparator(const char* text, int length, const QLocale& locale) {
  QString result = QString::fromLatin1(text, length);
  const QString point = locale.decimalPoint();
  if (point != u".") result.replace(u'.', point);
  return result;
}

}  // namespace

// The locale's long time form without the time zone: the times shown here
// carry no zone, and the format's "t" would print one. The zone's brackets
// and the blank or comma before it go with it.
QString timeFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  const auto isLeadIn = [](QChar c) { return c.isSpace() || c == u',' || c == u'(' || c == u'['; };
  QString result;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u't') {
      result.append(c);
      continue;
    }
    while (!result.isEmpty() && isLeadIn(result.back())) result.chop(1);
    while (i + 1 < format.size() &&
           (format.at(i + 1) == u't' || format.at(i + 1) == u')' || format.at(i + 1) == u']'))
      ++i;
    // A zone at the very start takes the blank after it instead.
    if (result.isEmpty())
      while (i + 1 < format.size() && isLeadIn(format.at(i + 1))) ++i;
  }
  return result.trimmed();
}

// A short date of "19.01.14" leaves the century to be guessed, and a
// satellite's counters reach back decades: every run of "y" outside quotes
// becomes "yyyy".
QString shortDateFormat(const QLocale& locale) {
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  QString result;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u'y') {
      result.append(c);
      continue;
    }
    while (i + 1 < format.size() && format.at(i + 1) == u'y') ++i;
    result.append(QStringLiteral("yyyy"));
  }
  return result;
}

int formatTwoDecimals(double value, char decimalSeparator, char* out) {
  if (!std::isfinite(value)) return writeNonFinite(value, out);
  char* p = out;
  // Beacon values are multiples of 1/1024 (most of them whole) below 65536.
  // Such a value has at most 10 decimals, and its neighbouring doubles are
  // far closer than 1e-10, so its shortest text is its exact value: rounding
  // that exactly in integers gives the same text without digit strings.
  const double scaled = value * 1024;  // exact: a power of two
  if (std::fabs(value) < 65536 && scaled == std::trunc(scaled)) {
    const auto numerator = static_cast<std::int64_t>(std::fabs(scaled));
    const std::int64_t hundredths = (numerator * 100 + 512) >> 10;  // halves up on the magnitude
    if (hundredths != 0 && value < 0) *p++ = '-';
    p = std::to_chars(p, p + 20, hundredths / 100).ptr;
    *p++ = decimalSeparator;
    *p++ = static_cast<char>('0' + hundredths / 10 % 10);
    *p++ = static_cast<char>('0' + hundredths % 10);
    return static_cast<int>(p - out);
  }
  // Larger whole numbers (32-bit counters) need no rounding either.
  if (std::fabs(value) < 9.0e15 && value == std::trunc(value)) {
    const auto whole = static_cast<std::int64_t>(value);
    p = std::to_chars(p, p + 20, whole).ptr;
    *p++ = decimalSeparator;
    *p++ = '0';
    *p++ = '0';
    return static_cast<int>(p - out);
  }
  const DecimalDigits d = shortestDigits(value);
  char kept[kTwoDecimalsBufferSize];
  int pointPos = 0;  // the carry shows in the kept length already
  const int length = roundDigits(d, d.pointPos + 2, kept, pointPos);
  bool zero = true;
  for (int i = 0; i < length; ++i) zero = zero && kept[i] == '0';
  if (d.negative && !zero) *p++ = '-';
  const int whole = length - 2;
  if (whole <= 0) {
    *p++ = '0';
  } else {
    std::memcpy(p, kept, static_cast<std::size_t>(whole));
    p += whole;
  }
  *p++ = decimalSeparator;
  // Fewer than two kept digits means leading zeros after the separator.
  for (int i = 0; i < 2; ++i) {
    const int k = whole + i;
    *p++ = k >= 0 && k < length ? kept[k] : '0';
  }
  return static_cast<int>(p - out);
}

QString twoDecimals(double value, const QLocale& locale) {
  char text[kTwoDecimalsBufferSize];
  const int length = formatTwoDecimals(value, '.', text);
  return withSeparator(text, length, locale);
}

QString wholeNumber(double value, const QLocale& locale) {
  static_cast<void>(locale);  // digits and minus sign are the same everywhere
  if (!std::isfinite(value)) {
    char text[8];
    return QString::fromLatin1(text, writeNonFinite(value, text));
  }
  // std::nearbyint rounds halves to even in the default rounding mode; a
  // binary value that is exactly x.5 also reads as x.5 in decimal, so this
  // agrees with rounding the decimal text. Adding 0 drops a negative zero.
  const double rounded = std::nearbyint(value) + 0.0;
  char text[kTwoDecimalsBufferSize];
  const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 0);
  return QString::fromLatin1(text, result.ptr - text);
}

QString plainNumber(double value, const QLocale& locale) {
  constexpr int kMaxDigits = 15;
  if (!std::isfinite(value)) {
    char text[8];
    return QString::fromLatin1(text, writeNonFinite(value, text));
  }
  if (value == 0) return QStringLiteral("0");
  const DecimalDigits d = shortestDigits(value);
  char digits[kMaxDigits + 2];
  int pointPos = 0;
  int count = roundDigits(d, std::min(d.count, kMaxDigits), digits, pointPos);
  while (count > 1 && digits[count - 1] == '0') --count;

  char text[64];
  char* p = text;
  if (d.negative) *p++ = '-';
  if (pointPos > kMaxDigits || pointPos < -3) {
    // Exponent form for magnitudes that would need long runs of zeros.
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
      p += count - 1;
    }
    const int exponent = pointPos - 1;
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    if (std::abs(exponent) < 10) *p++ = '0';
    p = std::to_chars(p, text + sizeof text, std::abs(exponent)).ptr;
  } else if (pointPos <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = pointPos; i < 0; ++i) *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(count));
    p += count;
  } else {
    for (int i = 0; i < pointPos; ++i) *p++ = i < count ? digits[i] : '0';
    if (count > pointPos) {
      *p++ = '.';
      std::memcpy(p, digits + pointPos, static_cast<std::size_t>(count - pointPos));
      p += count - pointPos;
    }
  }
  return withSeparator(text, static_cast<int>(p - text), locale);
}

std::optional<QDateTime> epochMinutesToDate(double minutes) {
  // Far beyond any date a counter can name, and inside what QDateTime holds.
  if (!(std::fabs(minutes) < 1.0e12)) return std::nullopt;
  const auto seconds = static_cast<qint64>(std::llround(minutes * 60));
  const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
  QDateTime result = epoch.addSecs(seconds);
  if (!result.isValid()) return std::nullopt;
  return result;
}

QString minuteDate(double minutes, const QLocale& locale) {
  const std::optional<QDateTime> date = epochMinutesToDate(minutes);
  if (!date) return {};
  QString text = locale.toString(date->date(), shortDateFormat(locale));
  if (date->time() != QTime(0, 0)) {
    text += u' ';
    text += locale.toString(date->time(), timeFormatWithoutZone(locale));
  }
  return text;
}

QString formatValue(DisplayClass display, double value, const QLocale& locale) {
  switch (display) {
    case DisplayClass::TwoDecimals: return twoDecimals(value, locale);
    case DisplayClass::WholeNumber: return wholeNumber(value, locale);
    case DisplayClass::MinuteDate: return minuteDate(value, locale);
    case DisplayClass::PlainNumber: return plainNumber(value, locale);
  }
  return {};
}

char decimalSeparator(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 0x80)
    return static_cast<char>(point.at(0).unicode());
  return '.';
}

}  // namespace kwel
