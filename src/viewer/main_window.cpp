// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's elements, placed from the layout tables, the wiring of
// its commands, and the commands that need no class of their own.
#include "viewer/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include "model/configuration.h"
#include "model/export_file.h"
#include "viewer/app_icon.h"
#include "viewer/chart_window.h"
#include "viewer/history_chart.h"
#include "viewer/info_dialog.h"
#include "viewer/parameter_grid.h"
#include "viewer/program_identity.h"
#include "viewer/window_layout.h"
#include "viewer/window_screenshot.h"

namespace kwel {

namespace {

template <typename Widget>
Widget* place(Widget* widget, const char* name, const layout::TwipRect& where) {
  widget->setObjectName(QLatin1StringView(name));
  widget->setGeometry(layout::pixelRect(where));
  return widget;
}

void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

QStringList localFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.append(pathFromLocalFileUrl(url));
  return paths;
}

}  // namespace

// Windows draws a close box only on a window with a system menu; without the
// minimise and maximise hints the menu adds no other button.
MainWindow::MainWindow(const QLocale& locale, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      locale_(locale),
      panel_(locale) {
  setObjectName(QLatin1StringView(ObjectNames::window));
  setWindowTitle(kMainWindowCaption.toString());
  setWindowIcon(appIcon());

  auto* client = new QWidget(this);
  client->setObjectName(QLatin1StringView(ObjectNames::clientArea));
  client->setFixedSize(layout::pixelSize(layout::kClientWidth, layout::kClientHeight));
  client->setFont(layout::windowFont());
  QPalette grey = client->palette();
  grey.setColor(QPalette::Window, layout::kWindowGrey);
  client->setPalette(grey);
  client->setAutoFillBackground(true);
  setCentralWidget(client);

  menus_ = buildWindowMenus(*menuBar());
  grid_ = new ParameterGrid(client);
  buildChartFrame(client);
  buildBottomStrip(client);
  keepKeysWithBeacons();
  fitCounter();
  connectMenus();

  connect(grid_, &ParameterGrid::optionClicked, this, &MainWindow::chartParameter);
  connect(grid_, &ParameterGrid::optionToggled, this, &MainWindow::toggleChartedParameter);
  connect(barsCheck_, &QCheckBox::clicked, this, &MainWindow::chartStyleChanged);
  connect(beaconScrollBar_, &QScrollBar::valueChanged, this, &MainWindow::showBeacon);
  connect(screenshotButton_, &QPushButton::clicked, this, &MainWindow::saveScreenshot);

  // The picture is of the client area, without "B", "S" and the hint.
  screenshot_ = new WindowScreenshot(client, {barsCheck_, screenshotButton_, emptyHint_}, this);
  connect(screenshot_, &WindowScreenshot::statusChanged, this, &MainWindow::showStatus);

  grid_->showNamesAndUnits(panel_);
  setAcceptDrops(true);
  exports_.setOtherInputs([this] { return otherInputs(); });

  // A key of the window wherever the focus is, and listed under View so
  // that it can be found.
  goToAction_ = new QAction(QStringLiteral("Go to Beacon..."), this);
  goToAction_->setObjectName(QLatin1StringView(ObjectNames::goToAction));
  goToAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  addAction(goToAction_);
  menus_.viewMenu->addSeparator();
  menus_.viewMenu->addAction(goToAction_);
  connect(goToAction_, &QAction::triggered, this, &MainWindow::openGoToDialog);

  connectLiveController();
  updateEmptyHint();
  livePassTimer_ = new QTimer(this);
  livePassTimer_->setInterval(1000);
  connect(livePassTimer_, &QTimer::timeout, this, &MainWindow::showLivePass);

  // The client area has a fixed size; the window follows it and the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  placeOnScreen();
}

MainWindow::~MainWindow() {
  live_->shutDown();
  setBusy(false);
  delete infoBox_.data();
  deleteViewWindows();
}

void MainWindow::buildChartFrame(QWidget* client) {
  chartFrame_ = place(new QGroupBox(client), ObjectNames::chartFrame, layout::kFrame1);
  chartFrame_->setFont(layout::windowFont(layout::kFrameCaptionPointSize, true));

  chart_ = place(new HistoryChart(chartFrame_), ObjectNames::chart, layout::kChart);
  chart_->setFont(layout::windowFont());

  // Over the chart while the window is empty: where to start.
  emptyHint_ = place(new QLabel(kEmptyWindowHint.toString(), chartFrame_), ObjectNames::emptyHint,
                     layout::kChart);
  emptyHint_->setAlignment(Qt::AlignCenter);
  emptyHint_->setWordWrap(true);
  emptyHint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette hintPalette = emptyHint_->palette();
  hintPalette.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
  emptyHint_->setPalette(hintPalette);

  barsCheck_ = place(new QCheckBox(QStringLiteral("B"), chartFrame_), ObjectNames::barsCheck,
                     layout::kCheck1);
  barsCheck_->setFont(layout::windowFont());
  barsCheck_->setChecked(true);
  // The design's box is just wide enough for the mark and "B" when they
  // stand close together, as the native box of the design drew them.
  barsCheck_->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
  // It lies over the chart's corner and keeps the window's grey there.
  barsCheck_->setAutoFillBackground(true);
  barsCheck_->raise();
  chart_->setLabelKeepOut(barsCheck_->geometry().translated(-chart_->pos()));

  connectChart(*chart_);
}

void MainWindow::buildBottomStrip(QWidget* client) {
  screenshotButton_ = place(new QPushButton(QStringLiteral("S"), client),
                            ObjectNames::screenshotButton, layout::kCommand1);

  statusLine_ = place(new QLineEdit(client), ObjectNames::statusLine, layout::kText4);
  statusLine_->setFrame(false);
  statusLine_->setReadOnly(true);
  showStatus(QString());

  beaconCounter_ = place(new QLineEdit(client), ObjectNames::beaconCounter, layout::kText2);
  beaconCounter_->setFrame(false);
  beaconCounter_->setReadOnly(true);
  beaconCounter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setTextColour(beaconCounter_, QApplication::palette("QMenu").color(QPalette::WindowText));

  beaconScrollBar_ = place(new QScrollBar(Qt::Horizontal, client), ObjectNames::beaconScrollBar,
                           layout::kHScroll1);
  beaconScrollBar_->setRange(1, 32767);
  beaconScrollBar_->setValue(1);
  // An arrow click and a click in the trough both move by one slot.
  beaconScrollBar_->setSingleStep(1);
  beaconScrollBar_->setPageStep(1);
  beaconScrollBar_->setEnabled(false);
  // Reachable with Tab and a click, so that its keys can be used.
  beaconScrollBar_->setFocusPolicy(Qt::StrongFocus);
  beaconScrollBar_->installEventFilter(this);

  const QFont bold = layout::windowFont(layout::kDefaultPointSize, true);
  stampLabel_ = place(new QLabel(client), ObjectNames::stampLabel, layout::kLabel3);
  stampLabel_->setFont(bold);
  linkLabel_ = place(new QLabel(client), ObjectNames::linkLabel, layout::kLabel4);
  linkLabel_->setFont(bold);
}

// The arrow keys, PageUp/PageDown and Home/End step beacons after a click on
// the chart, a mark, "B" or "S": a click there hands the keys back to the
// scroll bar instead of taking them (a focused mark would move the chosen
// parameter, a focused "S" would take a screenshot on Space). Tab still
// reaches every one of them.
void MainWindow::keepKeysWithBeacons() {
  QList<QWidget*> clicked{barsCheck_, screenshotButton_, chart_};
  clicked.append(chart_->findChildren<QWidget*>());
  for (int row = 0; row < kParameterCount; ++row)
    if (QRadioButton* option = grid_->option(row)) clicked.append(option);
  for (QWidget* widget : std::as_const(clicked)) {
    if (widget->focusPolicy() & Qt::ClickFocus)
      widget->setFocusPolicy((widget->focusPolicy() & Qt::TabFocus) ? Qt::TabFocus : Qt::NoFocus);
    widget->installEventFilter(this);
    keysToBeacons_.insert(widget);
  }
}

void MainWindow::connectMenus() {
  connect(menus_.openAction, &QAction::triggered, this, &MainWindow::openCaptureFiles);
  connect(menus_.recentFilesMenu, &QMenu::aboutToShow, this, &MainWindow::showRecentLoads);
  connect(menus_.connectAction, &QAction::triggered, this, &MainWindow::connectToSource);
  connect(menus_.disconnectAction, &QAction::triggered, this, &MainWindow::disconnectLive);
  connect(menus_.exitAction, &QAction::triggered, this, &MainWindow::exitProgram);
  connect(menus_.writeCsvAction, &QAction::triggered, this, &MainWindow::writeCsvFile);
  connect(menus_.writeTlmAction, &QAction::triggered, this, &MainWindow::writeTlmFile);
  connect(menus_.writeTableAction, &QAction::triggered, this, &MainWindow::writeTableFile);
  connect(menus_.infoAction, &QAction::triggered, this, &MainWindow::showInfoBox);
  connect(menus_.messagesAction, &QAction::triggered, this, &MainWindow::showMessagesWindow);
  connect(menus_.frameAction, &QAction::triggered, this, &MainWindow::showFrameWindow);
  connect(menus_.passesAction, &QAction::triggered, this, &MainWindow::showPassesWindow);
  connect(menus_.alarmsAction, &QAction::triggered, this, &MainWindow::showAlarmsWindow);
  connect(menus_.limitsAction, &QAction::triggered, this, &MainWindow::showLimitsWindow);
  connect(menus_.orbitAction, &QAction::triggered, this, &MainWindow::openOrbitDialog);
  connect(menus_.chartWindowAction, &QAction::toggled, this, &MainWindow::setChartWindowShown);
}

// Shown while the window has nothing to show and nothing on its way: before
// the first load, after a load or a live session without beacons.
void MainWindow::updateEmptyHint() {
  emptyHint_->setVisible(store_.recordCount() == 0 && !isLoading() && !live_->isLive());
}

void MainWindow::startUp(const QString& executableFolder, const QString& userConfigFolder) {
  panel_.resetParameterPanel();
  grid_->showNamesAndUnits(panel_);
  const StartupSettings settings = loadStartupSettings(executableFolder, userConfigFolder);
  imageFolder_ = settings.imageFolder;
  configurationPath_ = settings.configurationPath;
  screenshotButton_->setVisible(settings.screenshotButtonVisible);
  if (!settings.cutConfiguration.isEmpty())
    showStatus(QStringLiteral("%1 is longer than %2 KiB: only its first %2 KiB were read")
                   .arg(QDir::toNativeSeparators(settings.cutConfiguration),
                        locale_.toString(kLongestConfiguration / 1024)));
  silence_.setWarnAfterMs(static_cast<std::int64_t>(memory_.silentMinutes() * 60 * 1000));
  readStartupLimits(userConfigFolder);
  // The arrow keys step beacons from the first load on, not the option
  // marks; until then they do nothing.
  if (beaconScrollBar_->isEnabled())
    beaconScrollBar_->setFocus();
  else
    centralWidget()->setFocus();
}

QStringList MainWindow::otherInputs() const {
  QStringList files;
  for (const QString& file : {memory_.orbitChoice().elementPath, limitsPath_, configurationPath_,
                              memory_.settings() ? memory_.settings()->fileName() : QString()})
    if (!file.isEmpty()) files.append(file);
  return files;
}

void MainWindow::exitProgram() {
  // Ends the program at once: a running load stops at its next frame, a
  // live session ends with its recording complete.
  loader_.requestStop();
  live_->stop();
  if (infoBox_) infoBox_->close();
  close();
  QCoreApplication::quit();
}

void MainWindow::writeCsvFile() {
  if (isLoading()) return;
  showExportStatus(exports_.writeCsv());
}

void MainWindow::writeTlmFile() {
  if (isLoading()) return;
  showExportStatus(exports_.writeTlm(beaconScrollBar_->value()));
}

void MainWindow::writeTableFile() {
  showExportStatus(exports_.writeTable());
}

void MainWindow::saveScreenshot() {
  if (isLoading()) return;
  screenshot_->saveScreenshot(imageFolder_, currentInputPath(), loadInputs());
}

void MainWindow::showExportStatus(const ExportResult& result) {
  showStatus(result.status, exports_.isError(result) ? StatusKind::Error : StatusKind::Notice);
}

void MainWindow::showStatus(const QString& text, StatusKind kind) {
  lastStatus_ = text;
  showStatusText(*statusLine_, text, kind);
}

void MainWindow::showInfoBox() {
  if (infoBox_) {
    infoBox_->raise();
    infoBox_->activateWindow();
    return;
  }
  // Not a child of the main window: either can be in front, and the box
  // outlives a main window closed by its close box.
  infoBox_ = new Info();
  infoBox_->setAttribute(Qt::WA_DeleteOnClose);
  infoBox_->show();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The chart window's keys step beacons as the scroll bar's do. (The type
  // first: the window sends other events while it is destroyed.)
  if (isBeaconStepKey(*event) && watched == chartWindow_) {
    QCoreApplication::sendEvent(beaconScrollBar_, event);
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && beaconScrollBar_->isEnabled() &&
      keysToBeacons_.contains(watched))
    beaconScrollBar_->setFocus(Qt::MouseFocusReason);
  // A horizontal QScrollBar takes Left and Right the wrong way round (its
  // controls are inverted for the wheel); here Right means the next record.
  if (watched == beaconScrollBar_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      const bool forward = (key == Qt::Key_Right) != beaconScrollBar_->isRightToLeft();
      beaconScrollBar_->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                              : QAbstractSlider::SliderSingleStepSub);
      return true;
    }
    // A page of beacons; the trough keeps its step of one.
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
      beaconScrollBar_->setValue(beaconScrollBar_->value() +
                                 (key == Qt::Key_PageDown ? 1 : -1) * kPageBeacons);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (isLoading()) loader_.requestStop();
  live_->stop();
  // It goes with the main window and comes back with the next run.
  if (chartWindow_ && chartWindow_->isVisible()) {
    rememberChartWindow(true);
    chartWindow_->hide();
  }
  event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  reopenChartWindow();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!isLoading() && !localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = localFiles(event->mimeData());
  if (isLoading() || paths.isEmpty()) return;
  event->acceptProposedAction();
  // Loaded after the drop has been completed, so the source is not kept
  // waiting for the whole load.
  QMetaObject::invokeMethod(
      this, [this, paths] { loadFiles(paths); }, Qt::QueuedConnection);
}

}  // namespace kwel
