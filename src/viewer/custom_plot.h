// SPDX-License-Identifier: GPL-3.0-or-later
// QCustomPlot for a build without Qt's lower-case keywords: its header still
// spells them, so they are lent for the include alone.
#pragma once

#ifdef QT_NO_KEYWORDS
#define signals Q_SIGNALS
#define slots Q_SLOTS
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef signals
#undef slots
#undef foreach
#else
#include <qcustomplot.h>
#endif
