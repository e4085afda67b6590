// File names as the file system stores them. On Unix a name is any bytes,
// not always UTF-8; Qt's own decoding turns a stray byte into U+FFFD and can
// never give it back. Here such a byte is kept as a lone surrogate
// (U+DC80..U+DCFF), so the name survives being held, shown and changed as a
// QString and reaches the file system as the same bytes.
#pragma once

#include <filesystem>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kwel {

// UTF-8 where the bytes are UTF-8; every other byte as U+DC00 + byte.
QString pathFromLocalBytes(const QByteArray& bytes);
// The inverse: the bytes pathFromLocalBytes was given.
QByteArray localPathBytes(const QString& path);
// The path as the file system spells it, for any characters the name holds.
std::filesystem::path toFilesystemPath(const QString& path);
// The local file a file: URL names (drag and drop), its bytes kept.
QString pathFromLocalFileUrl(const QUrl& url);

}  // namespace kwel
