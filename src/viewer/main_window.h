// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the parameter grid, the chart frame, the bottom strip and
// the menus, laid out and wired together. Loading, the live session and the
// exports are classes of their own; the window shows what they bring.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "decode/record_store.h"
#include "model/export_commands.h"
#include "model/limit_watch.h"
#include "model/live_pass_status.h"
#include "model/live_silence.h"
#include "model/load_driver.h"
#include "model/load_session.h"
#include "model/message_log.h"
#include "model/orbit_choice.h"
#include "model/parameter_panel.h"
#include "model/pending_texts.h"
#include "model/remembered_choices.h"
#include "viewer/info_dialog.h"
#include "viewer/live_controller.h"
#include "viewer/status_line.h"
#include "viewer/window_menus.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QTimer;

namespace kwel {

class AlarmsWindow;
class ChartWindow;
class FrameWindow;
class GoToDialog;
class LimitsWindow;
class HistoryChart;
class LiveSession;
class MessagesWindow;
class PassesWindow;
class ParameterGrid;
class WindowScreenshot;
struct LiveChoice;

// "#12 / 250": the shown slot and the number of records; empty without records.
QString counterText(int position, int recordCount, const QLocale& locale = QLocale());
// "-Z SolarVolt (V)"; the name alone when the row has no unit or an empty one.
QString frameCaption(const ParameterPanel::Row& row);

inline constexpr QStringView kEmptyWindowHint =
    u"Open a capture (Ctrl+O), drop one here, or connect to a receiver: File > Connect...";

class MainWindow : public QMainWindow, private LoadView {
  Q_OBJECT

 public:
  // The objectName of each element: the names it is found by. The grid's
  // rows and the menus name their own.
  struct ObjectNames {
    static constexpr const char* window = "Form1";
    static constexpr const char* clientArea = "ClientArea";
    static constexpr const char* clientScroll = "ClientScroll";
    static constexpr const char* chartFrame = "Frame1";
    static constexpr const char* chart = "MSChart1";
    static constexpr const char* barsCheck = "Check1";
    static constexpr const char* screenshotButton = "Command1";
    static constexpr const char* statusLine = "Text4";
    static constexpr const char* beaconCounter = "Text2";
    static constexpr const char* beaconScrollBar = "HScroll1";
    static constexpr const char* stampLabel = "Label3";
    static constexpr const char* linkLabel = "Label4";
    static constexpr const char* goToAction = "GoToBeacon";
    static constexpr const char* emptyHint = "EmptyHint";
  };

  // Asks the user for capture files: the chosen paths, or nothing when the
  // dialog was cancelled.
  using OpenDialog = std::function<std::optional<QStringList>(QWidget* parent)>;
  using ConnectDialogRunner = LiveController::ConnectDialogRunner;
  // Asks for the element file and the station, starting from the current
  // choice: the choice made, or nothing when the dialog was cancelled.
  using OrbitDialogRunner =
      std::function<std::optional<OrbitChoice>(QWidget* parent, const OrbitChoice& current)>;
  // UTC milliseconds since 1970: "now" for the passes, the live status and
  // the arrival of live frames.
  using Clock = std::function<std::int64_t()>;

  // A load keeps at most this many text messages, as it keeps beacons.
  static constexpr int kMessageCapacity = MessageLog::kCapacity;
  // Left/Right step one beacon, PageUp/PageDown this many.
  static constexpr int kPageBeacons = 10;

