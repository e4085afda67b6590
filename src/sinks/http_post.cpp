// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded HTTP POST.
#include "sinks/http_post.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace kwel {

HttpPost::HttpPost(const QUrl& url, const QByteArray& body, qsizetype largestAnswer,
                   QObject* parent)
    : QObject(parent), url_(url), reader_(static_cast<std::size_t>(largestAnswer)) {
  const bool secure = url.scheme() == u"https";
  const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));
  QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
  QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
  if (host.contains(':')) host = '[' + host + ']';  // IPv6
  request_ = "POST " + target + " HTTP/1.1\r\nHost: " + host;
  if (url.port() >= 0) request_ += ':' + QByteArray::number(port);
  request_ += "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
              "\r\nConnection: close\r\n";
  if (!url.userName().isEmpty())
    request_ += "Authorization: Basic " +
                (url.userName(QUrl::FullyDecoded) + u':' + url.password(QUrl::FullyDecoded))
                    .toUtf8()
                    .toBase64() +
                "\r\n";
  request_ += "\r\n" + body;

  if (secure) {
    auto* socket = new QSslSocket;
    socket_.reset(socket);
    connect(socket, &QSslSocket::encrypted, this, &HttpPost::send);
  } else {
    socket_ = std::make_unique<QTcpSocket>();
    connect(socket_.get(), &QTcpSocket::connected, this, &HttpPost::send);
  }
  // What waits unread stays in the kernel, not here.
  socket_->setReadBufferSize(HttpAnswerReader::kLongestHead);
  connect(socket_.get(), &QTcpSocket::readyRead, this, &HttpPost::read);
  connect(socket_.get(), &QTcpSocket::bytesWritten, this, &HttpPost::progressed);
  connect(socket_.get(), &QTcpSocket::disconnected, this, &HttpPost::closed);
  connect(socket_.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
    if (e == QAbstractSocket::RemoteHostClosedError) return closed();
    finish(QStringLiteral("could not be reached: ") + socket_->errorString());
  });
}

void HttpPost::start() {
  const bool secure = url_.scheme() == u"https";
  const auto port = static_cast<quint16>(url_.port(secure ? 443 : 80));
  if (secure) {
    static_cast<QSslSocket*>(socket_.get())->connectToHostEncrypted(url_.host(), port);
  } else {
    socket_->connectToHost(url_.host(), port);
  }
}

HttpPost::~HttpPost() = default;

void HttpPost::abort() {
  finished_ = true;
  socket_->disconnect(this);
  socket_->abort();
}

void HttpPost::send() {
  socket_->write(request_);
  request_.clear();
}

void HttpPost::read() {
  while (!finished_ && socket_->bytesAvailable() > 0) {
    const QByteArray bytes = socket_->read(HttpAnswerReader::kLongestHead);
    reader_.take({bytes.constData(), static_cast<std::size_t>(bytes.size())});
    Q_EMIT progressed();
    if (finished_) return;
    if (reader_.done()) return finish();
  }
}

void HttpPost::closed() {
  read();
  if (finished_) return;
  reader_.closed();
  finish();
}

void HttpPost::finish(const QString& error) {
  if (finished_) return;
  finished_ = true;
  answer_.status = reader_.status();
  answer_.reason = QString::fromLatin1(reader_.reason());
  answer_.location = QByteArray::fromStdString(reader_.location());
  answer_.announcedLength = reader_.announcedLength();
  answer_.body = QByteArray::fromStdString(reader_.body());
  answer_.cut = reader_.cut();
  answer_.error = error.isEmpty() ? QString::fromLatin1(reader_.problem()) : error;
  socket_->disconnect(this);
  socket_->abort();
  Q_EMIT finished();
}

}  // namespace kwel
