// Writing the status line, long texts shortened in the middle.
#include "viewer/status_line.h"

#include <QFontMetrics>
#include <QLineEdit>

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

}  // namespace

void showStatusText(QLineEdit& line, const QString& text) {
  const QFontMetrics metrics(line.font());
  const int room = layout::textRoom(line);
  QString shown = text;
  // Most texts are short enough to fit however wide their characters are:
  // measuring them would slow down a load of many files.
  if (text.size() * metrics.maxWidth() > room)
    shown = metrics.elidedText(cutInTheMiddle(text, kLongestMeasured), Qt::ElideMiddle, room);
  line.setText(shown);
  line.setCursorPosition(0);
  const QString tip = shown == text ? QString() : cutInTheMiddle(text, kLongestStatusTip);
  if (line.toolTip() != tip) line.setToolTip(tip);
}

}  // namespace kwel
