// SPDX-License-Identifier: GPL-3.0-or-later
// The alarms window: its table, kept in step with the limit watch.
#include "viewer/alarms_window.h"

#include <algorithm>
#include <optional>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "decode/utc_time.h"
#include "model/display_formats.h"
#include "model/limit_watch.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

const QColor kGreyedText{0xA0, 0xA0, 0xA0};

// A beacon's reception time in UTC to the second, as the Passes window
// writes times; empty when its stamp gives none.
QString receptionText(const RecordStore& store, std::int64_t beacon) {
  const TelemetryRecord* record =
      beacon <= RecordStore::kCapacity ? store.recordAt(static_cast<int>(beacon)) : nullptr;
  if (!record) return {};
  const std::optional<std::int64_t> ms = stampTimeMs(record->utcStamp);
  if (!ms) return {};
  return QDateTime::fromMSecsSinceEpoch(*ms - ((*ms % 1000) + 1000) % 1000, QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

AlarmsWindow::AlarmsWindow(LimitWatch& watch, const RecordStore& store, const QLocale& locale,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), watch_(watch), store_(store), locale_(locale) {
  setObjectName(QStringLiteral("AlarmsWindow"));
  setWindowTitle(QStringLiteral("Alarms"));

  table_ = new QTableWidget(0, ColumnCount, this);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Parameter"), QStringLiteral("Level"), QStringLiteral("Direction"),
       QStringLiteral("Beacons"), QStringLiteral("First"), QStringLiteral("First (UTC)"),
       QStringLiteral("Last"), QStringLiteral("Last (UTC)"), QStringLiteral("Worst"),
       QStringLiteral("Limit"), QStringLiteral("Unit")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setToolTip(QStringLiteral("Double click: show the worst beacon"));

  acknowledge_ = new QPushButton(QStringLiteral("Acknowledge"), this);
  acknowledge_->setToolTip(
      QStringLiteral("Grey the selected alarms until a beacon is beyond their limit again"));
  acknowledge_->setEnabled(false);
  summary_ = new QLabel(this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(summary_, 1);
  buttons->addWidget(acknowledge_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
  resize(820, 320);

  connect(acknowledge_, &QPushButton::clicked, this, &AlarmsWindow::acknowledgeSelected);
  connect(table_, &QTableWidget::itemSelectionChanged, this,
          [this] { acknowledge_->setEnabled(!table_->selectedItems().isEmpty()); });
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (row >= 0 && row < static_cast<int>(slots_.size()))
      Q_EMIT beaconChosen(static_cast<int>(watch_.alarms().slot(slotAt(row)).worstBeacon));
  });
  catchUp();
}

void AlarmsWindow::catchUp() {
  // The selection follows its alarms, not the table's rows, which move as
  // new alarms come in between.
  QSet<int> selected;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    selected.insert(slotAt(index.row()));
  std::vector<int> slots;
  watch_.alarms().forEachAlarm([&slots](const AlarmRow& alarm) {
    slots.push_back(AlarmList::slotOf(alarm.row, alarm.level, alarm.side));
  });
  const QSignalBlocker quiet(table_);
  // Fitting the columns measures every cell: all of them only when rows
  // come or go, one when its text outgrows it (a count gaining a digit);
  // a column the user sized stays so while counts go up.
  const bool rowsChanged = !fitted_ || slots != slots_;
  slots_ = std::move(slots);
  table_->setRowCount(static_cast<int>(slots_.size()));
  std::array<qsizetype, ColumnCount> longest{};
  // One selection for all: selecting row by row would keep only the last.
  QItemSelection selection;
  for (int row = 0; row < table_->rowCount(); ++row) {
    showRow(row, slotAt(row), longest);
    if (selected.contains(slotAt(row))) {
      const QModelIndex cell = table_->model()->index(row, 0);
      selection.select(cell, cell);
    }
  }
  table_->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (rowsChanged) table_->resizeColumnsToContents();
  for (int column = 0; column < ColumnCount; ++column) {
    if (!rowsChanged && longest[column] > fittedLength_[column])
      table_->resizeColumnToContents(column);
    if (rowsChanged || longest[column] > fittedLength_[column])
      fittedLength_[column] = longest[column];
  }
  fitted_ = true;
  acknowledge_->setEnabled(!table_->selectedItems().isEmpty());
  summary_->setText(!watch_.active() ? QStringLiteral("No limits in use")
                    : slots_.empty() ? QStringLiteral("No value beyond a limit")
                                     : QString());
}

void AlarmsWindow::showRow(int tableRow, int slot, std::array<qsizetype, ColumnCount>& longest) {
  const AlarmRow& alarm = watch_.alarms().slot(slot);
  const ParameterDef& def = kParameterTable[static_cast<std::size_t>(alarm.row)];
  const double limit =
      crossedLimit(watch_.limits().of(alarm.row), LimitCheck{alarm.level, alarm.side});
  // The worst value as the panel shows it, the limit as the Limits window.
  const QString texts[ColumnCount] = {QString::fromUtf8(def.name),
                                      levelName(alarm.level),
                                      sideName(alarm.side),
                                      locale_.toString(alarm.count),
                                      locale_.toString(alarm.firstBeacon),
                                      receptionText(store_, alarm.firstBeacon),
                                      locale_.toString(alarm.lastBeacon),
                                      receptionText(store_, alarm.lastBeacon),
                                      formatValue(def.display, alarm.worst, locale_),
                                      limitValueText(alarm.row, limit),
                                      QString::fromUtf8(def.unit)};
  const bool greyed = watch_.isAcknowledged(slot);
  for (int column = 0; column < ColumnCount; ++column) {
    QTableWidgetItem* item = table_->item(tableRow, column);
    if (!item) {
      item = new QTableWidgetItem;
      table_->setItem(tableRow, column, item);
    }
    item->setText(texts[column]);
    longest[column] = std::max(longest[column], texts[column].size());
    const bool number = column == CountColumn || column == FirstColumn || column == LastColumn ||
                        column == WorstColumn || column == LimitColumn;
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setForeground(greyed ? QBrush(kGreyedText) : QBrush());
    // The level in its colour, as the value boxes show it, unless greyed.
    const bool coloured = column == LevelColumn && !greyed;
    item->setBackground(
        coloured ? QBrush(alarm.level == LimitLevel::Red ? layout::kLimitRed : layout::kLimitYellow)
                 : QBrush());
  }
  table_->item(tableRow, WorstColumn)
      ->setToolTip(
          QStringLiteral("beacon %1: %2")
              .arg(locale_.toString(alarm.worstBeacon), limitValueText(alarm.row, alarm.worst)));
}

bool AlarmsWindow::isGreyed(int tableRow) const {
  return watch_.isAcknowledged(slotAt(tableRow));
}

void AlarmsWindow::acknowledgeSelected() {
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    watch_.acknowledge(slotAt(index.row()));
  table_->clearSelection();
  catchUp();
}

}  // namespace kwel
