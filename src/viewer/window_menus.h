// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar: "File", "TLM File", "View" and the "Info"
// command.
#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace kwel {

// Named for what they do; their object names (MnuFile, MenuFileOpen ...)
// are given where they are built.
struct WindowMenus {
  QMenu* fileMenu = nullptr;
  QAction* openAction = nullptr;
  // The last loads; filled when it opens.
  QMenu* recentFilesMenu = nullptr;
  QAction* connectAction = nullptr;
  QAction* disconnectAction = nullptr;
  QAction* orbitAction = nullptr;
  QAction* exitAction = nullptr;
  QMenu* exportMenu = nullptr;
  QAction* writeCsvAction = nullptr;
  QAction* writeTlmAction = nullptr;
  QAction* writeTableAction = nullptr;
  QMenu* viewMenu = nullptr;
  QAction* messagesAction = nullptr;
  QAction* frameAction = nullptr;
  QAction* passesAction = nullptr;
  QAction* alarmsAction = nullptr;
  QAction* limitsAction = nullptr;
  // Checked while the chart window is open.
  QAction* chartWindowAction = nullptr;
  // A command of the menu bar itself, not a menu.
  QAction* infoAction = nullptr;
};

WindowMenus buildWindowMenus(QMenuBar& bar);

}  // namespace kwel
