// SPDX-License-Identifier: GPL-3.0-or-later
// The line protocol of beacons.
#include "model/line_protocol.h"

#include <array>
#include <cmath>
#include <string>

#include "decode/utc_time.h"
#include "model/output_text.h"

namespace kwel {
namespace {

constexpr int kTimeRow = 52;
static_assert(kParameterTable[kTimeRow].name == "time");

constexpr std::string_view kPointHead = "kwel,source=QB7TRW-1 ";

// "name=" with the name escaped as a field key.
std::array<std::string, kParameterCount> fieldKeys() {
  std::array<std::string, kParameterCount> keys;
  for (const ParameterDef& def : kParameterTable) {
    std::string& key = keys[static_cast<std::size_t>(def.index)];
    if (def.index == kTimeRow) {
      key = "onboardTime";
    } else {
      for (const char c : def.name) {
        if (c == ' ' || c == ',' || c == '=' || c == '\\') key += '\\';
        key += c;
      }
    }
    key += '=';
  }
  return keys;
}

// A string field: quotes and backslashes escaped, padding left out.
char* putString(char* out, std::string_view text) {
  *out++ = '"';
  for (const char c : withoutPadding(text)) {
    if (c == '"' || c == '\\') *out++ = '\\';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// More than any point can take: every key escaped, every value at its
// longest, every callsign escaped throughout.
constexpr qsizetype kLongestPoint = 8192;

char* putPoint(char* out, const TelemetryRecord& record) {
  static const std::array<std::string, kParameterCount> keys = fieldKeys();
  out = put(out, kPointHead);
  bool first = true;
  for (const ParameterDef& def : kParameterTable) {
    const double value = record.values[static_cast<std::size_t>(def.index)];
    // The line protocol has no spelling for these.
    if (def.textField == TextField::None && !std::isfinite(value)) continue;
    if (!first) *out++ = ',';
    first = false;
    out = put(out, keys[static_cast<std::size_t>(def.index)]);
    switch (def.textField) {
      case TextField::Call1: out = putString(out, record.call1); break;
      case TextField::Call2: out = putString(out, record.call2); break;
      case TextField::Call3: out = putString(out, record.call3); break;
      // A whole number without "i" is a float.
      case TextField::None: out = putShortest(out, value); break;
    }
  }
  *out++ = ' ';
  out = putInteger(out, pointTimeMs(record));
  *out++ = '\n';
  return out;
}

}  // namespace

std::int64_t pointTimeMs(const TelemetryRecord& record) {
  if (const std::optional<std::int64_t> ms = stampTimeMs(record.utcStamp)) return *ms;
  return static_cast<std::int64_t>(record.values[kTimeRow]) * 1000;
}

void appendInfluxPoint(QByteArray& out, const TelemetryRecord& record) {
  BulkText text(0);
  text.commit(putPoint(text.reserve(kLongestPoint), record));
  out += text.take();
}

QByteArray influxLines(const RecordStore& store, int first, int last) {
  // A point of the benchmark capture takes about 1,900 bytes.
  BulkText text(static_cast<qsizetype>(std::max(0, last - first + 1)) * 2000);
  for (int n = std::max(first, 1); n <= std::min(last, store.recordCount()); ++n)
    text.commit(putPoint(text.reserve(kLongestPoint), *store.recordAt(n)));
  return text.take();
}

}  // namespace kwel
