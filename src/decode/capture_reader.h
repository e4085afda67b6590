// Reads capture files: KISS deframing, then classification of every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "record_store.h"

namespace kwel {

// What a load tells whoever shows it. Texts are Latin-1 bytes and are only
// valid during the call.
class DecodeListener {
 public:
  virtual ~DecodeListener() = default;
  virtual void onLoadStarted() {}
  // After every frame and every skipped stretch. Returning false stops the
  // file where it is (the program is closing); the load then reports stopped.
  virtual bool onFrameDone() { return true; }
  virtual void onStationStamp(std::string_view /*stampText*/) {}
  virtual void onTextMessage(std::string_view /*text*/) {}
  virtual void onLinkSummary(std::string_view /*summary*/) {}
  virtual void onLoadFinished() {}
};

struct FileReadResult {
  bool ok = true;        // opened and read to its end
  bool stopped = false;  // the listener asked to stop
  std::string error;     // the system's reason when !ok, e.g. "No such file or directory"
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

  // Sends onLoadStarted, reads the file, sends onLoadFinished (also when the
  // file cannot be opened).
  FileReadResult decodeCaptureFile(const std::filesystem::path& path);
  // The same for a file holding exactly these bytes (tests, fuzzing).
  FileReadResult decodeCaptureBytes(std::span<const std::uint8_t> bytes);

 private:
  RecordStore& store_;
  DecodeListener& listener_;
  std::unique_ptr<LoadState> state_;
};

}  // namespace kwel
