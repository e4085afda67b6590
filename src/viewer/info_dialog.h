// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: title, version line, notice, tag, homepage and e-mail, and
// the picture of the satellite. It holds no data and changes nothing.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace kwel {

// "Version 0.4    (19 January 2014)": the line as it has always read, in
// every language, so reports quoting it can be matched.
QString versionLine();

class Info : public QDialog {
  Q_OBJECT

 public:
  explicit Info(QWidget* parent = nullptr);

  QLabel* versionLabel() const { return version_; }
  QLabel* homepageLabel() const { return homepage_; }
  QLabel* mailLabel() const { return mail_; }

 private:
  QLabel* version_ = nullptr;
  QLabel* homepage_ = nullptr;
  QLabel* mail_ = nullptr;
};

}  // namespace kwel
