// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP/1.1 answer read from bytes in any chunking, without Qt: the status
// line, the headers that matter to a client that posts (length, chunking,
// Location) and a body kept up to a limit. Whatever a peer sends, memory stays
// bounded: a head or a chunk-size line too long is a broken answer, and a body
// past the limit ends the reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwel {

class HttpAnswerReader {
 public:
  // A head (status line and headers) longer than this is no HTTP answer.
  static constexpr std::size_t kLongestHead = 64 * 1024;

  explicit HttpAnswerReader(std::size_t largestBody) : largestBody_(largestBody) {}

  // Takes the next bytes; those after the answer's end are ignored.
  void take(std::string_view bytes);
  // The connection ended: a body that runs until the close is whole then,
  // anything else is cut short.
  void closed();

  // The answer is whole, broken, or as much of its body as is kept is read.
  bool done() const { return part_ == Part::Done; }
  // Why the answer is not whole, after the server's name: "sent a broken
  // chunk", "closed the connection before an answer came"; empty otherwise.
  const std::string& problem() const { return problem_; }
  bool anythingReceived() const { return received_; }

  int status() const { return status_; }  // 0 until a final status line came
  const std::string& reason() const { return reason_; }
  const std::string& location() const { return location_; }
  std::int64_t announcedLength() const { return announcedLength_; }  // -1: none
  const std::string& body() const { return body_; }
  // The body went on past the limit.
  bool cut() const { return cut_; }

 private:
  enum class Part : std::uint8_t { Head, Body, ChunkSize, ChunkData, ChunkEnd, UntilClose, Done };

  // False when nothing more can be made of what is pending.
  bool step();
  bool readHead();
  void keepBody(std::size_t count);
  void finish(std::string_view problem = {});

  std::size_t largestBody_;
  std::string pending_;
  Part part_ = Part::Head;
  std::uint64_t remaining_ = 0;
  bool received_ = false;
  int status_ = 0;
  std::string reason_;
  std::string location_;
  std::int64_t announcedLength_ = -1;
  std::string body_;
  bool cut_ = false;
  std::string problem_;
};

}  // namespace kwel
