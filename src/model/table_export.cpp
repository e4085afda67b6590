// The table file, built in one buffer like the CSV.
#include "model/table_export.h"

#include <algorithm>
#include <cmath>

#include "decode/parameter_columns.h"
#include "decode/utc_time.h"
#include "model/export_file.h"
#include "model/output_text.h"

namespace kwel {
namespace {

constexpr std::array<int, kParameterCount> kColumnOrder = [] {
  std::array<int, kParameterCount> order{};
  // The station values first, beside the reception time they belong to.
  order[0] = 100;
  order[1] = 101;
  order[2] = 102;
  for (int i = 0; i < 100; ++i) order[static_cast<std::size_t>(i + 3)] = i;
  return order;
}();

constexpr std::int64_t kMsPerMinute = 60000;

// A callsign without its padding; quoted when it holds a comma or a quote.
void appendCall(QByteArray& out, std::string_view call) {
  call = withoutPadding(call);
  if (call.find_first_of(",\"\r\n") == std::string_view::npos) {
    appendText(out, call);
    return;
  }
  out += '"';
  for (const char c : call) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// One field that is not a callsign; nothing for a value without a spelling.
void appendValue(QByteArray& out, const ParameterDef& def, double value) {
  if (def.display == DisplayClass::MinuteDate) {
    if (!(std::fabs(value) < 1e12)) return;  // far beyond any year that can be written
    const auto ms = static_cast<std::int64_t>(value) * kMsPerMinute;
    char date[kIsoSecondsLength];
    if (writableTime(ms))
      appendText(out, {date, static_cast<std::size_t>(writeIsoSeconds(ms, date))});
    return;
  }
  if (std::isfinite(value)) appendShortest(out, value);
}

void appendRecord(QByteArray& out, int number, const TelemetryRecord& record) {
  appendShortest(out, number);
  out += ',';
  char time[kIsoMillisLength];
  if (const std::optional<std::int64_t> ms = stampTimeMs(record.utcStamp); ms && writableTime(*ms))
    appendText(out, {time, static_cast<std::size_t>(writeIsoMillis(*ms, time))});
  for (const int row : kColumnOrder) {
    out += ',';
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row)];
    switch (def.textField) {
      case TextField::Call1: appendCall(out, record.call1); continue;
      case TextField::Call2: appendCall(out, record.call2); continue;
      case TextField::Call3: appendCall(out, record.call3); continue;
      case TextField::None: break;
    }
    appendValue(out, def, record.values[static_cast<std::size_t>(row)]);
  }
  out += "\r\n";
}

}  // namespace

QStringList tableColumns() {
  QStringList columns{QStringLiteral("beacon"), QStringLiteral("received_utc")};
  for (const int row : kColumnOrder) {
    const std::string_view name = kParameterColumns[static_cast<std::size_t>(row)];
    columns.append(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  }
  return columns;
}

QByteArray tableText(const RecordStore& store) {
  QByteArray text = tableColumns().join(u',').toUtf8() + "\r\n";
  // A line is about 700 bytes; grown as needed beyond that.
  text.reserve(text.size() + static_cast<qsizetype>(store.recordCount()) * 800);
  for (int n = 1; n <= store.recordCount(); ++n) appendRecord(text, n, *store.recordAt(n));
  return text;
}

QString exportTable(const QString& inputPath, const RecordStore& store) {
  if (inputPath.isEmpty()) return kNoInputFile.toString();
  return writeExportFile(exportPath(inputPath, QStringLiteral(".table.csv")), tableText(store))
      .status;
}

}  // namespace kwel
