// SPDX-License-Identifier: GPL-3.0-or-later
// The propagator against the published verification set: every element set
// of SGP4-VER.TLE propagated over its start, stop and step minutes, each
// state within 1 mm and 1 mm/s of tcppver.out, and the sets that fail
// failing with the report's code at the time where the expected output
// stops. Both files come with python3-sgp4 (scripts/install-deps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/sgp4.h"
#include "orbit/tle_reader.h"

namespace kwel {
namespace {

constexpr const char* kVerificationDir = "/usr/lib/python3/dist-packages/sgp4/";
constexpr double kMaxPositionErrorKm = 1e-6;
constexpr double kMaxVelocityErrorKmPerSecond = 1e-6;

struct ExpectedState {
  double minutes;
  double position[3];
  double velocity[3];
};

struct VerificationCase {
  int index = 0;
  std::string line1, line2;
  double startMinutes = 0, stopMinutes = 0, stepMinutes = 0;
  std::vector<ExpectedState> expected;
  std::string loadError;  // the files could not be read
};

// The sets whose expected output stops early, and why. One fails already at
// its epoch; the output then repeats the state before it.
struct ExpectedError {
  std::int64_t catalogueNumber;
  Sgp4Error error;
  bool atEpoch;
};
constexpr ExpectedError kExpectedErrors[] = {
    {22312, Sgp4Error::MeanEccentricity, false}, {28350, Sgp4Error::MeanEccentricity, false},
    {28872, Sgp4Error::Decayed, false},          {29141, Sgp4Error::Decayed, false},
    {33333, Sgp4Error::SemiLatusRectum, false},  {33334, Sgp4Error::PerturbedEccentricity, true},
    {20413, Sgp4Error::Decayed, false},
};

std::vector<std::string> fileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<VerificationCase> loadCases() {
  const std::string tlePath = std::string(kVerificationDir) + "SGP4-VER.TLE";
  const std::string outPath = std::string(kVerificationDir) + "tcppver.out";
  const std::vector<std::string> tleLines = fileLines(tlePath);
  const std::vector<std::string> outLines = fileLines(outPath);
  if (tleLines.empty() || outLines.empty()) {
    VerificationCase missing;
    missing.loadError = "cannot read " + tlePath + " and " + outPath +
                        ": install the Debian package python3-sgp4 (scripts/install-deps)";
    return {missing};
  }
  std::vector<VerificationCase> cases;
  for (std::size_t i = 0; i + 1 < tleLines.size(); ++i) {
    if (!tleLines[i].starts_with("1 ") || !tleLines[i + 1].starts_with("2 ")) continue;
    VerificationCase c;
    c.index = static_cast<int>(cases.size());
    c.line1 = tleLines[i];
    c.line2 = tleLines[i + 1].substr(0, 69);
    std::istringstream(tleLines[i + 1].substr(69)) >> c.startMinutes >> c.stopMinutes >>
        c.stepMinutes;
    cases.push_back(c);
    ++i;
  }
  // The output's blocks ("<number> xx", then one line per time) in the same order.
  int block = -1;
  for (const std::string& line : outLines) {
    if (line.find("xx") != std::string::npos) {
      ++block;
      continue;
    }
    if (block < 0 || block >= static_cast<int>(cases.size())) continue;
    ExpectedState s{};
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &s.minutes, &s.position[0],
                    &s.position[1], &s.position[2], &s.velocity[0], &s.velocity[1],
                    &s.velocity[2]) == 7) {
      cases[static_cast<std::size_t>(block)].expected.push_back(s);
    }
  }
  if (block + 1 != static_cast<int>(cases.size())) {
    cases.front().loadError = "tcppver.out has " + std::to_string(block + 1) + " blocks for " +
                              std::to_string(cases.size()) + " element sets";
  }
  return cases;
}

