// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the bulk writers share. A writer makes room for a whole line
// ahead (kept in BulkText), then puts its pieces with a plain pointer: many
// small QByteArray appends cost more than the formatting itself. Numbers
// are put in their shortest exact form, callsigns without padding.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <QByteArray>

#include "decode/value_text.h"

namespace kwel {

class BulkText {
 public:
  explicit BulkText(qsizetype expected) { text_.resize(expected); }
  // Where at least room more bytes can be put.
  char* reserve(qsizetype room) {
    if (text_.size() - used_ < room) text_.resize(text_.size() * 3 / 2 + room);
    return text_.data() + used_;
  }
  // The bytes up to end have been put.
  void commit(const char* end) { used_ = end - text_.constData(); }
  QByteArray take() {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  QByteArray text_;
  qsizetype used_ = 0;
};

inline char* put(char* out, std::string_view text) {
  // An empty view may point nowhere, which memcpy must not be given.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// A call text of a record without the blanks that pad it to seven.
inline std::string_view withoutPadding(std::string_view call) {
  const std::size_t first = call.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return call.substr(first, call.find_last_not_of(' ') - first + 1);
}

}  // namespace kwel
