// SPDX-License-Identifier: GPL-3.0-or-later
// "View" > "Messages": the satellite's text messages of the load, each with
// the stamp of the frame that carried it, in the order they came. The list
// grows while a live session runs; rows can be selected, copied and saved
// as a UTF-8 text file.
#pragma once

#include <cstdint>
#include <functional>

#include <QAbstractTableModel>
#include <QLocale>
#include <QString>
#include <QWidget>

#include "model/message_log.h"
#include "viewer/status_line.h"

class QLabel;
class QPushButton;
class QTableView;

namespace kwel {

// The load's messages of a MessageLog as a table: stamp, text.
class MessageTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { StampColumn, TextColumn, ColumnCount };

  explicit MessageTableModel(const MessageLog& log, QObject* parent = nullptr);

  // Brings the rows up to the log: the new messages of the load are added,
  // a new load replaces the rows.
  void catchUp();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The load whose messages the rows are.
  std::uint64_t loadNumber() const { return loadNumber_; }

 private:
  const MessageLog& log_;
  std::uint64_t loadNumber_ = 0;
  int rows_ = 0;
};

class MessagesWindow : public QWidget {
  Q_OBJECT

 public:
  // Asks where to save, starting from suggestedPath: the path, or empty
  // when the dialog was cancelled.
  using SaveDialog = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
  // Where a save starts: beside the capture, named after it.
  using SuggestedPath = std::function<QString()>;

  MessagesWindow(const MessageLog& log, SuggestedPath suggestedPath, const QLocale& locale,
                 QWidget* parent = nullptr);

  void catchUp();
  void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }
  // The files of the load: a save never goes over one of them.
  void setLoadInputs(std::function<QStringList()> inputs) { loadInputs_ = std::move(inputs); }

  // The selected rows as "<stamp>\t<text>" lines to the clipboard.
  void copySelection();
  // Every message of the load to a file the user names.
  void saveAs();

  QTableView* view() const { return view_; }
  MessageTableModel* model() const { return model_; }
  QLabel* countLabel() const { return count_; }
  QPushButton* saveButton() const { return save_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  // The outcome of a save, for the main window's status line.
  void statusChanged(const QString& text, StatusKind kind);
  // A double click on message i of the load (MessageLog::ofLoad).
  void messageChosen(int index);

 private:
  const MessageLog& log_;
  SuggestedPath suggestedPath_;
  QLocale locale_;
  SaveDialog saveDialog_;
  std::function<QStringList()> loadInputs_;
  MessageTableModel* model_ = nullptr;
  QTableView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace kwel
