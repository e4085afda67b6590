// SPDX-License-Identifier: GPL-3.0-or-later
// A KISS server on the loopback interface for the live tests: it sends what
// it is given in chunks of random size, one chunk per turn of the event loop,
// and closes the connection when told.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <random>
#include <vector>

#include "live_fixtures.h"

namespace kwel::test {

// Runs the event loop until done() holds, for at most a minute: generous on
// a loaded machine, and over as soon as the condition is met.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class LiveServer : public QObject {
 public:
  LiveServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        client_ = socket;
        ++connections;
      }
    });
    QObject::connect(&pump_, &QTimer::timeout, this, [this] { sendChunk(); });
    pump_.setInterval(0);
  }

  quint16 port() const { return server_.serverPort(); }
  bool hasClient() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }

  // Queues bytes for the current client, in chunks of 1..largest bytes.
  void send(const Bytes& bytes, std::size_t largest) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    largest_ = largest;
    pump_.start();
  }
  bool allSent() const { return pending_.empty() && (!client_ || client_->bytesToWrite() == 0); }
  // Closes the current client's connection once everything is sent.
  void closeClient() {
    waitUntil([this] { return allSent(); });
    if (client_) client_->disconnectFromHost();
  }
  void stopListening() { server_.close(); }

  int connections = 0;

 private:
  void sendChunk() {
    if (pending_.empty() || !client_) {
      pump_.stop();
      return;
    }
    std::uniform_int_distribution<std::size_t> size(1, largest_);
    const std::size_t count = std::min(size(random_), pending_.size());
    client_->write(reinterpret_cast<const char*>(pending_.data()), static_cast<qint64>(count));
    client_->flush();
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count));
  }

  QTcpServer server_;
  QPointer<QTcpSocket> client_;
  QTimer pump_;
  Bytes pending_;
  std::size_t largest_ = 1;
  std::mt19937 random_{17};
};

}  // namespace kwel::test
