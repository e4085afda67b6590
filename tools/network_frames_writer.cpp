// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's radio frames in the network's two publication formats.
#include "network_frames_writer.h"

#include <string_view>

#include "capture_generator.h"
#include "kiss_writer.h"
#include "radio_frames.h"

namespace kwel::generator {
namespace {

// The generator's stamps read "YYYY-MM-DD hh:mm:ss.mmm UTC;az;el;illum"; its
// SDR time stamps are read as that text.
constexpr std::size_t kDateTime = 19;  // "YYYY-MM-DD hh:mm:ss"
constexpr std::size_t kMillis = 4;     // ".mmm"

void appendHex(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

}  // namespace

void NetworkFramesWriter::begin(std::string& out) const {
  if (format_ == NetworkFormat::Json) out += "[";
}

void NetworkFramesWriter::addKissFrame(std::span<const std::uint8_t> kissBytes, std::string& out) {
  // Undo the escapes between the two FENDs.
  content_.clear();
  for (std::size_t i = 1; i + 1 < kissBytes.size(); ++i) {
    std::uint8_t byte = kissBytes[i];
    if (byte == kFesc && i + 2 < kissBytes.size()) byte = kissBytes[++i] == kTfend ? kFend : kFesc;
    content_ += static_cast<char>(byte);
  }
  if (content_.empty()) return;
  if (static_cast<std::uint8_t>(content_[0]) == kStationCommand) {
    const std::optional<std::int64_t> sdrTime =
        timeStampTime({reinterpret_cast<const std::uint8_t*>(content_.data()), content_.size()});
    const std::string stamp = sdrTime ? formatStampTime(*sdrTime) : content_.substr(1);
    const std::string_view text = stamp;
    if (text.size() < kDateTime + kMillis) return;
    if (format_ == NetworkFormat::Lines) {
      time_ = text.substr(0, kDateTime);
    } else {
      time_ = text.substr(0, kDateTime + kMillis);
      time_[10] = 'T';
      time_ += 'Z';
    }
    return;
  }
  if (time_.empty()) return;
  // The network publishes the AX.25 frame without the KISS command byte.
  const std::string_view frame = std::string_view(content_).substr(1);
  if (format_ == NetworkFormat::Lines) {
    out += time_;
    out += '|';
    appendHex(frame, out);
    out += '\n';
  } else {
    out += written_ == 0 ? "\n" : ",\n";
    out += "  {\"id\": " + std::to_string(written_ + 1) + ", \"frame\": \"";
    appendHex(frame, out);
    out += "\", \"timestamp\": \"" + time_ + "\", \"observer\": \"kwel-make-capture\"}";
  }
  ++written_;
}

void NetworkFramesWriter::end(std::string& out) const {
  if (format_ == NetworkFormat::Json) out += "\n]\n";
}

}  // namespace kwel::generator
