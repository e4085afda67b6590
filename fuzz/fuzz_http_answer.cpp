// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the HTTP answer reader: any bytes, cut anywhere,
// must read the same as when they come at once, and never keep more body
// than the limit.
//
// The first two bytes steer the run: the size of the pieces and the body's
// limit; the rest is what the peer sends.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http_answer_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool same(const kwel::HttpAnswerReader& a, const kwel::HttpAnswerReader& b) {
  return a.done() == b.done() && a.problem() == b.problem() &&
         a.anythingReceived() == b.anythingReceived() && a.status() == b.status() &&
         a.reason() == b.reason() && a.location() == b.location() &&
         a.announcedLength() == b.announcedLength() && a.body() == b.body() && a.cut() == b.cut();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::size_t limit = static_cast<std::size_t>(data[1]) * 4;
  const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

  kwel::HttpAnswerReader whole(limit);
  whole.take(stream);
  kwel::HttpAnswerReader pieces(limit);
  for (std::size_t at = 0; at < stream.size(); at += piece) pieces.take(stream.substr(at, piece));
  check(same(whole, pieces));
  check(whole.body().size() <= limit);
  check(!whole.cut() || whole.done());

  whole.closed();
  pieces.closed();
  check(same(whole, pieces));
  check(whole.done());
  return 0;
}
