// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite's text messages as the window keeps them: each with the
// stamp of the frame that carried it, a bounded number per load, and the
// one line form that the window saves and kwel-decode prints. People see a
// message as it was sent.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "decode/record_store.h"

namespace kwel {

struct TextMessage {
  QString stamp;  // empty when no stamp was in force
  QString sent;   // as sent: sentMessageText of the bytes after the marker
  // The beacons of the load that arrived before it.
  int beaconsBefore = 0;
};

// A message's bytes as a person reads them: Latin-1, every control
// character (C0, DEL, C1) as U+FFFD, so that a line stays one line.
QString sentMessageText(std::string_view bytes);

// "<stamp>\t<message as sent>\n" in UTF-8, the stamp read as Latin-1; an
// empty stamp stays empty, so every line has its tab.
QByteArray messageLine(std::string_view stampText, std::string_view sentBytes);
QByteArray messageLine(const TextMessage& message);

// A message as the reader reports it: Latin-1 bytes, valid during the call.
struct ArrivedMessage {
  std::string_view stampText;
  std::string_view sent;
  int beaconsBefore = 0;
};

class MessageLog {
 public:
  // A load keeps at most this many messages, as it keeps beacons.
  static constexpr int kCapacity = RecordStore::kCapacity;

  // Starts a new load (an Open or a live session). The messages of earlier
  // loads stay until those of later ones push them out.
  void beginLoad();
  // Adds a message to the load; false, and counted as left out, once the
  // load holds kCapacity of them.
  bool append(const ArrivedMessage& message);

  // Changes with every beginLoad, so that a view can tell a new load from
  // an old one of the same length.
  std::uint64_t loadNumber() const { return loadNumber_; }
  int loadCount() const { return loadCount_; }
  int leftOut() const { return leftOut_; }
  // Message i of the load, 0 <= i < loadCount(), oldest first.
  const TextMessage& ofLoad(int i) const;
  // The messages of the loads so far as sent, oldest first; at most
  // kCapacity.
  QStringList texts() const;
  // Every message of the load as messageLine gives it.
  QByteArray loadText() const;

 private:
  std::deque<TextMessage> messages_;
  int loadCount_ = 0;
  int leftOut_ = 0;
  std::uint64_t loadNumber_ = 0;
};

}  // namespace kwel
