// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and installing Qt's translations.
#include "viewer/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace kwel {

QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& locale) {
  const QStringList folders{
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
  // qtbase holds the standard dialogs; the program's own texts are English.
  for (const QString& folder : folders) {
    auto* translator = new QTranslator(&app);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
      return translator;
    delete translator;
  }
  return nullptr;
}

}  // namespace kwel
