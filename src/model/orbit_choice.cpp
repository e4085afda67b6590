// SPDX-License-Identifier: GPL-3.0-or-later
// The element file and the station, read for the window and kwel-decode.
#include "model/orbit_choice.h"

#include <array>
#include <string>
#include <variant>

#include <QDir>

#include "decode/utc_time.h"
#include "model/control_characters.h"
#include "model/file_names.h"
#include "orbit/element_reader.h"

namespace kwel {
namespace {

QString fromStd(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<Station> readStationText(const QString& text, QString* error) {
  const QByteArray bytes = text.toUtf8();
  StationReading reading = readStation({bytes.constData(), static_cast<std::size_t>(bytes.size())});
  if (!reading.station && error != nullptr)
    *error = QStringLiteral("station '%1': %2").arg(shownText(text), fromStd(reading.error));
  return reading.station;
}

OrbitReading readOrbitChoice(const OrbitChoice& choice) {
  OrbitReading result;
  const std::optional<Station> station = readStationText(choice.stationText, &result.stationError);
  if (!station) return result;

  const QString shownPath = QDir::toNativeSeparators(shownFileName(choice.elementPath));
  const auto inFile = [&shownPath](const std::string& text) {
    return QStringLiteral("%1: %2").arg(shownPath, fromStd(text));
  };
  const ElementReading reading = readElementFile(toFilesystemPath(choice.elementPath));
  for (const std::string& warning : reading.warnings) result.warnings.append(inFile(warning));
  if (!reading.ok()) {
    result.elementError = inFile(reading.error);
    return result;
  }
  const QByteArray wanted = choice.satellite.trimmed().toUtf8();
  const std::variant<OrbitalElements, std::string> chosen = chooseElements(
      reading.elements, {wanted.constData(), static_cast<std::size_t>(wanted.size())});
  if (const std::string* missing = std::get_if<std::string>(&chosen)) {
    result.elementError = inFile(*missing);
    return result;
  }
  const OrbitalElements& elements = std::get<OrbitalElements>(chosen);
  std::variant<OrbitContext, Sgp4Error> made = OrbitContext::create(elements, *station);
  if (const Sgp4Error* error = std::get_if<Sgp4Error>(&made)) {
    result.elementError =
        inFile("the elements give no orbit: " + std::string(sgp4ErrorText(*error)));
    return result;
  }
  result.context = std::get<OrbitContext>(std::move(made));
  return result;
}

QString orbitTimeText(std::int64_t unixMs) {
  std::array<char, kStampTextLength> text{};
  if (!writableTime(unixMs))
    return unixMs < 0 ? QStringLiteral("before the year 0000")
                      : QStringLiteral("beyond the year 9999");
  const int length = writeStampText(unixMs - ((unixMs % 1000) + 1000) % 1000, text.data());
  // The milliseconds of an epoch say nothing to a reader: "…:56 UTC".
  return QString::fromLatin1(text.data(), length).remove(QStringLiteral(".000"));
}

QString epochText(const OrbitContext& context) {
  return orbitTimeText(context.epochUnixMs());
}

}  // namespace kwel
