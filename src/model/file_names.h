// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the file system stores them: bytes that need not be UTF-8.
// Qt 6 reads every name as UTF-8 and turns a stray byte into U+FFFD, which
// then names another file; these keep such bytes so that a name read from
// the command line, a dialog or a drop reaches the file system unchanged.
#pragma once

#include <filesystem>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kwel {

// UTF-8, with each byte that is not part of a valid UTF-8 sequence kept as
// the lone surrogate U+DC80 to U+DCFF (the byte's value plus 0xDC00).
QString decodeFileName(const QByteArray& bytes);

// The inverse of decodeFileName: the same bytes back.
QByteArray encodeFileName(const QString& name);

// A name for people: each kept byte shown as U+FFFD, each control character
// as control_characters.h shows it.
QString shownFileName(const QString& name);

// The path as the file system spells it, for any characters the name holds.
std::filesystem::path toFilesystemPath(const QString& path);

// The local file a file: URL names (drag and drop), its bytes kept.
QString pathFromLocalFileUrl(const QUrl& url);

}  // namespace kwel
