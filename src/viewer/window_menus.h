// The main window's menu bar: "File", "TLM File" and the "Info" command.
#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace kwel {

struct WindowMenus {
  QMenu* mnuFile = nullptr;
  QAction* menuFileOpen = nullptr;
  // The last loads; filled when it opens.
  QMenu* mnuRecentFiles = nullptr;
  QAction* menuFileConnect = nullptr;
  QAction* menuFileDisconnect = nullptr;
  QAction* menuFileExit = nullptr;
  QMenu* mnuSettings = nullptr;
  QAction* writeCsvFile = nullptr;
  QAction* writeTlmFile = nullptr;
  QAction* writeTableFile = nullptr;
  // A command of the menu bar itself, not a menu.
  QAction* mnuInfo = nullptr;
};

WindowMenus buildWindowMenus(QMenuBar& bar);

}  // namespace kwel
