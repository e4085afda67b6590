// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the status line: its colour, long texts shortened in the middle,
// and a load's problems listed in the tool tip.
#include "viewer/status_line.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include "model/control_characters.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

// Measuring a text of megabytes (a path from conf.ini can be that long)
// takes seconds, and no more than a few hundred characters can show.
constexpr qsizetype kLongestMeasured = 2048;

QString cutInTheMiddle(const QString& text, qsizetype keep) {
  if (text.size() <= keep) return text;
  const qsizetype head = keep / 2;
  return text.left(head) + QChar(0x2026) + text.right(keep - head - 1);
}

void setKind(QLineEdit& line, StatusKind kind) {
  const QColor& colour = kind == StatusKind::Error ? kStatusErrorRed : layout::kStatusGrey;
  QPalette palette = line.palette();
  if (palette.color(QPalette::Text) == colour) return;
  palette.setColor(QPalette::Text, colour);
  line.setPalette(palette);
}

// The text in the line and the tip it needs, which is empty when the line
// shows the text whole.
QString showInLine(QLineEdit& line, const QString& given) {
  const QString text = shownText(given);
  const QFontMetrics metrics(line.font());
  const int room = layout::textRoom(line);
  QString shown = text;
  // Most texts are short enough to fit however wide their characters are:
  // measuring them would slow down a load of many files.
  if (text.size() * metrics.maxWidth() > room)
    shown = metrics.elidedText(cutInTheMiddle(text, kLongestMeasured), Qt::ElideMiddle, room);
  line.setText(shown);
  line.setCursorPosition(0);
  return shown == text ? QString() : cutInTheMiddle(text, kLongestStatusTip);
}

void setTip(QLineEdit& line, const QString& tip) {
  if (line.toolTip() != tip) line.setToolTip(tip);
}

}  // namespace

void showStatusText(QLineEdit& line, const QString& text, StatusKind kind) {
  setKind(line, kind);
  setTip(line, showInLine(line, text));
}

void showStatusWithTip(QLineEdit& line, const QString& text, const QString& tip, StatusKind kind) {
  setKind(line, kind);
  showInLine(line, text);
  setTip(line, cutInTheMiddle(shownLines(tip), kLongestStatusTip));
}

void showStatusProblems(QLineEdit& line, const QStringList& problems, StatusKind kind,
                        const QLocale& locale) {
  if (problems.size() <= 1) {
    showStatusText(line, problems.value(0), kind);
    return;
  }
  const qsizetype others = problems.size() - 1;
  setKind(line, kind);
  showInLine(line,
             QStringLiteral("%1 (and %2 more)").arg(problems.first(), locale.toString(others)));
  QStringList listed;
  for (const QString& problem : problems) {
    if (listed.size() == kListedProblems) break;
    // A tip line of a few hundred characters is as much as a screen shows.
    listed.append(cutInTheMiddle(shownText(problem), kLongestStatusTip / kListedProblems));
  }
  if (problems.size() > kListedProblems)
    listed.append(
        QStringLiteral("and %1 more").arg(locale.toString(problems.size() - kListedProblems)));
  setTip(line, listed.join(u'\n'));
}

}  // namespace kwel
