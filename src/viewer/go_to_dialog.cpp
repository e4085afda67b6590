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
      QStringLiteral("Beacon number, or time of reception in UTC\n(HH:MM, HH:MM:SS, YYYY-MM-DD "
                     "HH:MM:SS or a date as the panel shows it;\nthe nearest beacon is shown):"),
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
  // The dialog grows to hold a message of several lines when one appears.
  column->setSizeConstraint(QLayout::SetMinimumSize);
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
    fitMessage();
    text_->setFocus();
    text_->selectAll();
    return;
  }
  Q_EMIT beaconChosen(beacon, message);
  QDialog::accept();
}

// A wrapped label's height depends on its width, which a layout's minimum
// size does not follow: the dialog is made as tall as the text needs.
void GoToDialog::fitMessage() {
  layout()->activate();
  const int needed = layout()->totalHeightForWidth(width());
  if (needed > height()) resize(width(), needed);
}

}  // namespace kwel
