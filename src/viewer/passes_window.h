// SPDX-License-Identifier: GPL-3.0-or-later
// "View" > "Passes": the passes of the next days, or of the load's period
// with the beacons received in each, and the sky view of the selected one.
// Without an orbit it says so and offers the dialog that sets one. The
// passes are searched off the window's thread; what the search met (times
// the orbit had no answer for, old elements) is said above the table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QLocale>
#include <QWidget>

#include "decode/record_store.h"
#include "model/background_pass_search.h"
#include "model/orbit_beacons.h"
#include "model/sky_pass.h"
#include "viewer/status_line.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kwel {

class SkyView;

class PassesWindow : public QWidget {
  Q_OBJECT

 public:
  enum Column {
    AosUtcColumn,
    AosLocalColumn,
    AosAzimuthColumn,
    MaxTimeColumn,
    MaxElevationColumn,
    LosUtcColumn,
    LosAzimuthColumn,
    DurationColumn,
    SunlitColumn,
    BeaconsColumn,
    ColumnCount
  };
  using Clock = std::function<std::int64_t()>;
  using SaveDialog = std::function<std::optional<QString>(QWidget* parent, const QString& start)>;

  PassesWindow(const RecordStore& store, const QLocale& locale, QWidget* parent = nullptr);

  void setClock(Clock clock) { clock_ = std::move(clock); }
  void setPassDays(double days) { days_ = days; }
  void setMinElevation(double degrees);
  void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }
  void setLoadInputs(std::function<QStringList()> inputs) { loadInputs_ = std::move(inputs); }
  void setImagePathSuggestion(std::function<QString()> suggestion) {
    imagePathSuggestion_ = std::move(suggestion);
  }

  // The passes of the load in the store (ofLoad), or from now on; none: no
  // orbit. The context must outlive the window's use of it or be replaced.
  // The search runs on, and the table shows the last one's passes, until
  // the passes are found.
  void showOrbit(const OrbitContext* orbit, bool ofLoad);
  bool isSearching() const { return search_.isSearching(); }
  // A live session brought beacons or time went on: the counts, the dots
  // and the satellite's mark follow.
  void catchUp();

  const std::vector<ListedPass>& passes() const { return passes_; }
  void selectPass(int row);
  int selectedPass() const;

  QLabel* heading() const { return heading_; }
  QTableWidget* table() const { return table_; }
  SkyView* skyView() const { return sky_; }
  QDoubleSpinBox* minElevationBox() const { return minElevation_; }
  // "Searching passes...", or what the last search met.
  QLabel* searchNote() const { return searchNote_; }
  QLabel* noOrbitLabel() const { return noOrbit_; }
  QPushButton* orbitButton() const { return orbitButton_; }
  QPushButton* saveButton() const { return saveButton_; }

  void saveImage();

 Q_SIGNALS:
  void orbitDialogRequested();
  void beaconClicked(int number);
  void minElevationChanged(double degrees);
  void statusChanged(const QString& text, StatusKind kind);

 private:
  void listPasses();
  void showFound(const PassSearchOutcome& outcome);
  void showSelectedPass();
  void fillRow(int row, const ListedPass& listed);
  std::int64_t now() const;

  const RecordStore& store_;
  QLocale locale_;
  Clock clock_;
  double days_ = 3;
  const OrbitContext* orbit_ = nullptr;
  bool ofLoad_ = false;
  std::vector<ListedPass> passes_;
  int countedRecords_ = -1;
  // What the search under way was asked for: the load's times, or the time
  // it counted from.
  std::optional<LoadPassSearch> loadSearch_;
  std::int64_t searchedFromMs_ = 0;
  // The pass selected before the search, selected again among those it finds.
  std::optional<std::int64_t> selectedAos_;
  BackgroundPassSearch search_;
  SaveDialog saveDialog_;
  std::function<QStringList()> loadInputs_;
  std::function<QString()> imagePathSuggestion_;

  QStackedWidget* pages_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* searchNote_ = nullptr;
  QDoubleSpinBox* minElevation_ = nullptr;
  QTableWidget* table_ = nullptr;
  SkyView* sky_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* noOrbit_ = nullptr;
  QPushButton* orbitButton_ = nullptr;
};

// "2026-10-16 12:03:04" in UTC, rounded to the second.
QString passTimeText(std::int64_t unixMs);
// "12:05" or "1:02:05".
QString passDurationText(std::int64_t ms);

}  // namespace kwel
