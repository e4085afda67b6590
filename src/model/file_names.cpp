// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact file names: strict UTF-8 with stray bytes kept as lone surrogates.
#include "model/file_names.h"

#include <string>

#include <QFile>

#include "model/control_characters.h"

namespace kwel {
namespace {

constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

// A low surrogate right after a high one is half of a character beyond
// U+FFFF, not a kept byte.
bool isKeptByte(QStringView name, qsizetype i) {
  const char16_t unit = name.at(i).unicode();
  return unit >= kFirstKeptByte && unit <= kLastKeptByte &&
         (i == 0 || !name.at(i - 1).isHighSurrogate());
}

#ifndef _WIN32
// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
// Overlong forms, surrogates and values above U+10FFFF are not valid, so no
// text decodes to a kept byte by accident.
qsizetype validSequenceLength(const QByteArray& bytes, qsizetype i) {
  const auto at = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
  const unsigned char lead = at(i);
  qsizetype length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (qsizetype k = 2; k < length; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  }
  return length;
}
#endif

}  // namespace

#ifdef _WIN32
// Windows names are UTF-16 already; nothing is kept aside.
QString decodeFileName(const QByteArray& bytes) {
  return QFile::decodeName(bytes);
}
QByteArray encodeFileName(const QString& name) {
  return QFile::encodeName(name);
}
#else
QString decodeFileName(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  qsizetype i = 0;
  while (i < bytes.size()) {
    qsizetype end = i;
    while (end < bytes.size()) {
      const qsizetype length = validSequenceLength(bytes, end);
      if (length == 0) break;
      end += length;
    }
    name += QString::fromUtf8(bytes.constData() + i, end - i);
    if (end < bytes.size()) {
      name += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes.at(end))));
      ++end;
    }
    i = end;
  }
  return name;
}

QByteArray encodeFileName(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype i = 0;
  while (i < name.size()) {
    qsizetype end = i;
    while (end < name.size() && !isKeptByte(name, end)) ++end;
    bytes += QStringView(name).sliced(i, end - i).toUtf8();
    if (end < name.size()) {
      bytes += static_cast<char>(name.at(end).unicode() - 0xDC00);
      ++end;
    }
    i = end;
  }
  return bytes;
}
#endif

QString shownFileName(const QString& name) {
  QString shown = name;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (isKeptByte(name, i)) shown[i] = QChar::ReplacementCharacter;
  }
  return shownText(shown);
}

std::filesystem::path toFilesystemPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  const QByteArray encoded = encodeFileName(path);
  return std::filesystem::path(
      std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())));
#endif
}

QString pathFromLocalFileUrl(const QUrl& url) {
#ifdef _WIN32
  return url.toLocalFile();
#else
  if (!url.isLocalFile()) return {};
  // The percent-encoded form still holds the name's bytes; toLocalFile()
  // would have read them as UTF-8 already.
  return decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

}  // namespace kwel
