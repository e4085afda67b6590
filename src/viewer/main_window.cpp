// The main window's elements, placed from the layout tables, and its menu
// commands other than Open.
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
#include <QScrollBar>
#include <QUrl>

#include "model/configuration.h"
#include "model/csv_export.h"
#include "model/export_file.h"
#include "model/table_export.h"
#include "model/tlm_export.h"
#include "sources/live_session.h"
#include "viewer/app_icon.h"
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
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kMainWindowCaption.toString());
  setWindowIcon(appIcon());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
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
  fitCounter();
  connectMenus();

  connect(grid_, &ParameterGrid::optionClicked, this, &MainWindow::Option1_Click);
  connect(check1_, &QCheckBox::clicked, this, &MainWindow::Check1_Click);
  connect(hscroll1_, &QScrollBar::valueChanged, this, &MainWindow::HScroll1_Change);
  connect(command1_, &QPushButton::clicked, this, &MainWindow::Command1_Click);

  // The picture is of the client area, without "B" and "S".
  screenshot_ = new WindowScreenshot(client, {check1_, command1_}, this);
  connect(screenshot_, &WindowScreenshot::statusChanged, this, &MainWindow::showStatus);

  grid_->showNamesAndUnits(panel_);
  setAcceptDrops(true);

  // A key of the window wherever the focus is, and listed under View so
  // that it can be found.
  goToAction_ = new QAction(QStringLiteral("Go to Beacon..."), this);
  goToAction_->setObjectName(QStringLiteral("GoToBeacon"));
  goToAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  addAction(goToAction_);
  menus_.mnuView->addSeparator();
  menus_.mnuView->addAction(goToAction_);
  connect(goToAction_, &QAction::triggered, this, &MainWindow::GoToBeacon);

  // The client area has a fixed size; the window follows it and the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  placeOnScreen();
}

MainWindow::~MainWindow() {
  if (live_) live_->disconnect(this);
  endLiveSession();
  setBusy(false);
  delete info_.data();
  deleteViewWindows();
}

void MainWindow::buildChartFrame(QWidget* client) {
  frame1_ = place(new QGroupBox(client), "Frame1", layout::kFrame1);
  frame1_->setFont(layout::windowFont(layout::kFrameCaptionPointSize, true));

  chart_ = place(new HistoryChart(frame1_), "MSChart1", layout::kChart);
  chart_->setFont(layout::windowFont());

  check1_ = place(new QCheckBox(QStringLiteral("B"), frame1_), "Check1", layout::kCheck1);
  check1_->setFont(layout::windowFont());
  check1_->setChecked(true);
  // The design's box is just wide enough for the mark and "B" when they
  // stand close together, as the native box of the design drew them.
  check1_->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
  // It lies over the chart's corner and keeps the window's grey there.
  check1_->setAutoFillBackground(true);
  check1_->raise();
  chart_->setLabelKeepOut(check1_->geometry().translated(-chart_->pos()));

  // A click on the chart goes where the scroll bar goes, and so does all
  // that follows it.
  connect(chart_, &HistoryChart::beaconClicked, this,
          [this](int beacon) { hscroll1_->setValue(beacon); });
  connect(chart_, &HistoryChart::statusChanged, this, &MainWindow::showStatus);
  chart_->setLoadInputs([this] { return loadInputs(); });
  chart_->setImagePathSuggestion([this] {
    return currentInputPath().isEmpty() ? QString()
                                        : exportPath(currentInputPath(), QStringLiteral(".png"));
  });
}

void MainWindow::buildBottomStrip(QWidget* client) {
  command1_ = place(new QPushButton(QStringLiteral("S"), client), "Command1", layout::kCommand1);

  text4_ = place(new QLineEdit(client), "Text4", layout::kText4);
  text4_->setFrame(false);
  text4_->setReadOnly(true);
  showStatus(QString());

  text2_ = place(new QLineEdit(client), "Text2", layout::kText2);
  text2_->setFrame(false);
  text2_->setReadOnly(true);
  text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setTextColour(text2_, QApplication::palette("QMenu").color(QPalette::WindowText));

  hscroll1_ = place(new QScrollBar(Qt::Horizontal, client), "HScroll1", layout::kHScroll1);
  hscroll1_->setRange(1, 32767);
  hscroll1_->setValue(1);
  // An arrow click and a click in the trough both move by one slot.
  hscroll1_->setSingleStep(1);
  hscroll1_->setPageStep(1);
  hscroll1_->setEnabled(false);
  // Reachable with Tab and a click, so that its keys can be used.
  hscroll1_->setFocusPolicy(Qt::StrongFocus);
  hscroll1_->installEventFilter(this);

  const QFont bold = layout::windowFont(layout::kDefaultPointSize, true);
  label3_ = place(new QLabel(client), "Label3", layout::kLabel3);
  label3_->setFont(bold);
  label4_ = place(new QLabel(client), "Label4", layout::kLabel4);
  label4_->setFont(bold);
}

