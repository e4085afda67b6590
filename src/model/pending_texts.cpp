// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's texts held until the window shows them.
#include "model/pending_texts.h"

#include "model/latin1_text.h"

namespace kwel {

void PendingTexts::onStationStamp(std::string_view stampText) {
  stamp_.assign(stampText);
  stampPending_ = true;
}

void PendingTexts::onTextMessage(std::string_view /*text*/, std::string_view stampText,
                                 std::string_view sent) {
  messages_.append({stampText, sent, store_.recordCount()});
}

void PendingTexts::onLinkSummary(std::string_view summary) {
  linkSummary_.assign(summary);
  linkPending_ = true;
}

std::optional<QString> PendingTexts::takeStamp() {
  if (!stampPending_) return std::nullopt;
  stampPending_ = false;
  return latin1(stamp_);
}

std::optional<QString> PendingTexts::takeLinkSummary() {
  if (!linkPending_) return std::nullopt;
  linkPending_ = false;
  return latin1(linkSummary_);
}

}  // namespace kwel
