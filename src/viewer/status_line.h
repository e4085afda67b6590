// SPDX-License-Identifier: GPL-3.0-or-later
// The status line at the bottom of the main window: notices in grey, errors
// in dark red, so that a file that could not be read or written, a failed
// converter or a lost connection stands out.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QLineEdit;
class QLocale;

namespace kwel {

// The longest text a tool tip of the status line tells: longer than any
// path the system opens; a longer text is cut in its middle there too.
inline constexpr qsizetype kLongestStatusTip = 4096;
// A tool tip lists at most this many problems of one load, then their number.
inline constexpr int kListedProblems = 20;

enum class StatusKind { Notice, Error };

// Errors: dark enough on the window's grey to be read as easily as the
// grey notices are.
inline const QColor kStatusErrorRed{0x99, 0x00, 0x00};

// Shows text in the status line in the colour of its kind, its control
// characters (from a file's name, an element set's) shown as '?'. A text
// too wide for it is shortened in the middle, so that its beginning and its
// end (a file's name) both show, and is told in the tool tip.
void showStatusText(QLineEdit& line, const QString& text, StatusKind kind = StatusKind::Notice);

// The text with a tip of its own (the tip is cut at kLongestStatusTip).
void showStatusWithTip(QLineEdit& line, const QString& text, const QString& tip,
                       StatusKind kind = StatusKind::Notice);

// Several problems of one load: the first in the line with the number of
// the others, every one of them in the tool tip, one a line.
void showStatusProblems(QLineEdit& line, const QStringList& problems, StatusKind kind,
                        const QLocale& locale);

}  // namespace kwel
