// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own translations of its standard dialogs (the file dialog, message
// boxes), so that they speak the user's language throughout.
#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace kwel {

// Loads Qt's catalogue for the locale from Qt's translations folder, or
// from "translations" beside the program where Qt is shipped with it, and
// installs it in app. The translator installed, which belongs to app;
// nullptr when no catalogue for the locale is found.
QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& locale);

}  // namespace kwel
