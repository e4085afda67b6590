// SPDX-License-Identifier: GPL-3.0-or-later
// The "View" menu of the main window: the messages and frame windows, kept
// up to date with the load, the live session and the scroll bar.
#include <QScrollBar>

#include "model/go_to_beacon.h"
#include "viewer/alarms_window.h"
#include "viewer/frame_window.h"
#include "viewer/limits_window.h"
#include "viewer/main_window.h"
#include "viewer/messages_window.h"
#include "viewer/passes_window.h"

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
  delete passesWindow_.data();
  delete alarmsWindow_.data();
  delete limitsWindow_.data();
}

void MainWindow::showMessagesWindow() {
  if (!messagesWindow_) {
    messagesWindow_ = new MessagesWindow(
        messages_, [this] { return exports_.pathBesideInput(QStringLiteral(".messages.txt")); },
        locale_, this);
    messagesWindow_->setLoadInputs([this] { return loadInputs(); });
    connect(messagesWindow_, &MessagesWindow::statusChanged, this, &MainWindow::showStatus);
    connect(messagesWindow_, &MessagesWindow::messageChosen, this, [this](int index) {
      if (index < 0 || index >= messages_.loadCount()) return;
      const int beacon = beaconNearMessage(messages_.ofLoad(index), store_);
      if (beacon > 0 && beacon <= beaconScrollBar_->maximum()) beaconScrollBar_->setValue(beacon);
    });
  }
  messagesWindow_->catchUp();
  bringUp(*messagesWindow_);
}

void MainWindow::showFrameWindow() {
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
  const int position = beaconScrollBar_->value();
  frameWindow_->showFrame(store_.recordAt(position), position, store_.recordCount(),
                          selectedParameter_, panel_);
}

}  // namespace kwel
