// SPDX-License-Identifier: GPL-3.0-or-later
// "View" > "Limits...": the limits in use as a table that can be edited
// (parameter, red low, yellow low, yellow high, red high), the file they
// come from, Save and Open. An edit the limits file would refuse is
// refused in its cell, with the reason; an accepted one is told at once so
// that the window checks its values again. Reading and writing the file
// are the main window's.
#pragma once

#include <vector>

#include <QWidget>

#include "limits/limit_set.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace kwel {

class LimitsWindow : public QWidget {
  Q_OBJECT

 public:
  enum Column {
    ParameterColumn,
    RedLowColumn,
    YellowLowColumn,
    YellowHighColumn,
    RedHighColumn,
    ColumnCount
  };

  explicit LimitsWindow(QWidget* parent = nullptr);

  // The limits in use and the file they were read from or go to.
  void showLimits(const LimitSet& limits, const QString& path);
  // What Save or Open did, or an edit's reason for being refused.
  void showNote(const QString& text, bool error);

  const LimitSet& limits() const { return limits_; }
  const QString& path() const { return pathText_; }
  // The table row of a parameter row; -1 for a call row.
  int tableRowOf(int parameterRow) const;

  QTableWidget* table() const { return table_; }
  QLabel* pathLabel() const { return path_; }
  QLabel* noteLabel() const { return note_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* openButton() const { return open_; }

 Q_SIGNALS:
  void limitsEdited(const LimitSet& limits);
  void saveRequested();
  void openRequested();

 private:
  void cellEdited(QTableWidgetItem* item);
  void fillRow(int tableRow);

  LimitSet limits_;
  QString pathText_;
  std::vector<int> parameterRows_;  // per table row
  QTableWidget* table_ = nullptr;
  QLabel* path_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* open_ = nullptr;
};

}  // namespace kwel
