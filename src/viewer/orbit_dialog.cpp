// SPDX-License-Identifier: GPL-3.0-or-later
// The station and orbit dialog.
#include "viewer/orbit_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/status_line.h"

namespace kwel {

namespace {

QString askElementFile(QWidget* parent, const QString& start) {
  return QFileDialog::getOpenFileName(
      parent, QStringLiteral("Element File"), start,
      QStringLiteral("Elements (*.tle *.txt *.json);;All Files (*)"));
}

}  // namespace

OrbitDialog::OrbitDialog(const OrbitChoice& initial, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OrbitDialog"));
  setWindowTitle(QStringLiteral("Station and Orbit"));

  elementPath_ = new QLineEdit(QDir::toNativeSeparators(initial.elementPath), this);
  elementPath_->setObjectName(QStringLiteral("OrbitElementPath"));
  elementPath_->setPlaceholderText(QStringLiteral("TLE or OMM JSON; empty: no orbit"));
  elementPath_->setMinimumWidth(elementPath_->fontMetrics().averageCharWidth() * 48);
  browseButton_ = new QPushButton(QStringLiteral("Browse..."), this);
  connect(browseButton_, &QPushButton::clicked, this, &OrbitDialog::browse);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(elementPath_, 1);
  pathRow->addWidget(browseButton_);

  satellite_ = new QLineEdit(initial.satellite, this);
  satellite_->setObjectName(QStringLiteral("OrbitSatellite"));
  satellite_->setPlaceholderText(QStringLiteral("name or catalogue number; empty: the first"));
  station_ = new QLineEdit(initial.stationText, this);
  station_->setObjectName(QStringLiteral("OrbitStation"));
  station_->setPlaceholderText(QStringLiteral("LAT,LON[,ALT_M] or a locator such as JO62qm"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Element file:"), pathRow);
  form->addRow(QStringLiteral("Satellite:"), satellite_);
  form->addRow(QStringLiteral("Station:"), station_);

  messages_ = new QLabel(this);
  messages_->setObjectName(QStringLiteral("OrbitMessages"));
  messages_->setWordWrap(true);
  messages_->setTextFormat(Qt::PlainText);
  messages_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okButton_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &OrbitDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &OrbitDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(messages_);
  column->addWidget(buttons);

  // What is wrong shows as soon as a field is left, not only at OK.
  for (QLineEdit* edit : {elementPath_, satellite_, station_})
    connect(edit, &QLineEdit::editingFinished, this, [this] {
      if (!elementPath_->text().trimmed().isEmpty() && !station_->text().trimmed().isEmpty())
        check();
    });
}

OrbitChoice OrbitDialog::choice() const {
  return {QDir::fromNativeSeparators(elementPath_->text().trimmed()), satellite_->text().trimmed(),
          station_->text().trimmed()};
}

bool OrbitDialog::check() {
  const OrbitChoice chosen = choice();
  reading_ = {};
  if (chosen.elementPath.isEmpty()) {
    messages_->clear();
    return true;
  }
  reading_ = readOrbitChoice(chosen);
  QStringList lines;
  if (!reading_.stationError.isEmpty()) lines.append(reading_.stationError);
  if (!reading_.elementError.isEmpty()) lines.append(reading_.elementError);
  for (const QString& warning : reading_.warnings)
    lines.append(QStringLiteral("warning: ") + warning);
  messages_->setText(lines.join(u'\n'));
  QPalette palette = messages_->palette();
  palette.setColor(QPalette::WindowText,
                   reading_.ok() ? palette.color(QPalette::Text) : kStatusErrorRed);
  messages_->setPalette(palette);
  return reading_.ok();
}

void OrbitDialog::accept() {
  if (check()) QDialog::accept();
}

void OrbitDialog::browse() {
  const QString current = choice().elementPath;
  const QString start = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
  const QString path = browse_ ? browse_(this, start) : askElementFile(this, start);
  if (path.isEmpty()) return;
  elementPath_->setText(QDir::toNativeSeparators(path));
  if (!station_->text().trimmed().isEmpty()) check();
}

}  // namespace kwel
