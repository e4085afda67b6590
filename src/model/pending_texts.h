// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's texts on their way to the window: the station stamp and the
// link summary wait as bytes until the window next paints; the messages go
// straight into the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "decode/decode_listener.h"
#include "model/message_log.h"

namespace kwel {

class PendingTexts : public DecodeListener {
 public:
  // The store is the one the beacons go into: each message remembers how
  // many came before it.
  PendingTexts(MessageLog& messages, const RecordStore& store)
      : messages_(messages), store_(store) {}

  void onStationStamp(std::string_view stampText) override;
  void onTextMessage(std::string_view text, std::string_view stampText,
                     std::string_view sent) override;
  void onLinkSummary(std::string_view summary) override;

  // What came since the last take; nothing when nothing did.
  std::optional<QString> takeStamp();
  std::optional<QString> takeLinkSummary();
  // The link of an earlier input says nothing about the next one.
  void forgetLinkSummary() { linkPending_ = false; }

 private:
  MessageLog& messages_;
  const RecordStore& store_;
  // Kept as bytes until shown: a load brings millions of them.
  std::string stamp_;
  std::string linkSummary_;
  bool stampPending_ = false;
  bool linkPending_ = false;
};

}  // namespace kwel
