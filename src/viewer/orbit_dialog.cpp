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
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "viewer/status_line.h"

namespace kwel {

namespace {

// Lines of messages shown at once; more scroll.
constexpr int kMessageLines = 12;

QString askElementFile(QWidget* parent, const QString& start) {
  return QFileDialog::getOpenFileName(
      parent, QStringLiteral("Element File"), start,
      QStringLiteral("Elements (*.tle *.txt *.json);;All Files (*)"));
}

// A box as tall as its text, up to kMessageLines lines; the rest scrolls.
class MessageBox : public QScrollArea {
 public:
  MessageBox(QLabel* text, QWidget* parent) : QScrollArea(parent), text_(text) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(text);
    // Looks like the label alone until it scrolls.
    viewport()->setAutoFillBackground(false);
    text->setAutoFillBackground(false);
  }

  QSize sizeHint() const override {
    // Until it is laid out, the width the text would like.
    const int width = isVisible() ? viewport()->width() : text_->sizeHint().width();
    return {QScrollArea::sizeHint().width(),
            std::min(text_->heightForWidth(width), kMessageLines * lineSpacing())};
  }
  // Room for a few lines however small the screen.
  QSize minimumSizeHint() const override {
    return {QScrollArea::minimumSizeHint().width(),
            std::min(sizeHint().height(), 3 * lineSpacing())};
  }

 private:
  int lineSpacing() const { return text_->fontMetrics().lineSpacing(); }

  QLabel* text_;
};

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
  messages_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  messageBox_ = new MessageBox(messages_, this);
  messageBox_->setObjectName(QStringLiteral("OrbitMessageBox"));
  messageBox_->hide();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okButton_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &OrbitDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &OrbitDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(messageBox_);
  column->addWidget(buttons);

  // What is wrong shows as soon as a field is left, not only at OK.
  for (QLineEdit* edit : {elementPath_, satellite_, station_})
    connect(edit, &QLineEdit::editingFinished, this, [this] {
      if (!elementPath_->text().trimmed().isEmpty() && !station_->text().trimmed().isEmpty())
        check();
    });
}

OrbitDialog::~OrbitDialog() {
  // A field that has the focus when the dialog goes is left in QDialog's
  // destructor, after this one: no check then.
  for (QLineEdit* edit : {elementPath_, satellite_, station_}) edit->disconnect(this);
}

OrbitChoice OrbitDialog::choice() const {
  return {QDir::fromNativeSeparators(elementPath_->text().trimmed()), satellite_->text().trimmed(),
          station_->text().trimmed()};
}

bool OrbitDialog::check() {
  const OrbitChoice chosen = choice();
  reading_ = {};
  if (chosen.elementPath.isEmpty()) {
    showMessages({}, true);
    return true;
  }
  reading_ = readOrbitChoice(chosen);
  QStringList lines;
  if (!reading_.stationError.isEmpty()) lines.append(reading_.stationError);
  if (!reading_.elementError.isEmpty()) lines.append(reading_.elementError);
  for (const QString& warning :
       reading_.warnings.first(std::min<qsizetype>(reading_.warnings.size(), kListedProblems)))
    lines.append(QStringLiteral("warning: ") + warning);
  if (reading_.warnings.size() > kListedProblems)
    lines.append(QStringLiteral("and %1 more")
                     .arg(locale().toString(reading_.warnings.size() - kListedProblems)));
  showMessages(lines, reading_.ok());
  return reading_.ok();
}

void OrbitDialog::showMessages(const QStringList& lines, bool ok) {
  messages_->setText(lines.join(u'\n'));
  QPalette palette = messages_->palette();
  palette.setColor(QPalette::WindowText, ok ? palette.color(QPalette::Text) : kStatusErrorRed);
  messages_->setPalette(palette);
  messageBox_->setVisible(!lines.isEmpty());
  messageBox_->updateGeometry();
  fitToScreen();
}

void OrbitDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fitToScreen();
}

void OrbitDialog::fitToScreen() {
  const QRect available = screen()->availableGeometry();
  // The window manager's frame, once the dialog has one.
  const int frame = frameGeometry().height() - height();
  const int tallest = std::max(available.height() - frame, minimumSizeHint().height());
  setMaximumHeight(tallest);
  if (!isVisible()) return;
  layout()->activate();
  // Grown, never shrunk: a size the user chose stays.
  resize(width(), std::min(std::max(height(), sizeHint().height()), tallest));
  const int overhang = frameGeometry().bottom() - available.bottom();
  if (overhang > 0) move(pos().x(), std::max(available.top(), pos().y() - overhang));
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
