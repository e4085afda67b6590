// SPDX-License-Identifier: GPL-3.0-or-later
// The messages window and the table behind it.
#include "viewer/messages_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "model/counted_text.h"
#include "model/export_file.h"

namespace kwel {

namespace {

QString askForTextFile(QWidget* parent, const QString& suggestedPath) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Messages"), suggestedPath,
                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
}

}  // namespace

MessageTableModel::MessageTableModel(const MessageLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log), loadNumber_(log.loadNumber()) {
  rows_ = log_.loadCount();
}

void MessageTableModel::catchUp() {
  const int count = log_.loadCount();
  if (log_.loadNumber() != loadNumber_ || count < rows_) {
    beginResetModel();
    loadNumber_ = log_.loadNumber();
    rows_ = count;
    endResetModel();
    return;
  }
  if (count == rows_) return;
  beginInsertRows({}, rows_, count - 1);
  rows_ = count;
  endInsertRows();
}

int MessageTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int MessageTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant MessageTableModel::data(const QModelIndex& index, int role) const {
  // Until catchUp the log may already hold another load.
  if (role != Qt::DisplayRole || !index.isValid() || log_.loadNumber() != loadNumber_ ||
      index.row() >= std::min(rows_, log_.loadCount()))
    return {};
  const TextMessage& message = log_.ofLoad(index.row());
  return index.column() == StampColumn ? message.stamp : message.sent;
}

QVariant MessageTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return section == StampColumn ? QStringLiteral("Received") : QStringLiteral("Message");
}

MessagesWindow::MessagesWindow(const MessageLog& log, SuggestedPath suggestedPath,
                               const QLocale& locale, QWidget* parent)
    : QWidget(parent, Qt::Window),
      log_(log),
      suggestedPath_(std::move(suggestedPath)),
      locale_(locale) {
  setObjectName(QStringLiteral("MessagesWindow"));
  setWindowTitle(QStringLiteral("Messages"));

  model_ = new MessageTableModel(log, this);
  view_ = new QTableView(this);
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->setAlternatingRowColors(true);
  // Messages are read by character positions, as the satellite wrote them.
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setColumnWidth(
      MessageTableModel::StampColumn,
      view_->fontMetrics().horizontalAdvance(QStringLiteral("2014-01-19 08:47:00.000 UTC  ")));

  // The view's own copy key would copy the current cell only.
  view_->installEventFilter(this);
  connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && log_.loadNumber() == model_->loadNumber())
      Q_EMIT messageChosen(index.row());
  });
  auto* copy = new QAction(QStringLiteral("Copy"), view_);
  connect(copy, &QAction::triggered, this, &MessagesWindow::copySelection);
  view_->addAction(copy);
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);

  count_ = new QLabel(this);
  auto* copyButton = new QPushButton(QStringLiteral("Copy"), this);
  connect(copyButton, &QPushButton::clicked, this, &MessagesWindow::copySelection);
  save_ = new QPushButton(QStringLiteral("Save As..."), this);
  connect(save_, &QPushButton::clicked, this, &MessagesWindow::saveAs);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(count_, 1);
  buttons->addWidget(copyButton);
  buttons->addWidget(save_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(view_, 1);
  column->addLayout(buttons);

  resize(720, 420);
  catchUp();
}

void MessagesWindow::catchUp() {
  // A list scrolled to its end stays there as messages arrive.
  QScrollBar* scroll = view_->verticalScrollBar();
  const bool atEnd = scroll->value() == scroll->maximum();
  model_->catchUp();
  count_->setText(countedText(model_->rowCount(), u"message", u"messages", locale_));
  save_->setEnabled(model_->rowCount() > 0);
  if (atEnd) view_->scrollToBottom();
}

bool MessagesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    copySelection();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MessagesWindow::copySelection() {
  catchUp();
  QModelIndexList rows = view_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QByteArray text;
  for (const QModelIndex& row : std::as_const(rows)) text += messageLine(log_.ofLoad(row.row()));
  QApplication::clipboard()->setText(QString::fromUtf8(text));
}

void MessagesWindow::saveAs() {
  const SaveDialog& dialog = saveDialog_ ? saveDialog_ : SaveDialog(askForTextFile);
  const QString path = dialog(this, suggestedPath_ ? suggestedPath_() : QString());
  if (path.isEmpty()) return;
  const ExportResult result =
      writeExportFile(path, log_.loadText(), {loadInputs_ ? loadInputs_() : QStringList(), {}});
  Q_EMIT statusChanged(result.status, result.ok ? StatusKind::Notice : StatusKind::Error);
}

}  // namespace kwel
