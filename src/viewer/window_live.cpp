// A live session in the main window: beacons appear as they are decoded, the
// view follows the newest unless the user has stepped back, the chart is
// redrawn a few times a second, and the status line says what the link does.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

#include "sources/live_session.h"
#include "viewer/connect_dialog.h"
#include "viewer/history_chart.h"
#include "viewer/main_window.h"
#include "viewer/parameter_grid.h"

namespace kwel {
namespace {

// The window hears the stream's stamps, messages and links as a load's; the
// records it reads from the store after every block.
class LiveListener : public DecodeListener {
 public:
  explicit LiveListener(MainWindow& form) : form_(form) {}
  void onStationStamp(std::string_view stampText) override { form_.onStationStamp(stampText); }
  void onTextMessage(std::string_view text, std::string_view stampText) override {
    form_.onTextMessage(text, stampText);
  }
  void onLinkSummary(std::string_view summary) override { form_.onLinkSummary(summary); }

 private:
  MainWindow& form_;
};

std::optional<LiveChoice> askForLiveSource(QWidget* parent, const LiveChoice& last) {
  ConnectDialog dialog(last, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

}  // namespace

bool MainWindow::isLive() const {
  return live_ && live_->isRunning();
}

void MainWindow::MenuFileConnect() {
  if (loading_) return;
  QSettings settings;
  const QString lastCapture = session_.currentInputPath();
  const LiveChoice last = rememberedLiveChoice(
      settings, lastCapture.isEmpty() ? QDir::homePath() : QFileInfo(lastCapture).absolutePath());
  const ConnectDialogRunner& dialog =
      connectDialog_ ? connectDialog_ : ConnectDialogRunner(askForLiveSource);
  const std::optional<LiveChoice> choice = dialog(this, last);
  if (!choice) return;
  rememberLiveChoice(settings, *choice);
  connectLive(*choice);
}

void MainWindow::MenuFileDisconnect() {
  endLiveSession();
}

void MainWindow::endLiveSession() {
  if (isLive()) live_->stop();
}

void MainWindow::connectLive(const LiveChoice& choice) {
  if (loading_) return;
  endLiveSession();
  // As an Open starts: names and units again, no values, no records.
  panel_.resetParameterPanel();
  panel_.clearPanelValues();
  store_.resetRecords();
  grid_->showNamesAndUnits(panel_);
  grid_->showValues(panel_);
  messages_.beginLoad();
  catchUpMessages();
  linkPending_ = false;
  label4_->clear();
  liveInput_ = true;
  liveRecordingPath_ = choice.recordingPath;
  liveShownCount_ = 0;
  hscroll1_->setEnabled(true);
  hscroll1_->setRange(1, 0);
  Option1_Click(chartedRowAfterLoad());
  grid_->setMark(selectedParameter_);
  HScroll1_Change();

  if (chartRedraw_ == nullptr) {
    chartRedraw_ = new QTimer(this);
    chartRedraw_->setSingleShot(true);
    connect(chartRedraw_, &QTimer::timeout, this, &MainWindow::redrawLiveChart);
  }
  if (!liveListener_) liveListener_ = std::make_unique<LiveListener>(*this);
  if (live_) live_->disconnect(this);
  live_ = std::make_unique<LiveSession>(choice.source, store_, *liveListener_);
  live_->setLocale(locale_);
  live_->setReconnect(true);
  live_->setRecordingPath(choice.recordingPath);
  connect(live_.get(), &LiveSession::statusChanged, this, [this](const QString& text) {
    showStatus(text, live_->statusIsError() ? StatusKind::Error : StatusKind::Notice);
  });
  connect(live_.get(), &LiveSession::bytesTaken, this, &MainWindow::showLiveRecords);
  connect(live_.get(), &LiveSession::finished, this, &MainWindow::liveEnded);
  menus_.menuFileConnect->setEnabled(false);
  menus_.menuFileDisconnect->setEnabled(true);
  live_->start();
}

void MainWindow::showLiveRecords() {
  showPendingLoadTexts();
  const int count = store_.recordCount();
  if (count == liveShownCount_) return;
  // At the newest beacon (or before the first): the view moves on with the
  // stream; stepped back, it stays where the user left it.
  const bool following = liveShownCount_ == 0 || hscroll1_->value() >= liveShownCount_;
  liveShownCount_ = count;
  {
    const QSignalBlocker quiet(hscroll1_);
    hscroll1_->setRange(1, count);
    if (following) hscroll1_->setValue(count);
  }
  if (following) {
    HScroll1_Change();
  } else {
    text2_->setText(counterText(hscroll1_->value(), count, locale_));
    // The frame window's caption counts the beacons too.
    updateFrameWindow();
  }
  if (chartRedraw_->isActive()) return;
  const qint64 since =
      sinceChartRedraw_.isValid() ? sinceChartRedraw_.elapsed() : qint64{kChartRedrawMs};
  chartRedraw_->start(static_cast<int>(std::max<qint64>(0, kChartRedrawMs - since)));
}

void MainWindow::redrawLiveChart() {
  sinceChartRedraw_.start();
  drawHistoryChart(*chart_, store_, selectedParameter_, check1_->isChecked());
}

void MainWindow::liveEnded() {
  showLiveRecords();
  if (chartRedraw_->isActive()) {
    chartRedraw_->stop();
    redrawLiveChart();
  }
  menus_.menuFileConnect->setEnabled(true);
  menus_.menuFileDisconnect->setEnabled(false);
}

}  // namespace kwel
