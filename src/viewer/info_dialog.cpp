// SPDX-License-Identifier: GPL-3.0-or-later
// The about box, placed from its layout table.
#include "viewer/info_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include "viewer/app_icon.h"
#include "viewer/program_identity.h"
#include "viewer/satellite_picture.h"
#include "viewer/window_layout.h"

namespace kwel {

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const layout::TwipRect& place,
                 const QString& text, const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1StringView(name));
  label->setGeometry(layout::pixelRect(place));
  label->setFont(font);
  return label;
}

QFont linkFont() {
  QFont font = layout::narrowWindowFont();
  font.setUnderline(true);
  return font;
}

}  // namespace

QString versionLine() {
  return QStringLiteral("Version %1    (%2)").arg(kProgramVersion, kReleaseDateText);
}

// The system menu gives the box its icon on Windows, as the main window's.
Info::Info(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Info"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowIcon(appIcon());
  setModal(false);
  setFixedSize(layout::pixelSize(layout::kInfoClientWidth, layout::kInfoClientHeight));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  const QFont plain = layout::narrowWindowFont();
  addLabel(this, "Label1", layout::kInfoTitle, kProgramName.toString(),
           layout::windowFont(layout::kInfoTitlePointSize));
  addLabel(this, "Label3", layout::kInfoNotice, QStringLiteral("\u00A9 2013-2014 the KWEL team"),
           plain);
  QLabel* tag = addLabel(this, "Label8", layout::kInfoTag, QStringLiteral("TALIX"),
                         layout::narrowWindowFont(layout::kDefaultPointSize, true));
  QPalette black = tag->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  tag->setPalette(black);

  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(layout::pixelRect(layout::kInfoFrame));
  version_ = addLabel(frame, "Label2", layout::kInfoVersion, versionLine(), plain);
  version_->setAlignment(Qt::AlignCenter);

  addLabel(this, "Label6", layout::kInfoHomeCaption, QStringLiteral("Homepage:"), plain);
  addLabel(this, "Label7", layout::kInfoMailCaption, QStringLiteral("e-mail:"), plain);
  // Drawn like links, but they open nothing.
  homepage_ =
      addLabel(this, "Label4", layout::kInfoHome, QStringLiteral("kwel.example.org"), linkFont());
  mail_ =
      addLabel(this, "Label5", layout::kInfoMail, QStringLiteral("kwel@example.org"), linkFont());
  for (QLabel* link : {homepage_, mail_}) {
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    link->setPalette(blue);
    link->setTextInteractionFlags(Qt::NoTextInteraction);
  }

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setGeometry(layout::pixelRect(layout::kInfoPicture));
  picture->setPixmap(QPixmap::fromImage(drawSatellitePicture()));

  layout::centreOnScreen(*this);
}

}  // namespace kwel
