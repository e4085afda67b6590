// SPDX-License-Identifier: GPL-3.0-or-later
// Reads capture files: KISS deframing, then classification of every frame.
// Files of the ground-station network's frames are read through the same
// door, told apart by their content (input_kind.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "decode/decode_listener.h"
#include "decode/input_file.h"
#include "decode/input_kind.h"
#include "decode/record_store.h"
#include "decode/station_value_source.h"

namespace kwel {

// Files are read in blocks of this many bytes; the listener hears of each.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;
static_assert(kReadBlockSize >= kInputKindHead, "the first block must be enough to judge a file");

struct FileReadResult {
  bool ok = true;               // opened and read without error (to its end unless stopped)
  bool stopped = false;         // the listener asked to stop before the end
  bool notRegularFile = false;  // !ok: refused under FileKinds::RegularOnly, never opened
  std::string error;  // the system's reason when !ok otherwise, e.g. "No such file or directory"
  InputKind kind = InputKind::Capture;
  // Network files: lines or JSON elements that could not be read, and a JSON
  // array the end of the file cut short.
  std::int64_t skippedEntries = 0;
  bool cutShort = false;
  // A capture whose start reads like network text: it holds FEND bytes, so
  // it was read as a capture all the same.
  bool networkTextWithFend = false;
  // Neither a capture nor network text: read as a capture, the file held
  // bytes but not one FEND.
  bool noFrames = false;
};

// What a load has met so far, over all its files and streams.
struct LoadCounts {
  std::int64_t frames = 0;          // frames classified, whatever they were
  std::int64_t beacons = 0;         // beacons, those beyond the store included
  std::int64_t overlongFrames = 0;  // dropped: longer than kMaxFrameBytes
  std::int64_t badTimeStamps = 0;   // reception times beyond the year 9999
};

class LoadState;  // frame buffer, escape state and station values of one load

// One load: the files of one Open (or of one kwel-decode run), read in order
// into one store. Two loads never share frame or station state.
class CaptureLoad {
 public:
  CaptureLoad(RecordStore& store, DecodeListener& listener);
  ~CaptureLoad();
  CaptureLoad(const CaptureLoad&) = delete;
  CaptureLoad& operator=(const CaptureLoad&) = delete;

  // Asked for the station values of beacons no station frame gave any
  // (nullptr: none). It must outlive the load or be taken back.
  void setStationValueSource(StationValueSource* source);

  // Sends onFileStarted, reads the file, sends onFileFinished (also when the
  // file cannot be opened or is refused). What the file is comes from its
  // first bytes.
  FileReadResult decodeCaptureFile(const std::filesystem::path& path,
                                   FileKinds kinds = FileKinds::Any);
  // The same for a file holding exactly these bytes (tests, fuzzing).
  FileReadResult decodeCaptureBytes(std::span<const std::uint8_t> bytes);

  // A stream taken as it arrives (a TNC's TCP port, a serial line): the same
  // frames and records as a file of the same bytes, however they are cut.
  // startStream sends onFileStarted; finishStream treats the frame left open
  // as a file's end does and sends onFileFinished. feedStream ends with
  // onBlockDone, and returns false when the listener asked to stop.
  void startStream();
  bool feedStream(std::span<const std::uint8_t> bytes);
  void finishStream();

  const LoadCounts& counts() const;

 private:
  RecordStore& store_;
  DecodeListener& listener_;
  std::unique_ptr<LoadState> state_;
};

}  // namespace kwel
