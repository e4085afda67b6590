// SPDX-License-Identifier: GPL-3.0-or-later
// How numbers and dates are turned into text for people: the panel's four
// display classes, in the user's locale.
//
// Every date shown to a person (the panel and through it the TLM file, the
// chart's time axis and values) is the locale's short date with the year
// widened to four digits, then the locale's long time without a zone (the
// axis writes its own times): "19.01.2014 08:47:00" in German,
// "1/19/2014 8:47:00 AM" in American English, "19/01/2014 08:47:00" in
// French. Files that others read by machine (CSV, table, line protocol)
// keep their fixed forms and never follow the locale.
#pragma once

#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "decode/parameter_table.h"

namespace kwel {

// "0.00": two decimals, halves away from zero, no grouping; a value that
// rounds to zero has no minus sign.
QString twoDecimals(double value, const QLocale& locale = QLocale());
// Nearest whole number, halves to even, all digits (up to 4294967295 and beyond).
QString wholeNumber(double value, const QLocale& locale = QLocale());
// epochMinutesToDate as the date and time above; the date alone at
// 00:00:00; empty when no date can be formed.
QString minuteDate(double minutes, const QLocale& locale = QLocale());
// The locale's short date format with a four-digit year ("dd.MM.yyyy").
QString shortDateFormat(const QLocale& locale);
// The locale's long time format without its time zone ("HH:mm:ss").
QString timeFormatWithoutZone(const QLocale& locale);
// At most 15 significant digits, no trailing zeros or separator; magnitudes
// of 10^15 and more or below 0.0001 in exponent form ("1.5E+20", "1E-05").
QString plainNumber(double value, const QLocale& locale = QLocale());

QString formatValue(DisplayClass display, double value, const QLocale& locale = QLocale());

// 1970-01-01 00:00:00 (no time zone) plus whole minutes; nothing when the
// date cannot be formed.
std::optional<QDateTime> epochMinutesToDate(double minutes);

// The longest text formatTwoDecimals writes (a double can have 309 digits
// before the point), with room to spare.
inline constexpr int kTwoDecimalsBufferSize = 320;

// The fast form of twoDecimals for bulk output: writes into out (at least
// kTwoDecimalsBufferSize chars), returns the length and allocates nothing.
// Same text as twoDecimals for the given separator.
int formatTwoDecimals(double value, char decimalSeparator, char* out);

// The locale's decimal separator as one byte for bulk output ('.' where the
// locale's is not a single ASCII character).
char decimalSeparator(const QLocale& locale);

}  // namespace kwel
