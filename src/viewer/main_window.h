// The main window: the parameter grid, the chart frame, the bottom strip and
// the menus. It is the capture reader's listener while files are loaded.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "decode/decode_listener.h"
#include "decode/record_store.h"
#include "model/export_file.h"
#include "model/load_session.h"
#include "model/message_log.h"
#include "model/parameter_panel.h"
#include "viewer/info_dialog.h"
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

class FrameWindow;
class GoToDialog;
class HistoryChart;
class LiveSession;
class MessagesWindow;
class ParameterGrid;
class WindowScreenshot;
struct LiveChoice;

// "#12 / 250": the shown slot and the number of records.
QString counterText(int position, int recordCount, const QLocale& locale = QLocale());
// "-Z SolarVolt (V)"; the name alone when the row has no unit or an empty one.
QString frameCaption(const ParameterPanel::Row& row);

class MainWindow : public QMainWindow, public DecodeListener {
  Q_OBJECT

 public:
  // Asks the user for capture files: the chosen paths, or nothing when the
  // dialog was cancelled.
  using OpenDialog = std::function<std::optional<QStringList>(QWidget* parent)>;

  // Pending events are processed during a load at most this often, so that
  // the window stays responsive without slowing the reader down.
  static constexpr int kYieldIntervalMs = 16;
  // Between the files of a load, the chart and the panel are drawn again at
  // most this often: a chart of 10,000 bars takes about as long to paint as
  // the yield interval.
  static constexpr int kRedrawIntervalMs = 250;
  // A load keeps at most this many text messages, as it keeps beacons.
  static constexpr int kMessageCapacity = MessageLog::kCapacity;

