// The main window's menus; the window connects their commands.
#include "viewer/window_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace kwel {

namespace {

QAction* addCommand(QMenu* menu, const char* name, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QLatin1StringView(name));
  return action;
}

}  // namespace

WindowMenus buildWindowMenus(QMenuBar& bar) {
  WindowMenus menus;
  menus.mnuFile = bar.addMenu(QStringLiteral("File"));
  menus.mnuFile->setObjectName(QStringLiteral("MnuFile"));
  menus.menuFileOpen = addCommand(menus.mnuFile, "MenuFileOpen", QStringLiteral("Open"));
  menus.mnuRecentFiles = menus.mnuFile->addMenu(QStringLiteral("Recent Files"));
  menus.mnuRecentFiles->setObjectName(QStringLiteral("MnuRecentFiles"));
  menus.menuFileConnect =
      addCommand(menus.mnuFile, "MenuFileConnect", QStringLiteral("Connect..."));
  menus.menuFileDisconnect =
      addCommand(menus.mnuFile, "MenuFileDisconnect", QStringLiteral("Disconnect"));
  menus.menuFileDisconnect->setEnabled(false);
  menus.menuFileExit = addCommand(menus.mnuFile, "MenuFileExit", QStringLiteral("Exit"));
  // The platform's usual keys; the menu texts themselves stay as they are.
  menus.menuFileOpen->setShortcut(QKeySequence::Open);
  menus.menuFileExit->setShortcut(QKeySequence::Quit);

  menus.mnuSettings = bar.addMenu(QStringLiteral("TLM File"));
  menus.mnuSettings->setObjectName(QStringLiteral("MnuSettings"));
  menus.writeCsvFile =
      addCommand(menus.mnuSettings, "WriteCSVFile", QStringLiteral("Write CSV File"));
  menus.writeTlmFile =
      addCommand(menus.mnuSettings, "WriteTLMFile", QStringLiteral("Write TLM File"));
  menus.writeTableFile =
      addCommand(menus.mnuSettings, "WriteTableFile", QStringLiteral("Write Table File"));

  menus.mnuInfo = bar.addAction(QStringLiteral("Info"));
  menus.mnuInfo->setObjectName(QStringLiteral("MnuInfo"));
  return menus;
}

}  // namespace kwel
