// SPDX-License-Identifier: GPL-3.0-or-later
// The harness both network-text fuzzers share: any bytes must be read
// without a fault, the same way whatever the blocks they come in, into
// frames a capture could hold; and through a load, into records stamped
// with a time and without station angles: after a prefix that makes them
// text of the reader's kind, in UTF-8 and in UTF-16, and as a file alone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "decode/capture_reader.h"
#include "decode/network_json.h"
#include "decode/network_lines.h"
#include "decode/utc_time.h"
#include "decode/utf16_text.h"

namespace kwel::fuzzing {

inline void check(bool condition) {
  if (!condition) std::abort();
}

struct Entry {
  bool frame = false;
  int frameLength = 0;
  std::vector<std::uint8_t> stored;
  std::string stamp;
  bool operator==(const Entry&) const = default;
};

template <class Reader>
Entry entryOf(const Reader& reader, NetworkEvent event) {
  if (event == NetworkEvent::EntrySkipped) return {};
  const FrameBuffer& frame = reader.frame();
  // Command 0, at least one AX.25 byte, the closing FEND.
  check(frame.frameLength >= 3 && frame.frameLength <= kMaxFrameLength);
  check(frame.at(1) == 0);
  if (frame.frameLength <= kFrameCapacity) check(frame.at(frame.frameLength) == kFend);
  for (int p = frame.frameLength + 1; p <= kFrameCapacity; ++p) check(frame.at(p) == 0);
  const std::string stamp(reader.stampText());
  check(stampTimeMs(stamp).has_value());
  return {true,
          frame.frameLength,
          {frame.bytes.begin(), frame.bytes.begin() + frame.storedLength()},
          stamp};
}

template <class Reader>
std::vector<Entry> readAll(std::span<const std::uint8_t> data, std::size_t piece, bool& cutShort) {
  Reader reader;
  reader.reset();
  std::vector<Entry> entries;
  for (std::size_t start = 0; start < data.size(); start += piece) {
    const std::uint8_t* cursor = data.data() + start;
    const std::uint8_t* const end = data.data() + std::min(data.size(), start + piece);
    for (NetworkEvent event; (event = reader.push(cursor, end)) != NetworkEvent::NeedInput;) {
      check(cursor <= end);
      entries.push_back(entryOf(reader, event));
    }
    check(cursor == end);
  }
  if (const NetworkEvent last = reader.finish(); last != NetworkEvent::NeedInput)
    entries.push_back(entryOf(reader, last));
  if constexpr (requires { reader.cutShort(); }) cutShort = reader.cutShort();
  return entries;
}

class Quiet : public DecodeListener {};

// UTF-16 to UTF-8 the same whatever the pieces and the room for them.
inline std::vector<std::uint8_t> utf8Of(std::span<const std::uint8_t> bytes, std::size_t piece,
                                        std::size_t room) {
  Utf16Decoder decoder;
  decoder.reset(piece % 2 == 0);
  std::vector<std::uint8_t> text;
  std::vector<std::uint8_t> out(std::max<std::size_t>(room, Utf16Decoder::kLongestFinish));
  for (std::size_t start = 0; start < bytes.size(); start += piece) {
    const std::uint8_t* cursor = bytes.data() + start;
    const std::uint8_t* const end = bytes.data() + std::min(bytes.size(), start + piece);
    while (cursor != end) {
      std::uint8_t* written = decoder.convert(cursor, end, out.data(), out.data() + room);
      check(written >= out.data() && written <= out.data() + room);
      text.insert(text.end(), out.data(), written);
    }
  }
  text.insert(text.end(), out.data(), decoder.finish(out.data()));
  return text;
}

inline void checkLoad(std::span<const std::uint8_t> file) {
  // One store for all inputs, reset as an Open does: making one per input
  // would cost more than the reading.
  static RecordStore store;
  store.resetRecords();
  Quiet quiet;
  const FileReadResult result = CaptureLoad(store, quiet).decodeCaptureBytes(file);
  check(result.ok && !result.stopped && result.skippedEntries >= 0);
  check(!result.noFrames || (result.kind == InputKind::Capture && store.recordCount() == 0));
  if (result.kind == InputKind::Capture) return;
  for (int n = 1; n <= store.recordCount(); ++n) {
    const TelemetryRecord& record = *store.recordAt(n);
    check(stampTimeMs(record.utcStamp).has_value());
    check(record.values[100] == 0 && record.values[101] == 0 && record.values[102] == 0);
  }
}

// prefix makes the load take the input for this reader's kind (unless the
// input holds a FEND, which makes it a capture).
template <class Reader>
int fuzzNetworkReader(const std::uint8_t* data, std::size_t size, std::string_view prefix) {
  const std::span<const std::uint8_t> bytes(data, size);
  bool wholeCut = false;
  const std::vector<Entry> whole = readAll<Reader>(bytes, size + 1, wholeCut);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
  bool piecesCut = false;
  check(readAll<Reader>(bytes, piece, piecesCut) == whole);
  check(piecesCut == wholeCut);
  check(utf8Of(bytes, piece, 4 + piece % 7) == utf8Of(bytes, piece % 2 == 0 ? 2 : 1, 4096));

  std::vector<std::uint8_t> file(prefix.begin(), prefix.end());
  file.insert(file.end(), bytes.begin(), bytes.end());
  checkLoad(file);
  checkLoad(bytes);
  // The prefix in UTF-16, the input as the units that follow.
  const bool bigEndian = piece % 2 == 0;
  std::vector<std::uint8_t> utf16 = {bigEndian ? std::uint8_t{0xFE} : std::uint8_t{0xFF},
                                     bigEndian ? std::uint8_t{0xFF} : std::uint8_t{0xFE}};
  for (const char c : prefix) {
    const auto unit = {bigEndian ? std::uint8_t{0} : static_cast<std::uint8_t>(c),
                       bigEndian ? static_cast<std::uint8_t>(c) : std::uint8_t{0}};
    utf16.insert(utf16.end(), unit);
  }
  utf16.insert(utf16.end(), bytes.begin(), bytes.end());
  checkLoad(utf16);
  return 0;
}

}  // namespace kwel::fuzzing