  explicit MainWindow(const QLocale& locale = QLocale(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // Run once before the window is first shown: names and units, then the
  // screenshot folder and button from conf.ini in the executable's folder.
  void startUp(const QString& executableFolder, const QString& userConfigFolder = {});

  void setOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
  // The folder the Open dialog starts in: that of the last capture opened.
  const QString& openFolder() const { return memory_.openFolder(); }

  // Where the window keeps what it remembers across runs: the Open folder,
  // the recent loads, the charted parameter and bars or line, the live
  // source. Without it they last as long as the window.
  void useSettings(std::unique_ptr<QSettings> settings);
  // The settings in the file at path: one larger than 1 MiB is set aside
  // unread (to "<path>.bad") and the window starts afresh, saying so.
  void useSettingsFile(const QString& path);
  // The most recent load first, at most kRecentLoadCount.
  const QList<QStringList>& recentLoads() const { return memory_.recentLoads(); }

  // "Go to beacon" (Ctrl+G); the dialog is open while goToDialog() is set.
  QAction* goToAction() const { return goToAction_; }
  GoToDialog* goToDialog() const;
  // The client area scrolls inside the window when the screen is too small
  // for it; nullptr otherwise.
  QScrollArea* clientScrollArea() const { return clientScroll_; }

  void setConnectDialog(ConnectDialogRunner dialog) { live_->setConnectDialog(std::move(dialog)); }
  // Starts a live session as "Connect..." with this choice would.
  void connectLive(const LiveChoice& choice);
  bool isLive() const { return live_->isLive(); }
  // The current or last live session; nullptr before the first.
  const LiveSession* liveSession() const { return live_->session(); }

  void setOrbitDialog(OrbitDialogRunner dialog) { orbitDialog_ = std::move(dialog); }
  void setClock(Clock clock);
  // Sets the elements and the station as OK in the dialog would: the load
  // in view is read again with them, a live session takes them for the
  // beacons that arrive from now on, and they are remembered. An empty
  // element path sets none. False, with the reason in the status line, when
  // they cannot be read; the orbit stays as it was then.
  bool applyOrbitChoice(const OrbitChoice& choice);
  // The orbit in use; nullptr when none is set.
  const OrbitContext* orbit() const { return orbit_ ? &*orbit_ : nullptr; }
  // During a live session with an orbit: "next pass in 01:23:45, max 34°"
  // or "in pass, LOS in 05:12", told after the session's status each second.
  const QString& livePassText() const { return livePassText_; }

  // Asks for a limits file to open, starting in start's folder: the path,
  // or nothing when the dialog was cancelled.
  using LimitsOpenDialog =
      std::function<std::optional<QString>(QWidget* parent, const QString& start)>;
  void setLimitsOpenDialog(LimitsOpenDialog dialog) { limitsOpenDialog_ = std::move(dialog); }
  // Reads the limits of the file at path and uses them, remembering it as
  // the chosen file; bad lines are left out and counted in the status line.
  // False, the limits in use kept, when the file cannot be read.
  bool useLimitsFile(const QString& path);
  // Uses these limits as an edit in the limits window would: the value
  // boxes and the alarms are worked out again at once.
  void applyLimits(const LimitSet& limits);
  const LimitWatch& limitWatch() const { return limitWatch_; }
  // The file the limits were read from and Save writes to.
  const QString& limitsPath() const { return limitsPath_; }

  // Loads these files as an Open that chose them would; nothing while a
  // load is running.
  void loadFiles(const QStringList& paths);

  // The commands of the menus and the window's controls.
  void openCaptureFiles();
  void connectToSource();
  void disconnectLive();
  void exitProgram();
  void writeCsvFile();
  void writeTlmFile();
  void writeTableFile();
  void showInfoBox();
  void showMessagesWindow();
  void showFrameWindow();
  void showPassesWindow();
  void showAlarmsWindow();
  void showLimitsWindow();
  void saveLimits();
  // The limits in use written into the limits file as it is now.
  ExportResult writeLimits();
  void openLimitsFile();
  // "View" > "Chart Window" (Ctrl+K): opens or closes the chart's own window.
  void setChartWindowShown(bool shown);
  void openOrbitDialog();
  // The beacon at the scroll bar's position: panel, counter, stamp, chart
  // mark and frame window.
  void showBeacon();
  // A plain click on a row's mark: that row alone. Ctrl+click: added to the
  // chart or taken away.
  void chartParameter(int index);
  void toggleChartedParameter(int index);
  // Everything the chart shows, as a load's end brings it back.
  void showChart(const ChartRequest& request);
  void chartStyleChanged();
  void saveScreenshot();
  void openGoToDialog();

  bool isLoading() const { return loader_.isRunning(); }
  // The listener of the reader while files are loaded.
  LoadDriver& loadDriver() { return loader_; }
  int selectedParameter() const { return selectedParameter_; }
  // The charted rows, the x axis, bars or line and normalising.
  const ChartRequest& chartRequest() const { return chartRequest_; }
  // The first capture's file name, or the live source.
  QString loadName() const;
  // During and after a live session its recording, which the exports then
  // write beside.
  const QString& currentInputPath() const { return exports_.currentInputPath(); }
  // The files the records come from and the other files the window reads:
  // no export is written over one of them.
  QStringList loadInputs() const { return exports_.loadInputs(); }
  const QString& imageFolder() const { return imageFolder_; }
  // List3, List1 and Text7, which lie outside the window and are held as data.
  const QStringList& selectionList() const { return session_.selection(); }
  // The messages of the loads so far, the newest last: at most
  // kMessageCapacity of them, the first of each load.
  QStringList textMessages() const { return messages_.texts(); }
  const MessageLog& messageLog() const { return messages_; }
  // The windows of the "View" menu; nullptr until first opened.
  MessagesWindow* messagesWindow() const;
  FrameWindow* frameWindow() const;
  PassesWindow* passesWindow() const;
  AlarmsWindow* alarmsWindow() const;
  LimitsWindow* limitsWindow() const;
  // nullptr while it is closed.
  ChartWindow* chartWindow() const;
  const QString& hexDumpText() const { return hexDumpText_; }

  const RecordStore& store() const { return store_; }
  const ParameterPanel& panel() const { return panel_; }
  const WindowMenus& menus() const { return menus_; }
  ParameterGrid& grid() const { return *grid_; }
  HistoryChart& chart() const { return *chart_; }
  QGroupBox* chartFrame() const { return chartFrame_; }
  QCheckBox* barsCheck() const { return barsCheck_; }
  QPushButton* screenshotButton() const { return screenshotButton_; }
  QLineEdit* statusLine() const { return statusLine_; }
  QLineEdit* beaconCounter() const { return beaconCounter_; }
  QScrollBar* beaconScrollBar() const { return beaconScrollBar_; }
  QLabel* stampLabel() const { return stampLabel_; }
  QLabel* linkLabel() const { return linkLabel_; }
  // The hint over the chart while nothing is loaded.
  QLabel* emptyHint() const { return emptyHint_; }
  Info* infoBox() const { return infoBox_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // LoadView
  void setBusy(bool busy) override;
  void showFileStarting(const QString& path) override;
  void showPendingTexts() override;
  void showRecordCount() override;
  void showLoadedRecords() override;

  void buildChartFrame(QWidget* client);
  void buildBottomStrip(QWidget* client);
  // What both charts share: a click shows its beacon, the menu's choices
  // (remembered) and a zoom or pan reach the other chart, the image's names
  // and status.
  void connectChart(HistoryChart& chart);
  void chartMenuChanged(const HistoryChart& from, const ChartRequest& request);
  // The chart window's chart for the main one and the other way round;
  // nullptr while the chart window is closed.
  HistoryChart* otherChart(const HistoryChart& chart) const;
  // Opens the chart window when it was open at the end of the last run.
  void reopenChartWindow();
  void rememberChartWindow(bool open);
  // The keys that step beacons, pressed in the chart window.
  bool isBeaconStepKey(const QEvent& event) const;
  void connectMenus();
  void keepKeysWithBeacons();
  void updateEmptyHint();
  void connectLiveController();
  // Wide enough for the longest counter text in the window's locale and font.
  void fitCounter();
  // Inside the screen's available area, scrolling the client area if need be.
  void placeOnScreen();
  void openRecentLoad(int index);
  void rememberLoad(const QStringList& paths);
  // Drops the loads whose files are gone, then lists the others.
  void showRecentLoads();
  void fillRecentMenu();
  void storeRecentLoads();
  void rememberChart();
  // The first steps of every Open and live session: names and units
  // again, no values, no records, no messages, no link.
  void beginInput();
  // An Open from its first step on: no second load from now on.
  void beginOpen();
  void loadSelection();
  void reportLoadOutcome();
  void enableCommandsAfterLoad(bool enabled);
  void showLiveBeacons(int count, bool follow);
  void showLiveRunning(bool running);
  void drawChart(ChartView view = ChartView::Whole);
  void showStatus(const QString& text, StatusKind kind = StatusKind::Notice);
  // The files the window reads besides the load: the element file, the
  // limits file, the settings and conf.ini.
  QStringList otherInputs() const;
  void showExportStatus(const ExportResult& result);
  // Brings the windows of the "View" menu up to the window.
  void updateFrameWindow();
  void catchUpMessages();
  void deleteViewWindows();
  // The orbit remembered in the settings, read at start-up.
  void readRememberedOrbit();
  // The orbit in use handed to the load, the live session and the passes.
  void useOrbit();
  // The tool tip of computed Az, El and Illum; empty without an orbit.
  QString computedValuesTip() const;
  void updatePassesWindow();
  void showLiveStatus(const QString& text, StatusKind kind);
  // Each second of a live session: the pass countdown and the last
  // beacon's age, told after the session's status.
  void showLivePass();
  // "last beacon 00:42 ago", or the warning of a silent satellite.
  QString silenceText(bool& warning) const;
  // The limits at start-up: the file chosen last time, else the default
  // file in userConfigFolder when it exists.
  void readStartupLimits(const QString& userConfigFolder);
  // The limits of path, or nothing (said in the status line) when the
  // file cannot be read. Lines left out are said; tellRead: so is a file
  // read whole.
  std::optional<LimitSet> readLimits(const QString& path, bool tellRead);
  void updateLimitViews();
  std::int64_t now() const;

  QLocale locale_;
  LoadSession session_;
  RecordStore& store_ = session_.store();
  ParameterPanel panel_;
  MessageLog messages_;
  PendingTexts texts_{messages_, store_};
  LoadDriver loader_{texts_, *this};
  ExportCommands exports_{session_, panel_, locale_};
  QString hexDumpText_;
  QString imageFolder_;
  QString configurationPath_;  // the conf.ini read at start-up, if any
  int selectedParameter_ = 0;
  ChartRequest chartRequest_{{0}};
  QString liveSourceName_;
  bool busyCursor_ = false;

  OpenDialog openDialog_;
  RememberedChoices memory_;
  QAction* goToAction_ = nullptr;
  QPointer<GoToDialog> goToDialog_;
  QScrollArea* clientScroll_ = nullptr;

  WindowMenus menus_;
  ParameterGrid* grid_ = nullptr;
  QGroupBox* chartFrame_ = nullptr;
  HistoryChart* chart_ = nullptr;
  QCheckBox* barsCheck_ = nullptr;
  QPushButton* screenshotButton_ = nullptr;
  QLineEdit* statusLine_ = nullptr;
  QLineEdit* beaconCounter_ = nullptr;
  QScrollBar* beaconScrollBar_ = nullptr;
  QLabel* stampLabel_ = nullptr;
  QLabel* linkLabel_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  WindowScreenshot* screenshot_ = nullptr;
  QPointer<Info> infoBox_;
  QPointer<MessagesWindow> messagesWindow_;
  QPointer<FrameWindow> frameWindow_;
  QPointer<PassesWindow> passesWindow_;
  QPointer<ChartWindow> chartWindow_;
  // A click on one of these leaves the keys with the beacons.
  QSet<const QObject*> keysToBeacons_;
  QPointer<AlarmsWindow> alarmsWindow_;
  QPointer<LimitsWindow> limitsWindow_;

  LimitWatch limitWatch_;
  ValueMarks marks_;
  QString limitsPath_;
  LimitsOpenDialog limitsOpenDialog_;
  LiveSilence silence_;
  std::optional<OrbitContext> orbit_;
  // The element file's warnings, told with every load's problems.
  QStringList orbitWarnings_;
  OrbitDialogRunner orbitDialog_;
  Clock clock_;
  // The store holds a load (not a live session's beacons).
  bool showingLoad_ = false;
  std::optional<LivePassStatus> livePass_;
  QString livePassText_;
  QTimer* livePassTimer_ = nullptr;
  // The live session's last status, and that status as last shown with the
  // pass: while the line still shows it, the countdown may replace it.
  QString liveStatus_;
  StatusKind liveStatusKind_ = StatusKind::Notice;
  QString shownLiveStatus_;
  QString lastStatus_;
  // When a silence to warn of was first found behind another notice.
  std::optional<std::int64_t> warningCoveredSinceMs_;

  // Last: its session decodes into the store and tells the texts.
  std::unique_ptr<LiveController> live_;
};

}  // namespace kwel
