// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the "Go to beacon" text and finding the beacon it names.
#include "model/go_to_beacon.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include "decode/record_store.h"
#include "decode/utc_time.h"
#include "model/display_formats.h"
#include "model/message_log.h"

namespace kwel {

namespace {

// A beacon this far or further from the time asked for is said to be.
constexpr std::int64_t kNotedDistanceMs = 60'000;
// A pasted page is quoted by its beginning only.
constexpr int kLongestQuote = 40;

QString quoted(const QString& text) {
  if (text.size() <= kLongestQuote) return u'"' + text + u'"';
  return u'"' + text.left(kLongestQuote) + QStringLiteral("...\"");
}

GoToError notUnderstood(const QString& text) {
  return {QStringLiteral("%1 is neither a beacon number nor a time: type a number, HH:MM, "
                         "HH:MM:SS or YYYY-MM-DD HH:MM:SS")
              .arg(quoted(text))};
}

// Every decimal digit of any script (full-width, Arabic-Indic...) as the
// ASCII one of the same value.
QString withAsciiDigits(const QString& text) {
  QString ascii;
  ascii.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    if (QChar::category(c) == QChar::Number_DecimalDigit) {
      ascii.append(QChar(static_cast<char16_t>(u'0' + QChar::digitValue(c))));
    } else {
      ascii.append(QString::fromUcs4(&c, 1));
    }
  }
  return ascii;
}

std::optional<GoToNumber> beaconNumber(QString text, const QLocale& locale) {
  if (text.startsWith(u'#')) text = text.mid(1).trimmed();
  if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+')) return std::nullopt;
  const QString ascii = withAsciiDigits(text);
  bool ok = false;
  qlonglong number = locale.toLongLong(text, &ok);
  if (!ok) number = locale.toLongLong(ascii, &ok);
  if (!ok) number = QLocale::c().toLongLong(ascii, &ok);
  if (!ok) {
    // A run of digits too long for any number still asks for a beacon.
    const bool digits =
        std::all_of(ascii.cbegin(), ascii.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) return std::nullopt;
    number = std::numeric_limits<int>::max();
  }
  return GoToNumber{static_cast<int>(std::min<qlonglong>(number, std::numeric_limits<int>::max())),
                    text};
}

std::int64_t floorDay(std::int64_t unixMs) {
  std::int64_t day = unixMs / kMsPerDay;
  if (unixMs % kMsPerDay < 0) --day;
  return day * kMsPerDay;
}

std::optional<std::int64_t> stampOf(const RecordStore& store, int beacon) {
  const TelemetryRecord* record = store.recordAt(beacon);
  if (!record) return std::nullopt;
  return stampTimeMs(record->utcStamp);
}

// "3 d 4 h", "2 h 5 min", "12 min", "40 s": the two largest units, the
// second left out when it is 0.
QString spanText(std::int64_t ms, const QLocale& locale) {
  struct Unit {
    std::int64_t ms;
    QLatin1StringView name;
  };
  static constexpr Unit kUnits[] = {{kMsPerDay, QLatin1StringView("d")},
                                    {3'600'000, QLatin1StringView("h")},
                                    {60'000, QLatin1StringView("min")},
                                    {1'000, QLatin1StringView("s")}};
  QStringList parts;
  std::int64_t rest = ms;
  bool started = false;
  for (const Unit& unit : kUnits) {
    const std::int64_t count = rest / unit.ms;
    rest %= unit.ms;
    if (!started && count == 0) continue;
    if (count > 0) parts.append(locale.toString(count) + u' ' + unit.name);
    if (started) break;
    started = true;
  }
  return parts.join(u' ');
}

// Among beacons first to last.
GoToResult nearestTo(std::int64_t target, const RecordStore& store, int first, int last,
                     const QLocale& locale) {
  GoToResult best;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  std::int64_t bestTime = 0;
  for (int n = first; n <= last; ++n) {
    const std::optional<std::int64_t> time = stampOf(store, n);
    if (!time) continue;
    const std::int64_t distance = *time > target ? *time - target : target - *time;
    if (distance < bestDistance) {
      bestDistance = distance;
      bestTime = *time;
      best.beacon = n;
    }
  }
  if (best.beacon == 0)
    best.message = QStringLiteral("No beacon of this load has a reception time");
  else if (bestDistance >= kNotedDistanceMs)
    best.note = QStringLiteral("Nearest beacon #%1, received %2 %3 that time")
                    .arg(QString::number(best.beacon), spanText(bestDistance, locale),
                         bestTime > target ? QStringLiteral("after") : QStringLiteral("before"));
  return best;
}

// The date of the panel's dates, with or without a time of day, as UTC.
// Read with its zone named: read as local time, an hour the local clock
// skips would be no time at all.
std::optional<std::int64_t> localeDateTime(const QString& text, const QLocale& locale) {
  const QString dateFormat = shortDateFormat(locale);
  const QString timeFormats[] = {timeFormatWithoutZone(locale),
                                 locale.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm:ss"),
                                 QStringLiteral("H:mm")};
  const QString inUtc = text + QStringLiteral(" UTC");
  for (const QString& timeFormat : timeFormats) {
    const QDateTime at =
        locale.toDateTime(inUtc, dateFormat + u' ' + timeFormat + QStringLiteral(" t"));
    if (at.isValid()) return at.toMSecsSinceEpoch();
  }
  const QDate day = locale.toDate(text, dateFormat);
  if (day.isValid()) return QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
  return std::nullopt;
}

}  // namespace

int beaconNearMessage(const TextMessage& message, const RecordStore& store) {
  const int count = store.recordCount();
  if (count == 0) return 0;
  const int next = std::clamp(message.beaconsBefore + 1, 1, count);
  const QByteArray stamp = message.stamp.toLatin1();
  const std::optional<std::int64_t> time =
      stampTimeMs(std::string_view(stamp.constData(), static_cast<std::size_t>(stamp.size())));
  if (!time) return next;
  // The stamps rise with arrival: the nearest in time is the stamped beacon
  // last before the message or first after it, unstamped ones passed over.
  int from = std::clamp(message.beaconsBefore, 1, count);
  while (from > 1 && !stampOf(store, from)) --from;
  int to = next;
  while (to < count && !stampOf(store, to)) ++to;
  const int beacon = nearestTo(*time, store, from, to, QLocale::c()).beacon;
  return beacon > 0 ? beacon : next;
}

GoToRequest parseGoToText(const QString& typed, const QLocale& locale) {
  const QString text = typed.trimmed();
  if (text.isEmpty())
    return GoToError{
        QStringLiteral("Type a beacon number or a time: HH:MM, HH:MM:SS or YYYY-MM-DD HH:MM:SS")};
  // Before the numbers: a locale may group digits with the date's dots.
  if (const std::optional<std::int64_t> ms = localeDateTime(text, locale)) return GoToStamp{*ms};
  if (std::optional<GoToNumber> number = beaconNumber(text, locale)) return *number;

  static const QRegularExpression timeOfDay(
      QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
  if (const QRegularExpressionMatch m = timeOfDay.match(text); m.hasMatch()) {
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    if (hours > 23 || minutes > 59 || seconds > 59)
      return GoToError{QStringLiteral("%1 is not a time of day").arg(quoted(text))};
    return GoToTimeOfDay{((hours * 60LL + minutes) * 60 + seconds) * 1000};
  }

  static const QRegularExpression stamp(QStringLiteral(
      "^([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2})(:[0-9]{2}(?:\\.[0-9]{1,3})?)?( UTC)?$"));
  if (const QRegularExpressionMatch m = stamp.match(text); m.hasMatch()) {
    const QString seconds = m.hasCaptured(2) ? m.captured(2) : QStringLiteral(":00");
    const QByteArray full = (m.captured(1) + seconds + QStringLiteral(" UTC")).toLatin1();
    if (const std::optional<std::int64_t> ms =
            stampTimeMs(std::string_view(full.constData(), static_cast<std::size_t>(full.size()))))
      return GoToStamp{*ms};
    return GoToError{QStringLiteral("%1 is not a valid date and time").arg(quoted(text))};
  }
  return notUnderstood(text);
}

GoToResult goToBeacon(const QString& text, const RecordStore& store, int currentBeacon,
                      const QLocale& locale) {
  const GoToRequest request = parseGoToText(text, locale);
  if (const auto* error = std::get_if<GoToError>(&request)) return {0, error->message, {}};
  if (store.recordCount() == 0) return {0, QStringLiteral("No beacons are loaded"), {}};

  if (const auto* number = std::get_if<GoToNumber>(&request)) {
    if (number->beacon >= 1 && number->beacon <= store.recordCount())
      return {number->beacon, {}, {}};
    return {0,
            QStringLiteral("There is no beacon %1: the beacons are numbered 1 to %2")
                .arg(number->typed, locale.toString(store.recordCount())),
            {}};
  }
  if (const auto* stamp = std::get_if<GoToStamp>(&request))
    return nearestTo(stamp->unixMs, store, 1, store.recordCount(), locale);

  std::optional<std::int64_t> day = stampOf(store, currentBeacon);
  for (int n = 1; !day && n <= store.recordCount(); ++n) day = stampOf(store, n);
  if (!day) return {0, QStringLiteral("No beacon of this load has a reception time"), {}};
  return nearestTo(floorDay(*day) + std::get<GoToTimeOfDay>(request).msOfDay, store, 1,
                   store.recordCount(), locale);
}

}  // namespace kwel
