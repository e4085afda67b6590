// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots of the main window's client area: a BMP in the image folder
// (or in Pictures when that folder cannot be written), then a PNG from the
// outside converter, or made here when there is none.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "viewer/status_line.h"

namespace kwel {

struct ScreenshotPaths {
  QString bmp;
  QString png;
};

// imageFolder + "kwel_" + the input file's name without its extension + ".bmp"
// ("kwel_.bmp" before any load); the PNG path is the same with ".png".
ScreenshotPaths screenshotPaths(const QString& imageFolder, const QString& currentInputPath);

class WindowScreenshot : public QObject {
  Q_OBJECT

 public:
  // clientArea is captured; the controls are hidden while it is.
  WindowScreenshot(QWidget* clientArea, QList<QWidget*> hiddenWhileCapturing,
                   QObject* parent = nullptr);

  // Captures, saves the BMP, reports, and starts the converter without
  // waiting for it; the outcome arrives later through statusChanged. Never
  // over one of loadInputs. An image folder that is missing, no folder or
  // not writable gives way to the user's Pictures folder.
  void saveScreenshot(const QString& imageFolder, const QString& currentInputPath,
                      const QStringList& loadInputs = {});

 Q_SIGNALS:
  // A text for the status line: a picture that could not be saved or
  // converted is an error.
  void statusChanged(const QString& text, StatusKind kind);

 private:
  void startConverter(const ScreenshotPaths& paths, const QImage& picture,
                      const QStringList& loadInputs);
  // The converter's work without it: the PNG beside the BMP, then no BMP.
  void convertHere(const ScreenshotPaths& paths, const QImage& picture,
                   const QStringList& loadInputs);

  QPointer<QWidget> clientArea_;
  QList<QPointer<QWidget>> hidden_;
};

}  // namespace kwel