  explicit MainWindow(const QLocale& locale = QLocale(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // Run once before the window is first shown: names and units, then the
  // screenshot folder and button from conf.ini in the executable's folder.
  void startUp(const QString& executableFolder, const QString& userConfigFolder = {});

  void setOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
  // The folder the Open dialog starts in: that of the last capture opened.
  const QString& openFolder() const { return openFolder_; }

  // Where the window keeps what it remembers across runs: the Open folder,
  // the recent loads, the charted parameter and bars or line. Without it
  // they last as long as the window.
  void useSettings(std::unique_ptr<QSettings> settings);
  // The settings in the file at path: one larger than 1 MiB is set aside
  // unread (to "<path>.bad") and the window starts afresh, saying so.
  void useSettingsFile(const QString& path);
  // The most recent load first, at most kRecentLoadCount.
  const QList<QStringList>& recentLoads() const { return recentLoads_; }

  // Left/Right step one beacon, PageUp/PageDown this many.
  static constexpr int kPageBeacons = 10;
  // "Go to beacon" (Ctrl+G); the dialog is open while goToDialog() is set.
  QAction* goToAction() const { return goToAction_; }
  GoToDialog* goToDialog() const;
  // The client area scrolls inside the window when the screen is too small
  // for it; nullptr otherwise.
  QScrollArea* clientScrollArea() const { return clientScroll_; }

  // Asks for a live source and a recording, starting from the last choice:
  // the choice, or nothing when the dialog was cancelled.
  using ConnectDialogRunner =
      std::function<std::optional<LiveChoice>(QWidget* parent, const LiveChoice& last)>;
  void setConnectDialog(ConnectDialogRunner dialog) { connectDialog_ = std::move(dialog); }
  // The live chart is redrawn at most this often.
  static constexpr int kChartRedrawMs = 200;
  // Starts a live session as "Connect..." with this choice would.
  void connectLive(const LiveChoice& choice);
  bool isLive() const;
  // The current or last live session; nullptr before the first.
  const LiveSession* liveSession() const { return live_.get(); }

  // Loads these files as an Open that chose them would; nothing while a
  // load is running.
  void loadFiles(const QStringList& paths);

  // Handlers, named after their element and event.
  void MenuFileOpen();
  void MenuFileConnect();
  void MenuFileDisconnect();
  void MenuFileExit();
  void WriteCSVFile();
  void WriteTLMFile();
  void WriteTableFile();
  void MnuInfo();
  void MenuViewMessages();
  void MenuViewFrame();
  void HScroll1_Change();
  void Option1_Click(int index);
  void Check1_Click();
  void Command1_Click();
  void GoToBeacon();

  bool isLoading() const { return loading_; }
  int selectedParameter() const { return selectedParameter_; }
  // During and after a live session its recording, which the exports then
  // write beside.
  const QString& currentInputPath() const {
    return liveInput_ ? liveRecordingPath_ : session_.currentInputPath();
  }
  // The files the records come from: no export is written over one of them.
  QStringList loadInputs() const;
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
  const QString& hexDumpText() const { return hexDumpText_; }

  const RecordStore& store() const { return store_; }
  const ParameterPanel& panel() const { return panel_; }
  const WindowMenus& menus() const { return menus_; }
  ParameterGrid& grid() const { return *grid_; }
  HistoryChart& chart() const { return *chart_; }
  QGroupBox* frame() const { return frame1_; }
  QCheckBox* barsCheck() const { return check1_; }
  QPushButton* screenshotButton() const { return command1_; }
  QLineEdit* statusLine() const { return text4_; }
  QLineEdit* counter() const { return text2_; }
  QScrollBar* scrollBar() const { return hscroll1_; }
  QLabel* stampLabel() const { return label3_; }
  QLabel* linkLabel() const { return label4_; }
  Info* infoBox() const { return info_; }

  // DecodeListener
  void onFileStarted() override;
  bool onFrameDone() override;
  bool onBlockDone() override;
  void onStationStamp(std::string_view stampText) override;
  void onTextMessage(std::string_view text, std::string_view stampText) override;
  void onLinkSummary(std::string_view summary) override;
  void onFileFinished() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildChartFrame(QWidget* client);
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
  // The parameter a load charts at its end: the user's last choice when
  // the window remembers it, else row 19.
  int chartedRowAfterLoad() const;
  void rememberChart();
  void buildBottomStrip(QWidget* client);
  void connectMenus();
  // The first steps of every Open: no second load from now on; names and
  // units again, no values, no records.
  void beginOpen();
  void loadSelection();
  void reportLoadOutcome();
  void enableCommandsAfterLoad(bool enabled);
  void showPendingLoadTexts();
  // The end-of-file steps that draw: the chart of row 19, its mark and the
  // record at the scroll position.
  void showLoadedRecords();
  void showStatus(const QString& text, StatusKind kind = StatusKind::Notice);
  void showExportStatus(const ExportResult& result);
  // Brings the windows of the "View" menu up to the window.
  void updateFrameWindow();
  void catchUpMessages();
  void deleteViewWindows();
  void setBusy(bool busy);
  void endLiveSession();
  void showLiveRecords();
  void liveEnded();
  void redrawLiveChart();

  QLocale locale_;
  LoadSession session_;
  RecordStore& store_ = session_.store();
  ParameterPanel panel_;
  MessageLog messages_;
  QString hexDumpText_;
  QString imageFolder_;
  int selectedParameter_ = 0;

  OpenDialog openDialog_;
  QString openFolder_;
  QList<QStringList> recentLoads_;
  std::unique_ptr<QSettings> settings_;
  QAction* goToAction_ = nullptr;
  QPointer<GoToDialog> goToDialog_;
  int rememberedRow_ = kDefaultChartedRow;
  bool rememberedBars_ = true;
  QScrollArea* clientScroll_ = nullptr;
  bool loading_ = false;
  bool stopRequested_ = false;
  bool busyCursor_ = false;
  QElapsedTimer sinceYield_;
  QElapsedTimer sinceDrawn_;
  bool drawPending_ = false;
  // Kept as bytes until shown: a load brings millions of them.
  std::string pendingStamp_;
  std::string pendingLinkSummary_;
  bool stampPending_ = false;
  bool linkPending_ = false;

  WindowMenus menus_;
  ParameterGrid* grid_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  HistoryChart* chart_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QLineEdit* text4_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QScrollBar* hscroll1_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* label4_ = nullptr;
  WindowScreenshot* screenshot_ = nullptr;
  QPointer<Info> info_;
  QPointer<MessagesWindow> messagesWindow_;
  QPointer<FrameWindow> frameWindow_;

  ConnectDialogRunner connectDialog_;
  std::unique_ptr<DecodeListener> liveListener_;
  std::unique_ptr<LiveSession> live_;
  bool liveInput_ = false;
  QString liveRecordingPath_;
  int liveShownCount_ = 0;
  QTimer* chartRedraw_ = nullptr;
  QElapsedTimer sinceChartRedraw_;
};

}  // namespace kwel
