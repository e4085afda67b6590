// SPDX-License-Identifier: GPL-3.0-or-later
// What a file handed to a load holds, judged by its content, never by its
// name: a capture, or frames of the ground-station network as text lines or
// as JSON.
#pragma once

#include <cstdint>
#include <span>

namespace kwel {

enum class InputKind : std::uint8_t { Capture, NetworkLines, NetworkJson };

// How many bytes from the start of a file inputKindOf wants to see.
inline constexpr std::size_t kInputKindHead = 64 * 1024;

// How the text of a network file is written: UTF-16 when it starts with its
// byte order mark (either byte order), else byte by byte as UTF-8 (or
// ASCII).
enum class TextEncoding : std::uint8_t { Utf8, Utf16LittleEndian, Utf16BigEndian };
TextEncoding textEncodingOf(std::span<const std::uint8_t> head);

// A FEND byte anywhere in head makes a capture, as does anything that is
// not network text. Network text starts (after a byte order mark and
// blanks) with "[" for JSON, or for lines with a time before a bar,
// "YYYY-MM-DD HH:MM:SS|" or ISO 8601 ("2014-01-19T10:54:15.5+02:00|"), and
// may have a line of column names before ("timestamp|frame"). Only the
// shape of the time is looked at here. head is the start of the file, all
// of it when shorter than kInputKindHead.
InputKind inputKindOf(std::span<const std::uint8_t> head);

// Whether head is enough to judge: it holds a FEND, or enough of its start
// to tell network text from anything else. A pipe is judged on what it has
// sent when that is enough, without waiting for a whole head.
bool inputKindKnown(std::span<const std::uint8_t> head);

// A head that would be network text but for its FEND bytes: such a file is
// read as a capture, and whoever shows the load should say so.
bool looksLikeNetworkText(std::span<const std::uint8_t> head);

}  // namespace kwel
