// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots of the main window's client area: the capture without the
// screenshot controls, the BMP (in Pictures when the image folder cannot be
// written), and the PNG from the converter or, without it, made here.
#include "viewer/window_screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "model/export_file.h"
#include "model/file_identity.h"

namespace kwel {

namespace {

// Everything from the last dot of the file's own name on is its extension,
// whatever its case; dots in folder names are left alone.
QString nameWithoutExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot >= 0 ? name.left(dot) : name;
}

// The system's reason, or nothing when the file was written. Encoded in
// memory first, so that the file is written as every export is.
QString writeImage(const QImage& image, const char* format, const QString& path,
                   const QStringList& loadInputs) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) return writer.errorString();
  return writeFileBytes(path, bytes, {loadInputs, {}});
}

// A folder that is missing, is no folder or may not be written by this user.
// Other failures (a name too long, a loop of links) are left to the write,
// which reports them.
bool folderRefusesWrites(const QString& folder) {
  const QByteArray name = QFile::encodeName(folder);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (!S_ISDIR(info.st_mode)) return true;
  if (::access(name.constData(), W_OK | X_OK) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

// The entry of a full colour table that the others can best do without: the
// one closest to another.
qsizetype mostAlikeColour(const QList<QRgb>& colours) {
  const auto distance = [](QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int b2 = qBlue(a) - qBlue(b);
    return r * r + g * g + b2 * b2;
  };
  qsizetype best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (qsizetype i = 0; i < colours.size(); ++i) {
    for (qsizetype j = i + 1; j < colours.size(); ++j) {
      if (const int d = distance(colours[i], colours[j]); d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
  }
  return best;
}

// What the converter's "-transpcolor 240 240 240 -colors 256" makes: at most
// 256 colours, and what is exactly the window's grey see-through. The grey
// gets an entry of its own, so that no colour reduced towards it turns clear.
QImage withClearGrey(const QImage& picture) {
  const QRgb grey = qRgb(240, 240, 240);
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  QList<QRgb> colours = rgb.convertToFormat(QImage::Format_Indexed8).colorTable();
  colours.removeAll(grey);
  if (colours.size() >= 256) colours.remove(mostAlikeColour(colours));
  QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, colours);
  const auto clear = static_cast<uchar>(colours.size());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* indices = indexed.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      if (line[x] == grey) indices[x] = clear;
    }
  }
  colours.append(qRgba(240, 240, 240, 0));
  indexed.setColorTable(colours);
  return indexed;
}

QString conversionFailure(QProcess& process, int exitCode, QProcess::ExitStatus status) {
  if (status == QProcess::CrashExit) return process.errorString();
  QString reason =
      QStringLiteral("nconvert ended with exit code %1").arg(QLocale().toString(exitCode));
  const QStringList said =
      QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
  if (!said.isEmpty() && !said.back().trimmed().isEmpty())
    reason += QStringLiteral(" (%1)").arg(said.back().trimmed());
  return reason;
}

}  // namespace

ScreenshotPaths screenshotPaths(const QString& imageFolder, const QString& currentInputPath) {
  // The folder is used as configured, with nothing added or rewritten.
  const QString stem =
      imageFolder + QStringLiteral("kwel_") + nameWithoutExtension(currentInputPath);
  return {stem + QStringLiteral(".bmp"), stem + QStringLiteral(".png")};
}

WindowScreenshot::WindowScreenshot(QWidget* clientArea, QList<QWidget*> hiddenWhileCapturing,
                                   QObject* parent)
    : QObject(parent), clientArea_(clientArea) {
  for (QWidget* control : hiddenWhileCapturing) hidden_.append(control);
}

