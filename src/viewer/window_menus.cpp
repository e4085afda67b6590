// SPDX-License-Identifier: GPL-3.0-or-later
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
  menus.fileMenu = bar.addMenu(QStringLiteral("File"));
  menus.fileMenu->setObjectName(QStringLiteral("MnuFile"));
  menus.openAction = addCommand(menus.fileMenu, "MenuFileOpen", QStringLiteral("Open"));
  menus.recentFilesMenu = menus.fileMenu->addMenu(QStringLiteral("Recent Files"));
  menus.recentFilesMenu->setObjectName(QStringLiteral("MnuRecentFiles"));
  menus.connectAction = addCommand(menus.fileMenu, "MenuFileConnect", QStringLiteral("Connect..."));
  menus.disconnectAction =
      addCommand(menus.fileMenu, "MenuFileDisconnect", QStringLiteral("Disconnect"));
  menus.disconnectAction->setEnabled(false);
  menus.fileMenu->addSeparator();
  menus.orbitAction =
      addCommand(menus.fileMenu, "MenuFileOrbit", QStringLiteral("Station and Orbit..."));
  menus.fileMenu->addSeparator();
  menus.exitAction = addCommand(menus.fileMenu, "MenuFileExit", QStringLiteral("Exit"));
  // The platform's usual keys; the menu texts themselves stay as they are.
  menus.openAction->setShortcut(QKeySequence::Open);
  menus.exitAction->setShortcut(QKeySequence::Quit);

  menus.exportMenu = bar.addMenu(QStringLiteral("TLM File"));
  menus.exportMenu->setObjectName(QStringLiteral("MnuSettings"));
  menus.writeCsvAction =
      addCommand(menus.exportMenu, "WriteCSVFile", QStringLiteral("Write CSV File"));
  menus.writeTlmAction =
      addCommand(menus.exportMenu, "WriteTLMFile", QStringLiteral("Write TLM File"));
  menus.writeTableAction =
      addCommand(menus.exportMenu, "WriteTableFile", QStringLiteral("Write Table File"));

  // Windows of their own for what the main window has no room for.
  menus.viewMenu = bar.addMenu(QStringLiteral("View"));
  menus.viewMenu->setObjectName(QStringLiteral("MnuView"));
  menus.messagesAction = addCommand(menus.viewMenu, "MenuViewMessages", QStringLiteral("Messages"));
  menus.frameAction = addCommand(menus.viewMenu, "MenuViewFrame", QStringLiteral("Frame"));
  menus.passesAction = addCommand(menus.viewMenu, "MenuViewPasses", QStringLiteral("Passes"));
  menus.alarmsAction = addCommand(menus.viewMenu, "MenuViewAlarms", QStringLiteral("Alarms"));
  menus.limitsAction = addCommand(menus.viewMenu, "MenuViewLimits", QStringLiteral("Limits..."));
  menus.chartWindowAction =
      addCommand(menus.viewMenu, "MenuViewChartWindow", QStringLiteral("Chart Window"));
  menus.chartWindowAction->setCheckable(true);
  menus.chartWindowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));

  menus.infoAction = bar.addAction(QStringLiteral("Info"));
  menus.infoAction->setObjectName(QStringLiteral("MnuInfo"));
  return menus;
}

}  // namespace kwel
