// SPDX-License-Identifier: GPL-3.0-or-later
// "Go to beacon": a beacon number or a time typed by the user. Text that
// names no beacon is answered in the dialog, which stays open.
#pragma once

#include <functional>

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kwel {

class GoToDialog : public QDialog {
  Q_OBJECT

 public:
  // Reads the text: the beacon it names and a note on it (may be empty), or
  // 0 and what to tell the user.
  using Resolve = std::function<std::pair<int, QString>(const QString& text)>;

  GoToDialog(Resolve resolve, const QString& initialText, QWidget* parent = nullptr);

  QLineEdit* textBox() const { return text_; }
  QLabel* messageLabel() const { return message_; }

  void accept() override;

 Q_SIGNALS:
  void beaconChosen(int beacon, const QString& note);

 private:
  void fitMessage();

  Resolve resolve_;
  QLineEdit* text_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace kwel
