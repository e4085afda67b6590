// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the live path: any bytes, cut anywhere, with
// connections that break anywhere, must go through without a fault, and the
// recording read back as a capture file must give exactly the records that
// were decoded live.
//
// The first bytes of an input steer the run: chunk sizes and where a
// connection breaks; the rest is the stream.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "decode/capture_reader.h"
#include "decode/live_stream.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class ByteSink : public kwel::StreamSink {
 public:
  void write(std::span<const std::uint8_t> written) override {
    bytes.insert(bytes.end(), written.begin(), written.end());
  }
  std::vector<std::uint8_t> bytes;
};

bool sameRecords(const kwel::RecordStore& a, const kwel::RecordStore& b) {
  if (a.recordCount() != b.recordCount() || a.droppedCount() != b.droppedCount()) return false;
  for (int n = 1; n <= a.recordCount(); ++n) {
    const kwel::TelemetryRecord& x = *a.recordAt(n);
    const kwel::TelemetryRecord& y = *b.recordAt(n);
    if (x.values != y.values || x.frame != y.frame || x.frameSize != y.frameSize ||
        x.utcStamp != y.utcStamp || x.call1 != y.call1)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t piece = 1 + data[0] % 61;
  // A break after this many chunks (0: none); the clock starts before 1970
  // now and then, where no arrival stamp can be written.
  const std::size_t breakAfter = data[1] % 8;
  const std::int64_t clockStart = (data[2] & 1) != 0 ? -5 : 1'390'134'896'000;
  const std::span<const std::uint8_t> stream(data + 3, size - 3);

  // Records beyond the store are counted, not kept; a store per input.
  static kwel::RecordStore live;
  static kwel::RecordStore file;
  live.resetRecords();
  file.resetRecords();
  kwel::DecodeListener quiet;
  ByteSink recording;
  {
    kwel::LiveStream session(live, quiet);
    session.setSink(&recording);
    session.start();
    std::int64_t now = clockStart;
    std::size_t chunks = 0;
    for (std::size_t start = 0; start < stream.size(); start += piece) {
      const std::span<const std::uint8_t> chunk =
          stream.subspan(start, std::min(piece, stream.size() - start));
      check(session.take(chunk, now++));
      if (breakAfter != 0 && ++chunks % (breakAfter * 7) == 0) session.dropFrameInProgress();
    }
    session.finish();
  }
  // The recording never holds more than the stream and the added stamps.
  check(recording.bytes.size() <= stream.size() * 31 + 31);
  kwel::CaptureLoad(file, quiet).decodeCaptureBytes(recording.bytes);
  check(sameRecords(live, file));
  return 0;
}
