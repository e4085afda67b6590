// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded message list and its one line form.
#include "model/message_log.h"

#include "model/control_characters.h"
#include "model/latin1_text.h"

namespace kwel {

QString sentMessageText(std::string_view bytes) {
  return withControlsAs(latin1(bytes), QChar::ReplacementCharacter);
}

QByteArray messageLine(std::string_view stampText, std::string_view sentBytes) {
  QByteArray line = latin1(stampText).toUtf8();
  line += '\t';
  line += sentMessageText(sentBytes).toUtf8();
  line += '\n';
  return line;
}

QByteArray messageLine(const TextMessage& message) {
  QByteArray line = message.stamp.toUtf8();
  line += '\t';
  line += message.sent.toUtf8();
  line += '\n';
  return line;
}

void MessageLog::beginLoad() {
  loadCount_ = 0;
  leftOut_ = 0;
  ++loadNumber_;
}

bool MessageLog::append(const ArrivedMessage& message) {
  if (loadCount_ == kCapacity) {
    ++leftOut_;
    return false;
  }
  ++loadCount_;
  // Those of earlier loads give way, so that the list never grows beyond
  // what one load may keep.
  if (messages_.size() == static_cast<std::size_t>(kCapacity)) messages_.pop_front();
  messages_.push_back(
      {latin1(message.stampText), sentMessageText(message.sent), message.beaconsBefore});
  return true;
}

const TextMessage& MessageLog::ofLoad(int i) const {
  return messages_[messages_.size() - static_cast<std::size_t>(loadCount_) +
                   static_cast<std::size_t>(i)];
}

QStringList MessageLog::texts() const {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(messages_.size()));
  for (const TextMessage& message : messages_) texts.append(message.sent);
  return texts;
}

QByteArray MessageLog::loadText() const {
  QByteArray text;
  for (int i = 0; i < loadCount_; ++i) text += messageLine(ofLoad(i));
  return text;
}

}  // namespace kwel
