// The grey status line at the bottom of the main window.
#pragma once

#include <QString>

class QLineEdit;

namespace kwel {

// The longest text a tool tip of the status line tells: longer than any
// path the system opens; a longer text is cut in its middle there too.
inline constexpr qsizetype kLongestStatusTip = 4096;

// Shows text in the status line. A text too wide for it is shortened in the
// middle, so that its beginning and its end (a file's name) both show, and
// is told in the tool tip.
void showStatusText(QLineEdit& line, const QString& text);

}  // namespace kwel
