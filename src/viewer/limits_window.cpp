// SPDX-License-Identifier: GPL-3.0-or-later
// The limits editor: a cell is checked as the limits file checks its line.
#include "viewer/limits_window.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "limits/limit_file.h"
#include "model/limit_watch.h"
#include "viewer/status_line.h"

namespace kwel {

namespace {

// A limit column's place among the four in file order.
std::size_t limitIndexOf(int column) {
  return static_cast<std::size_t>(column - LimitsWindow::RedLowColumn);
}

}  // namespace

LimitsWindow::LimitsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("LimitsWindow"));
  setWindowTitle(QStringLiteral("Limits"));

  for (int row = 0; row < kParameterCount; ++row)
    if (mayHaveLimits(row)) parameterRows_.push_back(row);

  path_ = new QLabel(this);
  path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  table_ = new QTableWidget(static_cast<int>(parameterRows_.size()), ColumnCount, this);
  table_->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Red low"),
                                     QStringLiteral("Yellow low"), QStringLiteral("Yellow high"),
                                     QStringLiteral("Red high")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  open_ = new QPushButton(QStringLiteral("Open..."), this);
  open_->setToolTip(QStringLiteral("Use the limits of another file"));
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setToolTip(QStringLiteral("Write these limits to the file named above"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note_, 1);
  buttons->addWidget(open_);
  buttons->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(path_);
  layout->addWidget(table_);
  layout->addLayout(buttons);

  for (int tableRow = 0; tableRow < table_->rowCount(); ++tableRow) {
    const int row = parameterRows_[static_cast<std::size_t>(tableRow)];
    auto* name = new QTableWidgetItem(
        QString::fromUtf8(kParameterTable[static_cast<std::size_t>(row)].name));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table_->setItem(tableRow, ParameterColumn, name);
    for (int column = RedLowColumn; column < ColumnCount; ++column)
      table_->setItem(tableRow, column, new QTableWidgetItem);
  }
  // Every name whole, however wide the window; room for it and the four
  // limits from the start.
  table_->horizontalHeader()->setSectionResizeMode(ParameterColumn, QHeaderView::ResizeToContents);
  const QMargins margins = layout->contentsMargins();
  const QAbstractItemView& view = *table_;  // where the measure is public
  const int tableWidth = view.sizeHintForColumn(ParameterColumn) +
                         (ColumnCount - 1) * table_->horizontalHeader()->defaultSectionSize() +
                         table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
  resize(std::max(560, tableWidth + margins.left() + margins.right()), 520);
  connect(table_, &QTableWidget::itemChanged, this, &LimitsWindow::cellEdited);
  connect(save_, &QPushButton::clicked, this, &LimitsWindow::saveRequested);
  connect(open_, &QPushButton::clicked, this, &LimitsWindow::openRequested);
}

void LimitsWindow::showLimits(const LimitSet& limits, const QString& path) {
  limits_ = limits;
  pathText_ = path;
  path_->setText(QStringLiteral("File: %1").arg(QDir::toNativeSeparators(path)));
  for (int tableRow = 0; tableRow < table_->rowCount(); ++tableRow) fillRow(tableRow);
}

void LimitsWindow::showNote(const QString& text, bool error) {
  note_->setText(text);
  QPalette palette = note_->palette();
  palette.setColor(QPalette::WindowText,
                   error ? kStatusErrorRed : QWidget::palette().color(QPalette::WindowText));
  note_->setPalette(palette);
}

int LimitsWindow::tableRowOf(int parameterRow) const {
  for (std::size_t k = 0; k < parameterRows_.size(); ++k)
    if (parameterRows_[k] == parameterRow) return static_cast<int>(k);
  return -1;
}

void LimitsWindow::fillRow(int tableRow) {
  const QSignalBlocker quiet(table_);
  const int row = parameterRows_[static_cast<std::size_t>(tableRow)];
  const ParameterLimits& limits = limits_.of(row);
  for (int column = RedLowColumn; column < ColumnCount; ++column) {
    QTableWidgetItem* item = table_->item(tableRow, column);
    item->setText(limitValueText(row, limitAt(limits, limitIndexOf(column))));
    item->setToolTip({});
  }
}

void LimitsWindow::cellEdited(QTableWidgetItem* item) {
  const int tableRow = item->row();
  const int column = item->column();
  if (column == ParameterColumn || tableRow < 0 ||
      tableRow >= static_cast<int>(parameterRows_.size()))
    return;
  const int row = parameterRows_[static_cast<std::size_t>(tableRow)];
  const QString name = QString::fromUtf8(kParameterTable[static_cast<std::size_t>(row)].name);
  const QString limitName = QString::fromLatin1(kLimitNames[limitIndexOf(column)]);
  const QString text = item->text();
  const std::optional<double> value = readLimitCell(text.toStdString(), row);
  QString refusal;
  ParameterLimits limits = limits_.of(row);
  if (value && std::isnan(*value)) {
    refusal = QStringLiteral("%1 %2: '%3' is not a number").arg(name, limitName, text.trimmed());
  } else {
    const bool low = column == RedLowColumn || column == YellowLowColumn;
    limitAt(limits, limitIndexOf(column)) = value.value_or(low ? kNoLowLimit : kNoHighLimit);
    if (const std::optional<std::string_view> problem = limitsProblem(limits))
      refusal = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(*problem));
  }
  if (!refusal.isEmpty()) {
    // The cell goes back to the limit in use, and says why.
    fillRow(tableRow);
    const QSignalBlocker quiet(table_);
    item->setToolTip(QStringLiteral("Refused: %1").arg(refusal));
    showNote(QStringLiteral("Refused: %1").arg(refusal), true);
    return;
  }
  limits_.set(row, limits);  // four empty cells clear the row
  fillRow(tableRow);
  showNote({}, false);
  Q_EMIT limitsEdited(limits_);
}

}  // namespace kwel
