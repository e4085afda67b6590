// SPDX-License-Identifier: GPL-3.0-or-later
// Counts in words: "1 beacon", "2,000 beacons", with the verb that goes with
// them, and the counted problems a load and a live session both tell.
#pragma once

#include <cstdint>

#include <QLocale>
#include <QString>
#include <QStringView>

namespace kwel {

// The count in the locale and the words for it: `one` for 1, `many` for any
// other count. The words may go on ("value is too large", "values are too
// large").
inline QString countedText(std::int64_t count, QStringView one, QStringView many,
                           const QLocale& locale = QLocale()) {
  QString text = locale.toString(static_cast<qlonglong>(count));
  text += u' ';
  text += count == 1 ? one : many;
  return text;
}

// "was" for one, "were" for any other count.
inline QString wasOrWere(std::int64_t count) {
  return count == 1 ? QStringLiteral("was") : QStringLiteral("were");
}

// "3 time stamps beyond the year 9999": stamps no date of ours can hold.
inline QString lateTimeStampsText(std::int64_t count, const QLocale& locale = QLocale()) {
  return countedText(count, u"time stamp beyond the year 9999", u"time stamps beyond the year 9999",
                     locale);
}

// "2 frames over 64 KiB": frames longer than a capture's longest.
inline QString overlongFramesText(std::int64_t count, const QLocale& locale = QLocale()) {
  return countedText(count, u"frame over 64 KiB", u"frames over 64 KiB", locale);
}

}  // namespace kwel
