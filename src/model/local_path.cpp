// Lossless file names: see local_path.h.
#include "model/local_path.h"

#include <string>

namespace kwel {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at bytes[i], or 0.
int sequenceLength(const QByteArray& bytes, qsizetype i) {
  const auto at = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
  const unsigned char lead = at(i);
  const qsizetype left = bytes.size() - i;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && isContinuation(at(i + 1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2))) return 0;
    // No overlong forms and no surrogates: those would not come back the same.
    if (lead == 0xE0 && at(i + 1) < 0xA0) return 0;
    if (lead == 0xED && at(i + 1) >= 0xA0) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)) ||
        !isContinuation(at(i + 3)))
      return 0;
    if (lead == 0xF0 && at(i + 1) < 0x90) return 0;
    if (lead == 0xF4 && at(i + 1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

QString pathFromLocalBytes(const QByteArray& bytes) {
  QString path;
  path.reserve(bytes.size());
  qsizetype i = 0;
  while (i < bytes.size()) {
    const int length = sequenceLength(bytes, i);
    if (length == 0) {
      path.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes.at(i)))));
      ++i;
    } else {
      path.append(QString::fromUtf8(bytes.constData() + i, length));
      i += length;
    }
  }
  return path;
}

QByteArray localPathBytes(const QString& path) {
  QByteArray bytes;
  bytes.reserve(path.size());
  qsizetype i = 0;
  while (i < path.size()) {
    const char16_t unit = path.at(i).unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
        QChar::isLowSurrogate(path.at(i + 1).unicode())) {
      bytes += path.mid(i, 2).toUtf8();
      i += 2;
      continue;
    }
    if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapeBase);
    } else {
      bytes += QStringView(path).mid(i, 1).toUtf8();
    }
    ++i;
  }
  return bytes;
}

std::filesystem::path toFilesystemPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  const QByteArray encoded = localPathBytes(path);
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
  // would have decoded them as UTF-8 already.
  return pathFromLocalBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

}  // namespace kwel
