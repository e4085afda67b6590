// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of decode/control_characters.h for Qt's text: what the window
// and the messages of both programs show of text from outside.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include "decode/control_characters.h"

namespace kwel {

// Every control character as standIn.
inline QString withControlsAs(QString text, QChar standIn) {
  for (QChar& c : text)
    if (isControlCharacter(c.unicode())) c = standIn;
  return text;
}

// Text from outside as a message shows it: every control character as '?'.
inline QString shownText(const QString& text) {
  return withControlsAs(text, QLatin1Char(kShownControl));
}

// The same for each line of a text whose line ends are the program's own.
inline QString shownLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) line = shownText(line);
  return lines.join(u'\n');
}

}  // namespace kwel
