// SPDX-License-Identifier: GPL-3.0-or-later
// The passes window: its table, its sky view and their updates.
#include "viewer/passes_window.h"

#include <cmath>

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "model/orbit_beacons.h"
#include "viewer/sky_view.h"

namespace kwel {

namespace {

std::int64_t roundedToSecond(std::int64_t ms) {
  return (ms >= 0 ? ms + 500 : ms - 499) / 1000 * 1000;
}

QString angleText(double degrees, bool azimuth) {
  double shown = std::round(degrees * 10) / 10;
  if (azimuth && shown >= 360) shown -= 360;
  if (shown == 0) shown = 0;
  return QString::number(shown, 'f', 1) + u'°';
}

QString sunlightText(PassSunlight sunlight) {
  switch (sunlight) {
    case PassSunlight::Sunlit: return QStringLiteral("yes");
    case PassSunlight::Partly: return QStringLiteral("partly");
    case PassSunlight::Dark: break;
  }
  return QStringLiteral("no");
}

std::optional<QString> askImagePath(QWidget* parent, const QString& start) {
  QString filter;
  QString path =
      QFileDialog::getSaveFileName(parent, QStringLiteral("Save Sky View"), start,
                                   QStringLiteral("PNG image (*.png);;SVG image (*.svg)"), &filter);
  if (path.isEmpty()) return std::nullopt;
  if (QFileInfo(path).suffix().isEmpty())
    path += filter.contains(u"*.svg") ? QStringLiteral(".svg") : QStringLiteral(".png");
  return path;
}

}  // namespace

QString passTimeText(std::int64_t unixMs) {
  return QDateTime::fromMSecsSinceEpoch(roundedToSecond(unixMs), QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString passDurationText(std::int64_t ms) {
  const std::int64_t seconds = std::max<std::int64_t>(0, (ms + 500) / 1000);
  const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
  if (seconds < 3600) return QStringLiteral("%1:%2").arg(two(seconds / 60), two(seconds % 60));
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(two(seconds / 60 % 60), two(seconds % 60));
}

PassesWindow::PassesWindow(const RecordStore& store, const QLocale& locale, QWidget* parent)
    : QWidget(parent, Qt::Window),
      store_(store),
      locale_(locale),
      search_([this](const PassSearchOutcome& outcome) { showFound(outcome); }) {
  setObjectName(QStringLiteral("PassesWindow"));
  setWindowTitle(QStringLiteral("Passes"));

  // Without an orbit: what to do about it.
  auto* empty = new QWidget;
  noOrbit_ =
      new QLabel(QStringLiteral("No orbit is set: choose an element file and your station in "
                                "File > Station and Orbit... to see the passes."),
                 empty);
  noOrbit_->setWordWrap(true);
  orbitButton_ = new QPushButton(QStringLiteral("Station and Orbit..."), empty);
  connect(orbitButton_, &QPushButton::clicked, this, &PassesWindow::orbitDialogRequested);
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(noOrbit_);
  emptyColumn->addWidget(orbitButton_, 0, Qt::AlignLeft);
  emptyColumn->addStretch(2);

  auto* full = new QWidget;
  heading_ = new QLabel(full);
  minElevation_ = new QDoubleSpinBox(full);
  minElevation_->setObjectName(QStringLiteral("MinElevation"));
  minElevation_->setRange(0, 89);
  minElevation_->setDecimals(0);
  minElevation_->setSuffix(QStringLiteral("°"));
  minElevation_->setKeyboardTracking(false);
  connect(minElevation_, &QDoubleSpinBox::valueChanged, this, [this](double degrees) {
    listPasses();
    Q_EMIT minElevationChanged(degrees);
  });
  auto* top = new QHBoxLayout;
  top->addWidget(heading_, 1);
  top->addWidget(new QLabel(QStringLiteral("Minimum elevation:"), full));
  top->addWidget(minElevation_);
  searchNote_ = new QLabel(full);
  searchNote_->setObjectName(QStringLiteral("SearchNote"));
  searchNote_->setWordWrap(true);
  searchNote_->setTextFormat(Qt::PlainText);
  searchNote_->hide();

  table_ = new QTableWidget(0, ColumnCount, full);
  table_->setObjectName(QStringLiteral("PassTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("AOS (UTC)"), QStringLiteral("AOS (local)"),
                                     QStringLiteral("AOS Az"), QStringLiteral("Max El at (UTC)"),
                                     QStringLiteral("Max El"), QStringLiteral("LOS (UTC)"),
                                     QStringLiteral("LOS Az"), QStringLiteral("Duration"),
                                     QStringLiteral("Sunlit"), QStringLiteral("Beacons")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &PassesWindow::showSelectedPass);

  sky_ = new SkyView(full);
  connect(sky_, &SkyView::beaconClicked, this, &PassesWindow::beaconClicked);
  saveButton_ = new QPushButton(QStringLiteral("Save Image..."), full);
  connect(saveButton_, &QPushButton::clicked, this, &PassesWindow::saveImage);
  auto* skyColumn = new QWidget(full);
  auto* skyLayout = new QVBoxLayout(skyColumn);
  skyLayout->setContentsMargins(0, 0, 0, 0);
  skyLayout->addWidget(sky_, 1);
  skyLayout->addWidget(saveButton_, 0, Qt::AlignRight);

  auto* split = new QSplitter(full);
  split->addWidget(table_);
  split->addWidget(skyColumn);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  // The sky view square beside the table, the rest for the columns.
  split->setSizes({860, 460});
  auto* fullColumn = new QVBoxLayout(full);
  fullColumn->setContentsMargins(0, 0, 0, 0);
  fullColumn->addLayout(top);
  fullColumn->addWidget(searchNote_);
  fullColumn->addWidget(split, 1);

  pages_ = new QStackedWidget(this);
  pages_->addWidget(empty);
  pages_->addWidget(full);
  auto* column = new QVBoxLayout(this);
  column->addWidget(pages_);
  resize(1340, 520);
}

void PassesWindow::setMinElevation(double degrees) {
  const QSignalBlocker quiet(minElevation_);
  minElevation_->setValue(degrees);
}

std::int64_t PassesWindow::now() const {
  return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

void PassesWindow::showOrbit(const OrbitContext* orbit, bool ofLoad) {
  orbit_ = orbit;
  ofLoad_ = ofLoad;
  pages_->setCurrentIndex(orbit ? 1 : 0);
  listPasses();
}

void PassesWindow::listPasses() {
  if (selectedPass() >= 0)
    selectedAos_ = passes_[static_cast<std::size_t>(selectedPass())].pass.aosMs;
  loadSearch_.reset();
  const double minElevation = minElevation_->value();
  if (orbit_ && ofLoad_) {
    heading_->setText(QStringLiteral("Passes during the load"));
    loadSearch_ = loadPassSearch(store_, minElevation);
    if (loadSearch_) {
      search_.start(*orbit_, loadSearch_->search);
    } else {
      search_.cancel();
      showFound({});
      return;
    }
  } else if (orbit_) {
    heading_->setText(QStringLiteral("Passes of the next %1 days").arg(locale_.toString(days_)));
    searchedFromMs_ = now();
    search_.start(*orbit_, upcomingPassSearch(searchedFromMs_, days_, minElevation));
  } else {
    search_.cancel();
    showFound({});
    return;
  }
  searchNote_->setText(QStringLiteral("Searching passes..."));
  searchNote_->show();
}

void PassesWindow::showFound(const PassSearchOutcome& outcome) {
  passes_.clear();
  countedRecords_ = store_.recordCount();
  if (orbit_ && ofLoad_) {
    if (loadSearch_)
      for (const LoadPass& pass : loadPasses(*loadSearch_, outcome.passes))
        passes_.push_back({pass.pass, pass.beacons});
    if (passes_.empty()) heading_->setText(QStringLiteral("No passes during the load"));
  } else if (orbit_) {
    passes_ = upcomingListed(outcome.passes, store_, searchedFromMs_);
  }
  const QStringList problems =
      orbit_ ? passSearchProblems(outcome, orbit_->epochUnixMs(), locale_) : QStringList();
  searchNote_->setText(problems.join(u'\n'));
  searchNote_->setVisible(!problems.isEmpty());

  const QSignalBlocker quiet(table_);
  table_->clearContents();
  table_->setRowCount(static_cast<int>(passes_.size()));
  int select = passes_.empty() ? -1 : 0;
  for (std::size_t k = 0; k < passes_.size(); ++k) {
    fillRow(static_cast<int>(k), passes_[k]);
    if (selectedAos_ && std::llabs(passes_[k].pass.aosMs - *selectedAos_) < 60000)
      select = static_cast<int>(k);
  }
  selectedAos_.reset();
  if (select >= 0) table_->selectRow(select);
  showSelectedPass();
}

void PassesWindow::fillRow(int row, const ListedPass& listed) {
  const Pass& pass = listed.pass;
  const QString local = QDateTime::fromMSecsSinceEpoch(roundedToSecond(pass.aosMs))
                            .toLocalTime()
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const std::array<QString, ColumnCount> texts{
      passTimeText(pass.aosMs),
      local,
      angleText(pass.aosAzimuthDeg, true),
      passTimeText(pass.maxElevationMs),
      angleText(pass.maxElevationDeg, false),
      passTimeText(pass.losMs),
      angleText(pass.losAzimuthDeg, true),
      passDurationText(pass.durationMs()),
      sunlightText(pass.sunlight),
      ofLoad_ || listed.beacons > 0 ? locale_.toString(listed.beacons) : QString(),
  };
  for (int column = 0; column < ColumnCount; ++column) {
    auto* item = new QTableWidgetItem(texts[static_cast<std::size_t>(column)]);
    if (column != AosUtcColumn && column != AosLocalColumn && column != MaxTimeColumn &&
        column != LosUtcColumn)
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, column, item);
  }
}

void PassesWindow::selectPass(int row) {
  if (row >= 0 && row < table_->rowCount()) table_->selectRow(row);
}

int PassesWindow::selectedPass() const {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  if (ranges.isEmpty()) return -1;
  const int row = ranges.first().topRow();
  return row < static_cast<int>(passes_.size()) ? row : -1;
}

void PassesWindow::showSelectedPass() {
  const int row = selectedPass();
  if (row < 0 || !orbit_) {
    sky_->setPass({});
    saveButton_->setEnabled(false);
    return;
  }
  const Pass& pass = passes_[static_cast<std::size_t>(row)].pass;
  SkyPass sky;
  sky.track = passTrack(*orbit_, pass);
  sky.beacons = passBeacons(store_, pass);
  sky_->setPass(std::move(sky));
  saveButton_->setEnabled(true);
  catchUp();
}

void PassesWindow::catchUp() {
  if (!orbit_) return;
  const int row = selectedPass();
  if (store_.recordCount() != countedRecords_) {
    countedRecords_ = store_.recordCount();
    for (std::size_t k = 0; k < passes_.size(); ++k) {
      std::vector<SkyBeacon> beacons = passBeacons(store_, passes_[k].pass);
      passes_[k].beacons = static_cast<int>(beacons.size());
      if (QTableWidgetItem* item = table_->item(static_cast<int>(k), BeaconsColumn))
        item->setText(ofLoad_ || passes_[k].beacons > 0 ? locale_.toString(passes_[k].beacons)
                                                        : QString());
      if (static_cast<int>(k) == row) {
        SkyPass sky = sky_->pass();
        sky.beacons = std::move(beacons);
        sky_->setPass(std::move(sky));
      }
    }
  }
  // The satellite's mark moves only while the selected pass is under way.
  std::optional<SkyPoint> mark;
  if (!ofLoad_ && row >= 0) {
    const Pass& pass = passes_[static_cast<std::size_t>(row)].pass;
    const std::int64_t at = now();
    if (at >= pass.aosMs && at <= pass.losMs) {
      const SkyAnswer answer = orbit_->at(at);
      if (answer.ok())
        mark = SkyPoint{answer.position.azimuthDeg, std::max(0.0, answer.position.elevationDeg)};
    }
  }
  if (mark.has_value() != sky_->pass().hasNow || mark) sky_->setNow(mark);
}

void PassesWindow::saveImage() {
  const QString start = imagePathSuggestion_ ? imagePathSuggestion_() : QString();
  const std::optional<QString> path =
      saveDialog_ ? saveDialog_(this, start) : askImagePath(this, start);
  if (!path) return;
  const ExportResult result = sky_->saveImage(*path, loadInputs_ ? loadInputs_() : QStringList());
  Q_EMIT statusChanged(result.status, result.ok ? StatusKind::Notice : StatusKind::Error);
}

}  // namespace kwel
