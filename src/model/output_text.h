// Small pieces the bulk writers share: bytes appended without a QString on
// the way, numbers in their shortest exact form, callsigns without padding.
#pragma once

#include <charconv>
#include <string_view>

#include <QByteArray>

namespace kwel {

inline void appendText(QByteArray& out, std::string_view text) {
  out.append(text.data(), static_cast<qsizetype>(text.size()));
}

// The shortest text that reads back to the same number ("4.21875", "1e+300").
template <typename Number>
void appendShortest(QByteArray& out, Number value) {
  char text[32];
  appendText(
      out,
      {text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)});
}

// A call text of a record without the blanks that pad it to seven.
inline std::string_view withoutPadding(std::string_view call) {
  const std::size_t first = call.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return call.substr(first, call.find_last_not_of(' ') - first + 1);
}

}  // namespace kwel