void WindowScreenshot::saveScreenshot(const QString& imageFolder, const QString& currentInputPath,
                                      const QStringList& loadInputs) {
  ScreenshotPaths paths = screenshotPaths(imageFolder, currentInputPath);
  if (!clientArea_) {
    Q_EMIT statusChanged(paths.bmp + QStringLiteral(" could not be saved: the window is closed"),
                         StatusKind::Error);
    return;
  }
  // Installed, the default folder is the program's, which a user cannot
  // write: the user's Pictures folder takes the picture instead.
  QString elsewhere;
  const QFileInfo bmp(paths.bmp);
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && folderRefusesWrites(bmp.path())) {
    QDir().mkpath(pictures);
    paths = screenshotPaths(pictures + u'/', currentInputPath);
    elsewhere = QStringLiteral(" (%1 cannot be written)").arg(bmp.absolutePath());
  }
  // The converter would write the PNG over a file of that name.
  if (sameFileAmong(paths.png, loadInputs)) {
    Q_EMIT statusChanged(
        paths.png + QStringLiteral(" could not be saved: ") + kOneOfTheFilesLoaded.toString(),
        StatusKind::Error);
    return;
  }

  // Hiding the control that has the focus would hand it on to the next
  // element, and a line edit given the focus that way selects its text: the
  // picture would show a selection the window never showed. The focus is
  // taken away instead and given back afterwards.
  QPointer<QWidget> focused = QApplication::focusWidget();
  bool focusTaken = false;
  for (const QPointer<QWidget>& control : std::as_const(hidden_)) {
    if (focused && control && (focused == control || control->isAncestorOf(focused))) {
      focused->clearFocus();
      focusTaken = true;
    }
  }
  // Controls hidden already (the button switched off in conf.ini) stay hidden.
  QList<QPointer<QWidget>> hiddenNow;
  for (const QPointer<QWidget>& control : std::as_const(hidden_)) {
    if (control && !control->isHidden()) {
      control->hide();
      hiddenNow.append(control);
    }
  }
  // grab() paints the widgets afresh, so the hidden controls are not in the
  // picture; only a layout that moves because of them has to settle first.
  // No other events are handled here, so no second click can come in between.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QImage picture = clientArea_->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const QString error = writeImage(picture, "bmp", paths.bmp, loadInputs);

  if (error.isEmpty())
    Q_EMIT statusChanged(paths.bmp + QStringLiteral(" saved") + elsewhere, StatusKind::Notice);
  else
    Q_EMIT statusChanged(paths.bmp + QStringLiteral(" could not be saved: ") + error + elsewhere,
                         StatusKind::Error);
  for (const QPointer<QWidget>& control : std::as_const(hiddenNow)) {
    if (control) control->show();
  }
  if (focusTaken && focused) focused->setFocus(Qt::OtherFocusReason);
  if (error.isEmpty()) startConverter(paths, picture, loadInputs);
}

void WindowScreenshot::startConverter(const ScreenshotPaths& paths, const QImage& picture,
                                      const QStringList& loadInputs) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("nconvert"));
  if (program.isEmpty()) {
    // Later, as the converter's outcome would come.
    QMetaObject::invokeMethod(
        this, [this, paths, picture, loadInputs] { convertHere(paths, picture, loadInputs); },
        Qt::QueuedConnection);
    return;
  }
  auto* process = new QProcess(this);
  process->setStandardOutputFile(QProcess::nullDevice());
  connect(process, &QProcess::errorOccurred, this,
          [this, process, paths, picture, loadInputs](QProcess::ProcessError error) {
            // A crash is reported by finished() as well.
            if (error != QProcess::FailedToStart) return;
            convertHere(paths, picture, loadInputs);
            process->deleteLater();
          });
  connect(process, &QProcess::finished, this,
          [this, process, png = paths.png](int exitCode, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && exitCode == 0)
              Q_EMIT statusChanged(png + QStringLiteral(" converted and saved"),
                                   StatusKind::Notice);
            else
              Q_EMIT statusChanged(png + QStringLiteral(" could not be converted: ") +
                                       conversionFailure(*process, exitCode, status),
                                   StatusKind::Error);
            process->deleteLater();
          });
  // One argument per entry: a path with spaces reaches the converter whole.
  process->start(program,
                 {QStringLiteral("-out"), QStringLiteral("png"), QStringLiteral("-transpcolor"),
                  QStringLiteral("240"), QStringLiteral("240"), QStringLiteral("240"),
                  QStringLiteral("-colors"), QStringLiteral("256"), QStringLiteral("-quiet"),
                  QStringLiteral("-D"), paths.bmp});
}

void WindowScreenshot::convertHere(const ScreenshotPaths& paths, const QImage& picture,
                                   const QStringList& loadInputs) {
  const QString error = writeImage(withClearGrey(picture), "png", paths.png, loadInputs);
  if (!error.isEmpty()) {
    Q_EMIT statusChanged(paths.png + QStringLiteral(" could not be converted: ") + error,
                         StatusKind::Error);
    return;
  }
  // As the converter's -D does: the BMP goes once the PNG is there.
  QFile::remove(paths.bmp);
  Q_EMIT statusChanged(paths.png + QStringLiteral(" converted and saved"), StatusKind::Notice);
}

}  // namespace kwel
