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
void appendString(QByteArray& out, std::string_view text) {
  out += '"';
  for (const char c : withoutPadding(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace

std::int64_t pointTimeMs(const TelemetryRecord& record) {
  if (const std::optional<std::int64_t> ms = stampTimeMs(record.utcStamp)) return *ms;
  return static_cast<std::int64_t>(record.values[kTimeRow]) * 1000;
}

void appendInfluxPoint(QByteArray& out, const TelemetryRecord& record) {
  static const std::array<std::string, kParameterCount> keys = fieldKeys();
  appendText(out, kPointHead);
  bool first = true;
  for (const ParameterDef& def : kParameterTable) {
    const double value = record.values[static_cast<std::size_t>(def.index)];
    // The line protocol has no spelling for these.
    if (def.textField == TextField::None && !std::isfinite(value)) continue;
    if (!first) out += ',';
    first = false;
    appendText(out, keys[static_cast<std::size_t>(def.index)]);
    switch (def.textField) {
      case TextField::Call1: appendString(out, record.call1); break;
      case TextField::Call2: appendString(out, record.call2); break;
      case TextField::Call3: appendString(out, record.call3); break;
      case TextField::None:
        // A whole number without "i" is a float.
        appendShortest(out, value);
        break;
    }
  }
  out += ' ';
  appendShortest(out, pointTimeMs(record));
  out += '\n';
}

QByteArray influxLines(const RecordStore& store, int first, int last) {
  QByteArray text;
  text.reserve(static_cast<qsizetype>(std::max(0, last - first + 1)) * 2600);
  for (int n = std::max(first, 1); n <= std::min(last, store.recordCount()); ++n)
    appendInfluxPoint(text, *store.recordAt(n));
  return text;
}

}  // namespace kwel
