// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a record's parameters from the beacon frame, row by row of the table.
#include "decode/decode_beacon.h"

#include "decode/field_readers.h"

namespace kwel {
namespace {

double readRaw(const FrameBuffer& frame, const ParameterDef& def) {
  switch (def.reader) {
    case FieldReader::U8: return readU8(frame, def.position);
    case FieldReader::S8: return readS8(frame, def.position);
    case FieldReader::U16: return readU16(frame, def.position);
    case FieldReader::U32: return readU32(frame, def.position);
    case FieldReader::Text:
    case FieldReader::Station: break;
  }
  return 0;
}

std::string& textField(TelemetryRecord& record, TextField field) {
  switch (field) {
    case TextField::Call2: return record.call2;
    case TextField::Call3: return record.call3;
    case TextField::Call1:
    case TextField::None: break;
  }
  return record.call1;
}

double stationValue(const StationValues& station, StationField field) {
  switch (field) {
    case StationField::Az: return station.az;
    case StationField::El: return station.el;
    case StationField::Illum: return station.illum;
    case StationField::None: break;
  }
  return 0;
}

}  // namespace

void decodeBeacon(const FrameBuffer& frame, const StationValues& station, TelemetryRecord& record) {
  for (const ParameterDef& def : kParameterTable) {
    const auto slot = static_cast<std::size_t>(def.index);
    switch (def.reader) {
      case FieldReader::Text:
        textField(record, def.textField) = readText(frame, def.position, kTextCallLength);
        break;
      case FieldReader::Station:
        record.values[slot] = stationValue(station, def.stationField);
        break;
      default: record.values[slot] = convert(def.conversion, readRaw(frame, def)); break;
    }
  }
  record.stationOrigin = station.fromStationFrame ? StationOrigin::Station : StationOrigin::None;
}

}  // namespace kwel
