// SPDX-License-Identifier: GPL-3.0-or-later
// "Go to beacon": the text a person types (a beacon number, a time of day or
// a whole stamp) read into the beacon to show. Qt Core only, no widgets.
#pragma once

#include <cstdint>
#include <variant>

#include <QLocale>
#include <QString>

namespace kwel {

class RecordStore;
struct TextMessage;

struct GoToNumber {
  int beacon = 0;  // at most INT_MAX, however long the number typed
  QString typed;   // the number as typed, to name it back
};
// HH:MM or HH:MM:SS, on the day of the beacon on display.
struct GoToTimeOfDay {
  std::int64_t msOfDay = 0;
};
// A stamp as the window shows it, its fraction and " UTC" optional; or a
// date as the panel shows it, in the locale's short form, with or without
// a time ("19.01.2014 10:55" in German), taken as UTC as the panel's are.
struct GoToStamp {
  std::int64_t unixMs = 0;
};
// Text that names no beacon: what a person is told.
struct GoToError {
  QString message;
};
using GoToRequest = std::variant<GoToNumber, GoToTimeOfDay, GoToStamp, GoToError>;

// Reads the text alone; whether the beacon exists is decided by
// goToBeacon(). Numbers are read in the locale's spelling or in plain digits,
// in the digits of any script too (full-width, Arabic-Indic ...).
GoToRequest parseGoToText(const QString& text, const QLocale& locale = QLocale());

struct GoToResult {
  int beacon = 0;  // 1..recordCount(); 0 with a message
  QString message;
  // With a beacon found for a time it was not received at (a minute or
  // more away): which beacon it is and how far from that time.
  QString note;
};

// The beacon the text names among the store's records: by number, or the
// beacon whose reception stamp lies nearest the time (the earlier of two
// equally near). currentBeacon gives the day for a time of day; when it has
// no stamp, the first stamped beacon's day is taken.
GoToResult goToBeacon(const QString& text, const RecordStore& store, int currentBeacon,
                      const QLocale& locale = QLocale());

// The beacon received nearest a message, 0 when the load has none. By
// reception time when the message has a stamp and a beacon has one: of the
// stamped beacons last before it and first after it, the nearer (the
// earlier of two equally near); otherwise by order of arrival: the beacon
// that came next after it, or the last one when none did.
int beaconNearMessage(const TextMessage& message, const RecordStore& store);

}  // namespace kwel
