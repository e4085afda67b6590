// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness: any byte stream must decode without a fault, and the
// records must keep the invariants the viewer and the exports rely on.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "decode/capture_reader.h"
#include "decode/kiss_deframer.h"
#include "decode/parameter_table.h"

namespace {

using kwel::KissDeframer;

void check(bool condition) {
  if (!condition) std::abort();
}

class QuietListener : public kwel::DecodeListener {};

void checkRecords(const kwel::RecordStore& store) {
  check(store.recordCount() >= 0 && store.recordCount() <= kwel::RecordStore::kCapacity);
  for (int n = 1; n <= store.recordCount(); ++n) {
    const kwel::TelemetryRecord* record = store.recordAt(n);
    check(record != nullptr);
    check(record->values[62] == 0 && record->values[65] == 0 && record->values[68] == 0);
    for (const std::string* call : {&record->call1, &record->call2, &record->call3}) {
      check(call->size() == 7);
      for (const char c : *call) check(c >= 32 && c <= 126);
    }
    // A beacon holds every field, so at least 265 positions and its FEND.
    check(record->frameSize >= 266 && record->frameSize <= kwel::kFrameCapacity);
    check(record->frame[kwel::kBeaconMarkerPosition - 1] == 1);
    check(kwel::hexDump(*record).size() == 3 + 3 * std::size_t{record->frameSize});
  }
  check(store.recordAt(store.recordCount() + 1) == nullptr);
}

struct Frame {
  int frameLength;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Frame&) const = default;
};

// The frames of data fed in pieces of `piece` bytes.
std::vector<Frame> deframe(std::span<const std::uint8_t> data, std::size_t piece) {
  KissDeframer deframer;
  std::vector<Frame> frames;
  auto keep = [&] {
    const kwel::FrameBuffer& frame = deframer.frame();
    check(frame.frameLength >= 2 && frame.frameLength <= kwel::kMaxFrameLength);
    // Nothing past the frame's own positions may be left over.
    for (int p = frame.frameLength + 1; p <= kwel::kFrameCapacity; ++p) check(frame.at(p) == 0);
    frames.push_back({frame.frameLength, {frame.bytes.begin(), frame.bytes.end()}});
  };
  for (std::size_t start = 0; start < data.size(); start += piece) {
    const std::span<const std::uint8_t> chunk =
        data.subspan(start, std::min(piece, data.size() - start));
    const std::uint8_t* cursor = chunk.data();
    const std::uint8_t* const end = cursor + chunk.size();
    for (;;) {
      const KissDeframer::Event event = deframer.push(cursor, end);
      if (event == KissDeframer::Event::NeedInput) break;
      if (event == KissDeframer::Event::FrameComplete) keep();
    }
  }
  if (deframer.finish() == KissDeframer::Event::FrameCutOff) keep();
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  // The store preallocates all its slots; making one per input would cost
  // more than the decoding, so inputs share one, reset as an Open does.
  static kwel::RecordStore store;
  store.resetRecords();
  QuietListener listener;
  kwel::CaptureLoad load(store, listener);
  const kwel::FileReadResult first = load.decodeCaptureBytes(bytes);
  check(first.ok && !first.stopped);
  checkRecords(store);

  // The same bytes as a second file of the same load: frames are judged on
  // their own bytes alone, so only the stamp text may carry over.
  const int count = store.recordCount();
  load.decodeCaptureBytes(bytes);
  checkRecords(store);
  if (2 * count <= kwel::RecordStore::kCapacity) {
    check(store.recordCount() == 2 * count);
    for (int n = 1; n <= count; ++n) {
      const kwel::TelemetryRecord& a = *store.recordAt(n);
      const kwel::TelemetryRecord& b = *store.recordAt(count + n);
      check(a.values == b.values && a.frame == b.frame && a.frameSize == b.frameSize);
      check(a.call1 == b.call1 && a.call2 == b.call2 && a.call3 == b.call3);
    }
  }

  // How the input is split into blocks must not matter.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 37;
  check(deframe(bytes, piece) == deframe(bytes, size + 1));
  return 0;
}
