// SPDX-License-Identifier: GPL-3.0-or-later
// The "Go to beacon" dialog.
#include "viewer/go_to_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace kwel {

GoToDialog::GoToDialog(Resolve resolve, const QString& initialText, QWidget* parent)
    : QDialog(parent), resolve_(std::move(resolve)) {
  setObjectName(QStringLiteral("GoToDialog"));
  setWindowTitle(QStringLiteral("Go to beacon"));
  auto* prompt = new QLabel(
      QStringLiteral("Beacon number, or time of reception\n(HH:MM, HH:MM:SS or YYYY-MM-DD "
                     "HH:MM:SS; the nearest beacon is shown):"),
      this);
  text_ = new QLineEdit(initialText, this);
  text_->setObjectName(QStringLiteral("GoToText"));
  // A pasted page is not kept.
  text_->setMaxLength(64);
  text_->selectAll();
  prompt->setBuddy(text_);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("GoToMessage"));
  message_->setWordWrap(true);
  QPalette red = message_->palette();
  red.setColor(QPalette::WindowText, Qt::darkRed);
  message_->setPalette(red);
  message_->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GoToDialog::reject);
  connect(text_, &QLineEdit::textEdited, message_, &QLabel::hide);

  auto* column = new QVBoxLayout(this);
  column->addWidget(prompt);
  column->addWidget(text_);
  column->addWidget(message_);
  column->addWidget(buttons);
}

void GoToDialog::accept() {
  const auto [beacon, message] = resolve_(text_->text());
  if (beacon <= 0) {
    message_->setText(message);
    message_->show();
    text_->setFocus();
    text_->selectAll();
    return;
  }
  Q_EMIT beaconChosen(beacon);
  QDialog::accept();
}

}  // namespace kwel
