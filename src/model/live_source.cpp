// SPDX-License-Identifier: GPL-3.0-or-later
// The live sources as the command line and the connect dialog write them.
#include "model/live_source.h"

#include <QDir>

namespace kwel {
namespace {

bool isDecimal(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace

QString LiveSource::name() const {
  if (kind == Kind::Serial) return QDir::toNativeSeparators(device);
  const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
  return shownHost + u':' + QString::number(port);
}

std::optional<LiveSource> parseTcpSource(const QString& text, QString* error) {
  const qsizetype colon = text.lastIndexOf(u':');
  QString host = text.left(colon);
  const QString port = text.mid(colon + 1);
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  bool ok = false;
  const uint number = port.toUInt(&ok);
  if (colon <= 0 || host.isEmpty() || !isDecimal(port) || !ok || number == 0 || number > 65535) {
    if (error != nullptr)
      *error = QStringLiteral("'%1' is not HOST:PORT with a port from 1 to 65535").arg(text);
    return std::nullopt;
  }
  LiveSource source;
  source.host = host;
  source.port = static_cast<quint16>(number);
  return source;
}

std::optional<LiveSource> parseSerialSource(const QString& text, QString* error) {
  LiveSource source;
  source.kind = LiveSource::Kind::Serial;
  source.device = text;
  const qsizetype colon = text.lastIndexOf(u':');
  // "COM3:" or "/dev/ttyUSB0:9600"; a colon inside a name followed by more
  // than digits is part of the name.
  if (colon >= 0 && (isDecimal(text.mid(colon + 1)) || colon == text.size() - 1)) {
    bool ok = false;
    const int baud = text.mid(colon + 1).toInt(&ok);
    if (!ok || baud <= 0) {
      if (error != nullptr)
        *error = QStringLiteral("'%1' is not DEVICE[:BAUD] with a baud rate above 0").arg(text);
      return std::nullopt;
    }
    source.device = text.left(colon);
    source.baudRate = baud;
  }
  if (source.device.isEmpty()) {
    if (error != nullptr) *error = QStringLiteral("no serial device given");
    return std::nullopt;
  }
  return source;
}

}  // namespace kwel
