// The "View" menu of the main window: the messages and frame windows, kept
// up to date with the load, the live session and the scroll bar.
#include <QScrollBar>

#include "model/export_file.h"
#include "viewer/frame_window.h"
#include "viewer/main_window.h"
#include "viewer/messages_window.h"

namespace kwel {

namespace {

void bringUp(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

MessagesWindow* MainWindow::messagesWindow() const {
  return messagesWindow_;
}

FrameWindow* MainWindow::frameWindow() const {
  return frameWindow_;
}

// Before the message log they read goes.
void MainWindow::deleteViewWindows() {
  delete messagesWindow_.data();
  delete frameWindow_.data();
}

void MainWindow::MenuViewMessages() {
  if (!messagesWindow_) {
    messagesWindow_ = new MessagesWindow(
        messages_,
        [this] {
          const QString& input = currentInputPath();
          return input.isEmpty() ? QString() : exportPath(input, QStringLiteral(".messages.txt"));
        },
        locale_, this);
    messagesWindow_->setLoadInputs([this] { return loadInputs(); });
    connect(messagesWindow_, &MessagesWindow::statusChanged, this, &MainWindow::showStatus);
  }
  messagesWindow_->catchUp();
  bringUp(*messagesWindow_);
}

void MainWindow::MenuViewFrame() {
  if (!frameWindow_) frameWindow_ = new FrameWindow(locale_, this);
  bringUp(*frameWindow_);
  updateFrameWindow();
}

void MainWindow::catchUpMessages() {
  if (messagesWindow_) messagesWindow_->catchUp();
}

// A hidden window is brought up to date when it is shown again.
void MainWindow::updateFrameWindow() {
  if (!frameWindow_ || !frameWindow_->isVisible()) return;
  const int position = hscroll1_->value();
  frameWindow_->showFrame(store_.recordAt(position), position, store_.recordCount(),
                          selectedParameter_, panel_);
}

}  // namespace kwel
