// SPDX-License-Identifier: GPL-3.0-or-later
// A capture as the open ground-station network would publish its frames:
// one text line per radio frame ("2014-01-19 10:54:15|A6A8..."), or the
// JSON array its API returns. Each frame gets the time of the station stamp
// before it; station frames themselves, and frames before the first stamp
// (which have no time), are not published. Written from the generator's own
// bytes, independent of the decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kwel::generator {

enum class NetworkFormat : std::uint8_t { Lines, Json };

class NetworkFramesWriter {
 public:
  explicit NetworkFramesWriter(NetworkFormat format) : format_(format) {}
  // Appends what comes before the first frame.
  void begin(std::string& out) const;
  // One frame as the capture holds it: FEND, escaped content, FEND.
  void addKissFrame(std::span<const std::uint8_t> kissBytes, std::string& out);
  // Appends what comes after the last frame.
  void end(std::string& out) const;
  std::int64_t framesWritten() const { return written_; }

 private:
  NetworkFormat format_;
  std::string time_;  // of the last stamp, in the format's spelling; empty before one
  std::string content_;
  std::int64_t written_ = 0;
};

}  // namespace kwel::generator