void MainWindow::connectMenus() {
  connect(menus_.menuFileOpen, &QAction::triggered, this, &MainWindow::MenuFileOpen);
  connect(menus_.mnuRecentFiles, &QMenu::aboutToShow, this, &MainWindow::showRecentLoads);
  connect(menus_.menuFileConnect, &QAction::triggered, this, &MainWindow::MenuFileConnect);
  connect(menus_.menuFileDisconnect, &QAction::triggered, this, &MainWindow::MenuFileDisconnect);
  connect(menus_.menuFileExit, &QAction::triggered, this, &MainWindow::MenuFileExit);
  connect(menus_.writeCsvFile, &QAction::triggered, this, &MainWindow::WriteCSVFile);
  connect(menus_.writeTlmFile, &QAction::triggered, this, &MainWindow::WriteTLMFile);
  connect(menus_.writeTableFile, &QAction::triggered, this, &MainWindow::WriteTableFile);
  connect(menus_.mnuInfo, &QAction::triggered, this, &MainWindow::MnuInfo);
  connect(menus_.menuViewMessages, &QAction::triggered, this, &MainWindow::MenuViewMessages);
  connect(menus_.menuViewFrame, &QAction::triggered, this, &MainWindow::MenuViewFrame);
}

void MainWindow::startUp(const QString& executableFolder, const QString& userConfigFolder) {
  panel_.resetParameterPanel();
  grid_->showNamesAndUnits(panel_);
  const StartupSettings settings = loadStartupSettings(executableFolder, userConfigFolder);
  imageFolder_ = settings.imageFolder;
  command1_->setVisible(settings.screenshotButtonVisible);
  if (!settings.cutConfiguration.isEmpty())
    showStatus(QStringLiteral("%1 is longer than %2 KiB: only its first %2 KiB were read")
                   .arg(QDir::toNativeSeparators(settings.cutConfiguration),
                        locale_.toString(kLongestConfiguration / 1024)));
  // The arrow keys step beacons from the first load on, not the option
  // marks; until then they do nothing.
  if (hscroll1_->isEnabled())
    hscroll1_->setFocus();
  else
    centralWidget()->setFocus();
}

void MainWindow::MenuFileExit() {
  // Ends the program at once: a running load stops at its next frame, a
  // live session ends with its recording complete.
  stopRequested_ = true;
  endLiveSession();
  if (info_) info_->close();
  close();
  QCoreApplication::quit();
}

void MainWindow::WriteCSVFile() {
  if (loading_) return;
  showExportStatus(
      exportCsv(currentInputPath(), panelNames(panel_), store_, locale_, loadInputs()));
}

void MainWindow::WriteTLMFile() {
  if (loading_) return;
  const std::vector<TlmRow> rows = tlmRows(panel_);
  showExportStatus(exportTlm(currentInputPath(), rows, loadInputs()));
}

// Every beacon of the load for spreadsheets, beside the capture.
void MainWindow::WriteTableFile() {
  showExportStatus(exportTable(currentInputPath(), store_, loadInputs()));
}

void MainWindow::MnuInfo() {
  if (info_) {
    info_->raise();
    info_->activateWindow();
    return;
  }
  // Not a child of the main window: either can be in front, and the box
  // outlives a main window closed by its close box.
  info_ = new Info();
  info_->setAttribute(Qt::WA_DeleteOnClose);
  info_->show();
}

void MainWindow::Command1_Click() {
  if (loading_) return;
  screenshot_->saveScreenshot(imageFolder_, currentInputPath(), loadInputs());
}

QStringList MainWindow::loadInputs() const {
  QStringList inputs = session_.selection();
  if (liveInput_ && !liveRecordingPath_.isEmpty()) inputs.append(liveRecordingPath_);
  return inputs;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A horizontal QScrollBar takes Left and Right the wrong way round (its
  // controls are inverted for the wheel); here Right means the next record.
  if (watched == hscroll1_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      const bool forward = (key == Qt::Key_Right) != hscroll1_->isRightToLeft();
      hscroll1_->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                       : QAbstractSlider::SliderSingleStepSub);
      return true;
    }
    // A page of beacons; the trough keeps its step of one.
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
      hscroll1_->setValue(hscroll1_->value() + (key == Qt::Key_PageDown ? 1 : -1) * kPageBeacons);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (loading_) stopRequested_ = true;
  endLiveSession();
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!loading_ && !localFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = localFiles(event->mimeData());
  if (loading_ || paths.isEmpty()) return;
  event->acceptProposedAction();
  // Loaded after the drop has been completed, so the source is not kept
  // waiting for the whole load.
  QMetaObject::invokeMethod(
      this, [this, paths] { loadFiles(paths); }, Qt::QueuedConnection);
}

}  // namespace kwel