// The times of the verification program: the epoch, then start, start +
// step, ... with stop itself last, summed the same way.
std::vector<double> timesOf(const VerificationCase& c) {
  std::vector<double> times{0.0};
  double t = c.startMinutes;
  if (std::fabs(t) > 1.0e-8) t -= c.stepMinutes;
  while (t < c.stopMinutes) {
    t += c.stepMinutes;
    if (t > c.stopMinutes) t = c.stopMinutes;
    times.push_back(t);
  }
  return times;
}

// gtest names the case by its catalogue number instead of dumping its bytes.
void PrintTo(const VerificationCase& c, std::ostream* out) {
  *out << (c.line1.size() >= 7 ? c.line1.substr(2, 5) : "no element set");
}

class Sgp4Verification : public ::testing::TestWithParam<VerificationCase> {};

TEST_P(Sgp4Verification, MatchesTheReferenceOutput) {
  const VerificationCase& c = GetParam();
  ASSERT_TRUE(c.loadError.empty()) << c.loadError;
  const ElementReading reading = readTleText(c.line1 + "\n" + c.line2 + "\n");
  ASSERT_TRUE(reading.ok()) << reading.error;
  ASSERT_EQ(reading.elements.size(), 1u);
  const std::int64_t number = reading.elements.front().catalogueNumber;
  const auto entry = std::ranges::find(kExpectedErrors, number, &ExpectedError::catalogueNumber);
  const ExpectedError* expectedError = entry == std::end(kExpectedErrors) ? nullptr : entry;

  const auto created = Sgp4Propagator::create(reading.elements.front());
  if (expectedError != nullptr && expectedError->atEpoch) {
    ASSERT_TRUE(std::holds_alternative<Sgp4Error>(created));
    EXPECT_EQ(std::get<Sgp4Error>(created), expectedError->error);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Sgp4Propagator>(created))
      << sgp4ErrorText(std::get<Sgp4Error>(created));
  const Sgp4Propagator& propagator = std::get<Sgp4Propagator>(created);

  double maxPosition = 0, maxVelocity = 0;
  std::size_t next = 0;
  for (double t : timesOf(c)) {
    const Sgp4Result result = propagator.at(t);
    if (next == c.expected.size()) {
      ASSERT_NE(expectedError, nullptr) << "the expected output stops before " << t;
      EXPECT_EQ(result.error, expectedError->error)
          << "at " << t << ": " << sgp4ErrorText(result.error);
      break;
    }
    const ExpectedState& want = c.expected[next++];
    ASSERT_NEAR(want.minutes, t, 1e-6);
    ASSERT_TRUE(result.ok()) << "at " << t << ": " << sgp4ErrorText(result.error);
    const Vector3& r = result.state.positionKm;
    const Vector3& v = result.state.velocityKmPerSecond;
    const double dr =
        std::hypot(r.x - want.position[0], r.y - want.position[1], r.z - want.position[2]);
    const double dv =
        std::hypot(v.x - want.velocity[0], v.y - want.velocity[1], v.z - want.velocity[2]);
    EXPECT_LE(dr, kMaxPositionErrorKm) << "position at " << t;
    EXPECT_LE(dv, kMaxVelocityErrorKmPerSecond) << "velocity at " << t;
    maxPosition = std::max(maxPosition, dr);
    maxVelocity = std::max(maxVelocity, dv);
  }
  EXPECT_EQ(next, c.expected.size()) << "expected states left over";
  std::printf("catalogue %05lld: largest differences %.3g mm, %.3g mm/s\n",
              static_cast<long long>(number), maxPosition * 1e6, maxVelocity * 1e6);
}

std::string caseName(const ::testing::TestParamInfo<VerificationCase>& info) {
  if (!info.param.loadError.empty() && info.param.line1.empty()) return "files_missing";
  return "set" + std::to_string(info.param.index) + "_" + info.param.line1.substr(2, 5);
}

INSTANTIATE_TEST_SUITE_P(PerElementSet, Sgp4Verification, ::testing::ValuesIn(loadCases()),
                         caseName);

}  // namespace
}  // namespace kwel
