// SPDX-License-Identifier: GPL-3.0-or-later
// The table file, built in one buffer like the CSV.
#include "model/table_export.h"

#include <algorithm>

#include "decode/parameter_columns.h"
#include "decode/utc_time.h"
#include "model/export_file.h"
#include "model/latin1_text.h"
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

// What a spreadsheet would take for the start of a formula.
bool startsLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A callsign without its padding; quoted when it holds a comma or a quote,
// and after a "'" when a spreadsheet would run it as a formula.
char* putCall(char* out, std::string_view call) {
  call = withoutPadding(call);
  const bool formula = startsLikeFormula(call);
  if (call.find_first_of(",\"\r\n") == std::string_view::npos) {
    if (formula) *out++ = '\'';
    return put(out, call);
  }
  *out++ = '"';
  if (formula) *out++ = '\'';
  for (const char c : call) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// More than any line can take: 106 fields at their longest, quoted calls.
constexpr qsizetype kLongestLine = 4096;

std::string_view originText(StationOrigin origin) {
  switch (origin) {
    case StationOrigin::Station: return "station";
    case StationOrigin::Orbit: return "orbit";
    case StationOrigin::None: break;
  }
  return {};
}

// After the station values' columns, which kColumnOrder puts first.
constexpr std::size_t kOriginColumnAfter = 3;

char* putRecord(char* out, int number, const TelemetryRecord& record) {
  out = putInteger(out, number);
  *out++ = ',';
  if (const std::optional<std::int64_t> ms = stampTimeMs(record.utcStamp); ms && writableTime(*ms))
    out += writeIsoMillis(*ms, out);
  for (std::size_t column = 0; column < kColumnOrder.size(); ++column) {
    if (column == kOriginColumnAfter) {
      *out++ = ',';
      out = put(out, originText(record.stationOrigin));
    }
    const int row = kColumnOrder[column];
    *out++ = ',';
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(row)];
    switch (def.textField) {
      case TextField::Call1: out = putCall(out, record.call1); continue;
      case TextField::Call2: out = putCall(out, record.call2); continue;
      case TextField::Call3: out = putCall(out, record.call3); continue;
      case TextField::None: break;
    }
    // A date no year can spell is no value: the table's columns are typed.
    out =
        putRowValue(out, def, record.values[static_cast<std::size_t>(row)], UnspelledDate::Nothing);
  }
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

}  // namespace

QStringList tableColumns() {
  QStringList columns{QStringLiteral("beacon"), QStringLiteral("received_utc")};
  for (std::size_t column = 0; column < kColumnOrder.size(); ++column) {
    if (column == kOriginColumnAfter) columns.append(QStringLiteral("station_values"));
    const int row = kColumnOrder[column];
    const std::string_view name = kParameterColumns[static_cast<std::size_t>(row)];
    columns.append(latin1(name));
  }
  return columns;
}

QByteArray tableText(const RecordStore& store) {
  const QByteArray header = tableColumns().join(u',').toUtf8() + "\r\n";
  // A line of the benchmark capture takes about 640 bytes.
  BulkText text(header.size() + static_cast<qsizetype>(store.recordCount()) * 700);
  text.commit(put(text.reserve(header.size()),
                  {header.constData(), static_cast<std::size_t>(header.size())}));
  for (int n = 1; n <= store.recordCount(); ++n)
    text.commit(putRecord(text.reserve(kLongestLine), n, *store.recordAt(n)));
  return text.take();
}

ExportResult exportTable(const QString& inputPath, const RecordStore& store,
                         const QStringList& loadInputs) {
  if (inputPath.isEmpty()) return {false, kNoInputFile.toString()};
  return writeExportFile(exportPath(inputPath, QStringLiteral(".table.csv")), tableText(store),
                         {loadInputs, {}});
}

}  // namespace kwel
