// Placeholder until the reader lands.
#include "capture_reader.h"

namespace kwel {

class LoadState {};

CaptureLoad::CaptureLoad(RecordStore& store, DecodeListener& listener)
    : store_(store), listener_(listener), state_(std::make_unique<LoadState>()) {}
CaptureLoad::~CaptureLoad() = default;

FileReadResult CaptureLoad::decodeCaptureFile(const std::filesystem::path&) {
  listener_.onLoadStarted();
  listener_.onLoadFinished();
  return {false, false, "not implemented"};
}

FileReadResult CaptureLoad::decodeCaptureBytes(std::span<const std::uint8_t>) {
  listener_.onLoadStarted();
  listener_.onLoadFinished();
  return {false, false, "not implemented"};
}

}  // namespace kwel
