// Screenshots of the main window's client area: the capture without the
// screenshot controls, the BMP, and the converter run that makes the PNG.
#include "viewer/window_screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>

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
QString writeBmp(const QImage& image, const QString& path, const QStringList& loadInputs) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  if (!writer.write(image)) return writer.errorString();
  return writeFileBytes(path, bytes, {loadInputs, {}});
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
  const ScreenshotPaths paths = screenshotPaths(imageFolder, currentInputPath);
  if (!clientArea_) {
    Q_EMIT statusChanged(paths.bmp + QStringLiteral(" could not be saved: the window is closed"),
                         StatusKind::Error);
    return;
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
  const QString error = writeBmp(picture, paths.bmp, loadInputs);

  if (error.isEmpty())
    Q_EMIT statusChanged(paths.bmp + QStringLiteral(" saved"), StatusKind::Notice);
  else
    Q_EMIT statusChanged(paths.bmp + QStringLiteral(" could not be saved: ") + error,
                         StatusKind::Error);
  for (const QPointer<QWidget>& control : std::as_const(hiddenNow)) {
    if (control) control->show();
  }
  if (focusTaken && focused) focused->setFocus(Qt::OtherFocusReason);
  if (error.isEmpty()) startConverter(paths);
}

void WindowScreenshot::startConverter(const ScreenshotPaths& paths) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("nconvert"));
  if (program.isEmpty()) {
    showConverterMissing();
    return;
  }
  auto* process = new QProcess(this);
  process->setStandardOutputFile(QProcess::nullDevice());
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    // A crash is reported by finished() as well.
    if (error != QProcess::FailedToStart) return;
    showConverterMissing();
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

void WindowScreenshot::showConverterMissing() {
  QWidget* window = clientArea_ ? clientArea_->window() : nullptr;
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Error"),
                              QStringLiteral("nconvert.exe not found"), QMessageBox::Ok, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace kwel
