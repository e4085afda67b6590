// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP answer reader.
#include "net/http_answer_reader.h"

#include <algorithm>
#include <cctype>

namespace kwel {
namespace {

// A chunk-size line longer than this is no HTTP answer.
constexpr std::size_t kLongestLine = 1024;
// Hex digits of a chunk size: more would not fit in 64 bits.
constexpr std::size_t kMostSizeDigits = 15;

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Digits of base 10 or 16 only, none too many; false otherwise.
bool readNumber(std::string_view text, int base, std::size_t mostDigits, std::uint64_t& value) {
  if (text.empty() || text.size() > mostDigits) return false;
  value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace

void HttpAnswerReader::take(std::string_view bytes) {
  if (done()) return;
  if (!bytes.empty()) received_ = true;
  pending_.append(bytes);
  while (!done() && step()) {
  }
}

void HttpAnswerReader::closed() {
  if (done()) return;
  if (part_ == Part::UntilClose) return finish();
  finish(received_ ? "closed the connection in the middle of its answer"
                   : "closed the connection before an answer came");
}

bool HttpAnswerReader::step() {
  switch (part_) {
    case Part::Head: return readHead();
    case Part::Body:
    case Part::ChunkData: {
      if (pending_.empty()) return false;
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, pending_.size()));
      keepBody(count);
      remaining_ -= count;
      if (done()) return false;
      if (remaining_ > 0) return false;
      if (part_ == Part::Body) {
        finish();
        return false;
      }
      part_ = Part::ChunkEnd;
      return true;
    }
    case Part::ChunkEnd:
      if (pending_.size() < 2) return false;
      if (pending_.compare(0, 2, "\r\n") != 0) {
        finish("sent a broken chunk");
        return false;
      }
      pending_.erase(0, 2);
      part_ = Part::ChunkSize;
      return true;
    case Part::ChunkSize: {
      const std::size_t end = pending_.find("\r\n");
      if (end == std::string::npos) {
        if (pending_.size() > kLongestLine) finish("sent a broken chunk");
        return false;
      }
      std::string_view line(pending_.data(), end);
      line = trimmed(line.substr(0, line.find(';')));  // extensions are of no interest
      std::uint64_t size = 0;
      if (end > kLongestLine || !readNumber(line, 16, kMostSizeDigits, size)) {
        finish("sent a broken chunk");
        return false;
      }
      pending_.erase(0, end + 2);
      if (size == 0) {  // the last chunk; trailers are of no interest
        finish();
        return false;
      }
      remaining_ = size;
      part_ = Part::ChunkData;
      return true;
    }
    case Part::UntilClose: keepBody(pending_.size()); return false;
    case Part::Done: return false;
  }
  return false;
}

bool HttpAnswerReader::readHead() {
  const std::size_t end = pending_.find("\r\n\r\n");
  if (end == std::string::npos ? pending_.size() > kLongestHead : end > kLongestHead) {
    finish("sent an answer header of over 64 KiB");
    return false;
  }
  if (end == std::string::npos) return false;
  const std::string head = pending_.substr(0, end);
  pending_.erase(0, end + 4);

  const std::size_t lineEnd = std::min(head.find('\n'), head.size());
  const std::string_view statusLine = trimmed(std::string_view(head).substr(0, lineEnd));
  const std::size_t firstSpace = statusLine.find(' ');
  const std::size_t secondSpace = statusLine.find(' ', firstSpace + 1);
  std::uint64_t status = 0;
  if (statusLine.substr(0, 7) != "HTTP/1." || firstSpace == std::string_view::npos ||
      !readNumber(statusLine.substr(firstSpace + 1, secondSpace - firstSpace - 1), 10, 3, status) ||
      status < 100) {
    finish("sent something that is no HTTP answer");
    return false;
  }
  if (status < 200) return !pending_.empty();  // 100 Continue and the like: the answer follows
  status_ = static_cast<int>(status);
  reason_ = secondSpace == std::string_view::npos ? std::string()
                                                  : std::string(statusLine.substr(secondSpace + 1));

  bool chunked = false;
  for (std::size_t at = lineEnd + 1; at < head.size();) {
    const std::size_t next = std::min(head.find('\n', at), head.size());
    const std::string_view line(head.data() + at, next - at);
    at = next + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowered(trimmed(line.substr(0, colon)));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (name == "content-length") {
      std::uint64_t length = 0;
      if (!readNumber(value, 10, 18, length)) {
        finish("sent something that is no HTTP answer");
        return false;
      }
      announcedLength_ = static_cast<std::int64_t>(length);
    } else if (name == "transfer-encoding") {
      chunked = lowered(value).find("chunked") != std::string::npos;
    } else if (name == "location") {
      location_ = std::string(value);
    }
  }
  if (status_ == 204 || status_ == 304) {
    finish();
  } else if (chunked) {
    part_ = Part::ChunkSize;
  } else if (announcedLength_ >= 0) {
    part_ = Part::Body;
    remaining_ = static_cast<std::uint64_t>(announcedLength_);
    if (remaining_ == 0) finish();
  } else {
    part_ = Part::UntilClose;
  }
  return !done() && !pending_.empty();
}

void HttpAnswerReader::keepBody(std::size_t count) {
  const std::size_t room = largestBody_ - body_.size();
  body_.append(pending_, 0, std::min(count, room));
  pending_.erase(0, count);
  if (count > room) {
    cut_ = true;
    finish();
  }
}

void HttpAnswerReader::finish(std::string_view problem) {
  if (done()) return;
  part_ = Part::Done;
  problem_ = std::string(problem);
  pending_.clear();
}

}  // namespace kwel
