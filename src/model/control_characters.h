// SPDX-License-Identifier: GPL-3.0-or-later
// Control characters in text from outside (a station's stamp, a message):
// shown as they are, they could break a line or steer a terminal, so each
// one is replaced before a person or a file sees the text.
#pragma once

#include <QChar>
#include <QString>

namespace kwel {

// Every C0 and C1 control and DEL as standIn.
inline QString withControlsAs(QString text, QChar standIn) {
  for (QChar& c : text)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = standIn;
  return text;
}

}  // namespace kwel
