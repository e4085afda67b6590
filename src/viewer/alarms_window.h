// SPDX-License-Identifier: GPL-3.0-or-later
// "View" > "Alarms": one row per parameter, level and side with values
// beyond a limit in the load or the live session, in the order the
// command line prints them, with the times of the first and the last
// beacon, the worst value, the limit crossed and the unit. A double click
// shows the worst beacon; "Acknowledge" greys the selected rows until
// their row gets worse or their limit changes.
#pragma once

#include <array>
#include <vector>

#include <QLocale>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kwel {

class LimitWatch;
class RecordStore;

class AlarmsWindow : public QWidget {
  Q_OBJECT

 public:
  enum Column {
    ParameterColumn,
    LevelColumn,
    SideColumn,
    CountColumn,
    FirstColumn,
    FirstTimeColumn,
    LastColumn,
    LastTimeColumn,
    WorstColumn,
    LimitColumn,
    UnitColumn,
    ColumnCount
  };

  AlarmsWindow(LimitWatch& watch, const RecordStore& store, const QLocale& locale,
               QWidget* parent = nullptr);

  // The rows again from the watch: new alarms, counts, greyed or not.
  void catchUp();

  QTableWidget* table() const { return table_; }
  QPushButton* acknowledgeButton() const { return acknowledge_; }
  QLabel* summary() const { return summary_; }
  // The alarm slot of a table row.
  int slotAt(int tableRow) const { return slots_.at(static_cast<std::size_t>(tableRow)); }
  bool isGreyed(int tableRow) const;

  void acknowledgeSelected();

 Q_SIGNALS:
  void beaconChosen(int beacon);

 private:
  // Returns the longest text of each column, its own row included.
  void showRow(int tableRow, int slot, std::array<qsizetype, ColumnCount>& longest);

  LimitWatch& watch_;
  const RecordStore& store_;  // the beacons the alarms count, for their times
  QLocale locale_;
  std::vector<int> slots_;
  bool fitted_ = false;  // the columns fitted once, when first shown
  // Each column's longest text when the columns were last fitted.
  std::array<qsizetype, ColumnCount> fittedLength_{};
  QTableWidget* table_ = nullptr;
  QPushButton* acknowledge_ = nullptr;
  QLabel* summary_ = nullptr;
};

}  // namespace kwel
