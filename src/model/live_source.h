// SPDX-License-Identifier: GPL-3.0-or-later
// Where a live session reads from, as the command line and the window name
// it: a TNC or decoder on HOST:PORT, or a serial device. Plain values, so
// that reading them needs no network.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace kwel {

struct LiveSource {
  enum class Kind : std::uint8_t { Tcp, Serial };
  static constexpr qint32 kDefaultBaudRate = 9600;

  Kind kind = Kind::Tcp;
  QString host;
  quint16 port = 0;
  QString device;
  qint32 baudRate = kDefaultBaudRate;

  // "127.0.0.1:8001", "[::1]:8001" or the device, e.g. "/dev/ttyUSB0".
  QString name() const;
};

// "HOST:PORT"; nothing, with the reason in error, when it is not one.
std::optional<LiveSource> parseTcpSource(const QString& text, QString* error);
// "DEVICE" or "DEVICE:BAUD".
std::optional<LiveSource> parseSerialSource(const QString& text, QString* error);

}  // namespace kwel
