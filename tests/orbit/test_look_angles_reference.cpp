// SPDX-License-Identifier: GPL-3.0-or-later
// Look angles against an independent implementation: python3-ephem, with its
// own SGP4 and frames, over a day of a low orbit seen from one station, every
// minute, geometric (its observer's pressure 0, so no refraction).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "orbit/element_reader.h"
#include "orbit/orbit_context.h"

namespace kwel {
namespace {

// The system's interpreter: another one first on PATH may lack ephem.
constexpr const char* kPython = "/usr/bin/python3";

const std::string kName = "ISS (ZARYA)";
const std::string kLine1 = "1 25544U 98067A   24122.50000000  .00016717  00000-0  30092-3 0  9995";
const std::string kLine2 = "2 25544  51.6393 185.2133 0004514  68.4567  58.6301 15.50100107451230";
constexpr std::int64_t kStartSeconds = 1714564800;  // 2024-05-01 12:00 UTC, the epoch
constexpr int kSamples = 1440;
constexpr int kStepSeconds = 60;
const Station kStation{52.52, 13.40, 35};

constexpr const char* kScript = R"py(
import sys, math, datetime
try:
    import ephem
except ImportError:
    print("no ephem")
    sys.exit(3)
name, l1, l2, lat, lon, alt, start, count, step = sys.argv[1:10]
sat = ephem.readtle(name, l1, l2)
obs = ephem.Observer()
obs.lat = math.radians(float(lat))
obs.lon = math.radians(float(lon))
obs.elevation = float(alt)
obs.pressure = 0
for i in range(int(count)):
    t = int(start) + i * int(step)
    obs.date = ephem.Date(datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=t))
    sat.compute(obs)
    print(t, repr(math.degrees(sat.az)), repr(math.degrees(sat.alt)))
)py";

struct Sample {
  std::int64_t seconds = 0;
  double azimuthDeg = 0;
  double elevationDeg = 0;
};

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// ephem's look angles, or a failure naming what is missing.
testing::AssertionResult ephemSamples(std::vector<Sample>& samples) {
  std::ostringstream command;
  command << kPython << " -c " << quoted(kScript) << ' ' << quoted(kName) << ' ' << quoted(kLine1)
          << ' ' << quoted(kLine2) << ' ' << kStation.latitudeDeg << ' ' << kStation.longitudeDeg
          << ' ' << kStation.altitudeM << ' ' << kStartSeconds << ' ' << kSamples << ' '
          << kStepSeconds;
  std::FILE* pipe = ::popen(command.str().c_str(), "r");
  if (pipe == nullptr) return testing::AssertionFailure() << kPython << " could not be started";
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output.starts_with("no ephem"))
    return testing::AssertionFailure()
           << "python3-ephem is missing: install the Debian package python3-ephem "
              "(scripts/install-deps)";
  if (status != 0) return testing::AssertionFailure() << kPython << " failed: " << output;
  std::istringstream lines(output);
  Sample sample;
  while (lines >> sample.seconds >> sample.azimuthDeg >> sample.elevationDeg)
    samples.push_back(sample);
  if (samples.size() != static_cast<std::size_t>(kSamples))
    return testing::AssertionFailure() << "ephem gave " << samples.size() << " samples";
  return testing::AssertionSuccess();
}

TEST(LookAnglesReference, ADayOfALowOrbitAgreesWithEphemWithinAHundredthOfADegree) {
  std::vector<Sample> reference;
  ASSERT_TRUE(ephemSamples(reference));

  const ElementReading reading = readElementText(kName + "\n" + kLine1 + "\n" + kLine2 + "\n");
  ASSERT_TRUE(reading.ok()) << reading.error;
  ASSERT_TRUE(reading.warnings.empty());
  auto made = OrbitContext::create(reading.elements.front(), kStation);
  ASSERT_TRUE(std::holds_alternative<OrbitContext>(made));
  const OrbitContext& context = std::get<OrbitContext>(made);

  double worstElevation = 0;
  double worstAzimuth = 0;
  int aboveHorizon = 0;
  for (const Sample& sample : reference) {
    const SkyAnswer ours = context.at(sample.seconds * 1000);
    ASSERT_TRUE(ours.ok());
    const double elevation = std::fabs(ours.position.elevationDeg - sample.elevationDeg);
    EXPECT_LT(elevation, 0.01) << "elevation at " << sample.seconds;
    worstElevation = std::max(worstElevation, elevation);
    if (sample.elevationDeg > 0) ++aboveHorizon;
    // Near the zenith (and the nadir, on the far side of the Earth) the
    // azimuth turns fast and says little: a few metres move it by 0.01°.
    if (std::fabs(sample.elevationDeg) < 89) {
      const double azimuth =
          std::fabs(std::remainder(ours.position.azimuthDeg - sample.azimuthDeg, 360.0));
      EXPECT_LT(azimuth, 0.01) << "azimuth at " << sample.seconds;
      worstAzimuth = std::max(worstAzimuth, azimuth);
    }
  }
  // The day holds passes, so the angles were compared where they matter too.
  EXPECT_GT(aboveHorizon, 20);
  RecordProperty("worst_elevation_deg", std::to_string(worstElevation));
  RecordProperty("worst_azimuth_deg", std::to_string(worstAzimuth));
}

}  // namespace
}  // namespace kwel
