// The bounded HTTP POST.
#include "sinks/http_post.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace kwel {
namespace {

// A head or a chunk-size line longer than this is no HTTP answer.
constexpr qsizetype kLongestHead = 64 * 1024;
constexpr qsizetype kLongestLine = 1024;

}  // namespace

HttpPost::HttpPost(const QUrl& url, const QByteArray& body, qsizetype largestAnswer,
                   QObject* parent)
    : QObject(parent), url_(url), largest_(largestAnswer) {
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
  socket_->setReadBufferSize(kLongestHead);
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
  part_ = Part::Done;
  socket_->disconnect(this);
  socket_->abort();
}

void HttpPost::send() {
  socket_->write(request_);
  request_.clear();
}

void HttpPost::read() {
  while (part_ != Part::Done && socket_->bytesAvailable() > 0) {
    pending_ += socket_->read(kLongestHead);
    received_ = true;
    Q_EMIT progressed();
    if (finished_) return;
    for (bool more = true; more && part_ != Part::Done;) {
      more = false;
      switch (part_) {
        case Part::Head: more = parseHead(); break;
        case Part::Body:
        case Part::ChunkData: {
          const qsizetype count = std::min<qint64>(remaining_, pending_.size());
          takeBody(count);
          remaining_ -= count;
          if (remaining_ == 0 && part_ != Part::Done) {
            if (part_ == Part::Body) return finish();
            part_ = Part::ChunkEnd;
          }
          more = !pending_.isEmpty();
          break;
        }
        case Part::ChunkEnd:
          if (pending_.size() < 2) break;
          if (!pending_.startsWith("\r\n")) return finish(QStringLiteral("sent a broken chunk"));
          pending_.remove(0, 2);
          part_ = Part::ChunkSize;
          more = true;
          break;
        case Part::ChunkSize: {
          const qsizetype end = pending_.indexOf("\r\n");
          if (end < 0) {
            if (pending_.size() > kLongestLine)
              return finish(QStringLiteral("sent a broken chunk"));
            break;
          }
          bool ok = false;
          remaining_ = pending_.left(end).split(';').front().trimmed().toLongLong(&ok, 16);
          pending_.remove(0, end + 2);
          if (!ok || remaining_ < 0) return finish(QStringLiteral("sent a broken chunk"));
          if (remaining_ == 0) return finish();  // trailers are of no interest
          part_ = Part::ChunkData;
          more = true;
          break;
        }
        case Part::UntilClose: takeBody(pending_.size()); break;
        case Part::Done: break;
      }
    }
  }
}

bool HttpPost::parseHead() {
  const qsizetype end = pending_.indexOf("\r\n\r\n");
  if (end < 0) {
    if (pending_.size() > kLongestHead)
      finish(QStringLiteral("sent an answer header of over 64 KiB"));
    return false;
  }
  const QList<QByteArray> lines = pending_.left(end).split('\n');
  pending_.remove(0, end + 4);
  const QList<QByteArray> statusLine = lines.front().trimmed().split(' ');
  bool ok = false;
  const int status = statusLine.size() >= 2 ? statusLine[1].toInt(&ok) : 0;
  if (!lines.front().startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
    finish(QStringLiteral("sent something that is no HTTP answer"));
    return false;
  }
  if (status < 200) return true;  // 100 Continue and the like: the answer follows
  answer_.status = status;
  answer_.reason = QString::fromLatin1(lines.front().trimmed().split(' ').mid(2).join(' '));
  bool chunked = false;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") answer_.announcedLength = value.toLongLong();
    if (name == "transfer-encoding") chunked = value.toLower().contains("chunked");
    if (name == "location") answer_.location = value;
  }
  if (status == 204 || status == 304) {
    finish();
  } else if (chunked) {
    part_ = Part::ChunkSize;
  } else if (answer_.announcedLength >= 0) {
    part_ = Part::Body;
    remaining_ = answer_.announcedLength;
    if (remaining_ == 0) finish();
  } else {
    part_ = Part::UntilClose;
  }
  return !pending_.isEmpty();
}

void HttpPost::takeBody(qsizetype count) {
  const qsizetype room = largest_ - answer_.body.size();
  answer_.body += pending_.left(std::min(count, room));
  pending_.remove(0, count);
  if (count > room) {
    answer_.cut = true;
    finish();
  }
}

void HttpPost::closed() {
  read();
  if (finished_) return;
  if (part_ == Part::UntilClose) return finish();
  finish(received_ ? QStringLiteral("closed the connection in the middle of its answer")
                   : QStringLiteral("closed the connection before an answer came"));
}

void HttpPost::finish(const QString& error) {
  if (finished_) return;
  finished_ = true;
  part_ = Part::Done;
  answer_.error = error;
  socket_->disconnect(this);
  socket_->abort();
  Q_EMIT finished();
}

}  // namespace kwel
