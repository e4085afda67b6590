// SPDX-License-Identifier: GPL-3.0-or-later
// Everything is computed at the time asked: a capture asks a few thousand
// times, which SGP4 answers in well under a millisecond each.
#include "element_sky.h"

#include <stdexcept>
#include <variant>

#include "orbit/element_reader.h"
#include "orbit/passes.h"
#include "orbit/sun.h"

namespace kwel::generator {

// station_ goes to the pass finder in passes(), and frame_, built from the same station, turns a
// satellite state into look angles in at().
ElementSky::ElementSky(const Sgp4Propagator& propagator, const Station& station)
    : propagator_(propagator), station_(station), frame_(station) {}

std::vector<SkyPass> ElementSky::passes(std::int64_t fromMs, double hours,
                                        double minElevation) const {
  // The pass finder samples the orbit through this callback. A time SGP4 cannot propagate comes
  // back as no state here, not as the exception that at() throws.
  const SatelliteTrack track = [this](std::int64_t unixMs) -> std::optional<TemeState> {
    const Sgp4Result result = propagator_.atUnixMs(unixMs);
    if (!result.ok()) return std::nullopt;
    return result.state;
  };
  std::vector<SkyPass> found;
  // Of each pass found, only the acquisition and loss times and the highest elevation are kept.
  for (const Pass& pass : findPasses(track, station_, {fromMs, hours, minElevation}))
    found.push_back({pass.aosMs, pass.losMs, pass.maxElevationDeg});
  return found;
}

SkySighting ElementSky::at(std::int64_t unixMs) const {
  const Sgp4Result result = propagator_.atUnixMs(unixMs);
  // A failed propagation throws here, with the SGP4 error text, and generateCapture passes such
  // throws on to its caller.
  if (!result.ok())
    throw std::runtime_error(std::string("the orbit has no answer at the capture's time: ") +
                             sgp4ErrorText(result.error));
  const LookAngles look = frame_.lookAt(result.state, unixMs);
  return {look.azimuthDeg, look.elevationDeg, look.rangeKm,
          sunlitPercent(result.state.positionKm, sunPositionTemeKm(unixMs))};
}

ElementSkyLoading loadElementSky(const std::filesystem::path& elementFile,
                                 std::string_view satellite, const Station& station) {
  ElementSkyLoading loading;
  // Warnings are kept even when reading fails, so the caller can print them beside the error.
  ElementReading reading = readElementFile(elementFile);
  loading.warnings = std::move(reading.warnings);
  if (!reading.ok()) {
    loading.error = reading.error;
    return loading;
  }
  std::variant<OrbitalElements, std::string> chosen = chooseElements(reading.elements, satellite);
  // chooseElements answers with an error text when no set matches the name or number asked for.
  if (const auto* missing = std::get_if<std::string>(&chosen)) {
    loading.error = *missing;
    return loading;
  }
  const auto& elements = std::get<OrbitalElements>(chosen);
  // A set without a name is known by its catalogue number: a nameless set numbered 12345 shows as
  // "12345" in every later message.
  loading.satellite =
      elements.name.empty() ? std::to_string(elements.catalogueNumber) : elements.name;
  const std::variant<Sgp4Propagator, Sgp4Error> propagator = Sgp4Propagator::create(elements);
  if (const auto* error = std::get_if<Sgp4Error>(&propagator)) {
    loading.error =
        "the elements of " + loading.satellite + " give no orbit: " + sgp4ErrorText(*error);
    return loading;
  }
  // sky is set only here, at the very end, so callers tell success by sky being non-null rather
  // than by error being empty.
  loading.sky = std::make_unique<ElementSky>(std::get<Sgp4Propagator>(propagator), station);
  return loading;
}

}  // namespace kwel::generator
