// SPDX-License-Identifier: GPL-3.0-or-later
// "File" > "Station and Orbit...": the element file, the satellite in it and
// the station. OK reads them, and stays open with the readers' words when
// they cannot be used; an empty element file sets no orbit. The words scroll
// in a box of their own, the warnings listed up to a count, and the dialog
// stays within the screen's available height.
#pragma once

#include <functional>
#include <optional>

#include <QDialog>

#include "model/orbit_choice.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kwel {

class OrbitDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks for an element file, starting from a path; empty when cancelled.
  using BrowseDialog = std::function<QString(QWidget* parent, const QString& start)>;

  explicit OrbitDialog(const OrbitChoice& initial, QWidget* parent = nullptr);
  ~OrbitDialog() override;

  OrbitChoice choice() const;
  // The reading of the last check (OK or a field left): warnings and errors.
  const OrbitReading& reading() const { return reading_; }
  void setBrowseDialog(BrowseDialog dialog) { browse_ = std::move(dialog); }

  QLineEdit* elementPathEdit() const { return elementPath_; }
  QLineEdit* satelliteEdit() const { return satellite_; }
  QLineEdit* stationEdit() const { return station_; }
  QPushButton* browseButton() const { return browseButton_; }
  QPushButton* okButton() const { return okButton_; }
  // The errors and warnings of the last check, one a line, the warnings
  // after kListedProblems counted: "and 81 more".
  QLabel* messages() const { return messages_; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Reads the fields and shows what went wrong; true when they can be used.
  bool check();
  void showMessages(const QStringList& lines, bool ok);
  // At most as tall as the screen's available area; grown to show the
  // messages, moved up when that takes it below the screen.
  void fitToScreen();
  void browse();

  QLineEdit* elementPath_ = nullptr;
  QLineEdit* satellite_ = nullptr;
  QLineEdit* station_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QLabel* messages_ = nullptr;
  QScrollArea* messageBox_ = nullptr;
  OrbitReading reading_;
  BrowseDialog browse_;
};

}  // namespace kwel
