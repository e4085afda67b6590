// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-make-capture run as a process: its options, exit codes and messages,
// and that the file it writes is the generator's capture, over made-up passes
// or those of orbital elements.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "element_sky.h"
#include "network_frames_writer.h"
#include "orbit/station.h"

namespace kwel {
namespace {

namespace fs = std::filesystem;
using generator::CaptureOptions;
using generator::CapturePreset;
using generator::generateCapture;
using generator::GeneratedCapture;
using generator::kDefaultSeed;
using generator::kDefaultStressFrames;

struct ProcessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MakeCapture : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("kwel-make-capture-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  ProcessRun run(const std::string& arguments) const {
    const std::string command = std::string(KWEL_BINARY_DIR) + "/tools/kwel-make-capture " +
                                arguments + " >" + (dir_ / "stdout").string() + " 2>" +
                                (dir_ / "stderr").string();
    const int status = std::system(command.c_str());
    ProcessRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(dir_ / "stdout");
    r.err = readText(dir_ / "stderr");
    return r;
  }

  fs::path dir_;
};

TEST_F(MakeCapture, RejectsWrongArgumentsWithAUsageError) {
  const std::string out = (dir_ / "c.kss").string();
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"--out " + out, "--preset is required"},
      {"--preset one-pass", "--out or --wav is required"},
      {"--preset one-pass --out " + out + " --wav " + out, "one at a time"},
      {"--preset one-pass --real-time --out " + out, "go with --wav"},
      {"--preset one-pass --passes 0 --wav " + out, "--passes needs a number from 1 on"},
      {"--preset moon --out " + out, "unknown preset 'moon'"},
      {"--preset one-pass --format csv --out " + out, "unknown format 'csv'"},
      {"--preset one-pass --frames 10 --out " + out, "only to the stress preset"},
      {"--preset stress --frames 0 --out " + out, "--frames must be between"},
      {"--preset stress --frames 12x --out " + out, "--frames needs a whole number"},
      {"--preset stress --seed -3 --out " + out, "--seed needs a whole number"},
      {"--preset one-pass --out " + out + " --colour", "unknown argument '--colour'"},
      {"--preset", "--preset needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProcessRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: kwel-make-capture"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(MakeCapture, WritesExactlyTheGeneratorsCapture) {
  const struct {
    std::string arguments;
    CaptureOptions options;
  } cases[] = {
      {"--preset one-pass", {CapturePreset::OnePass, kDefaultSeed, kDefaultStressFrames}},
      {"--preset=one-day --seed=77", {CapturePreset::OneDay, 77, kDefaultStressFrames}},
      {"--preset stress --frames 500 --seed 9", {CapturePreset::Stress, 9, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path out = dir_ / "capture.kss";
    const ProcessRun r = run(c.arguments + " --out " + out.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const GeneratedCapture expected = generateCapture(c.options);
    const std::string written = readText(out);
    EXPECT_TRUE(std::vector<std::uint8_t>(written.begin(), written.end()) == expected.bytes);
    EXPECT_NE(r.out.find(std::to_string(expected.summary.beacons) + " beacons"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "capture.kss.partial"));
  }
}

// The capture's frames as the network would publish them, frame by frame.
class NetworkText : public generator::CaptureSink {
 public:
  explicit NetworkText(generator::NetworkFormat format) : writer_(format) { writer_.begin(text); }
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    writer_.addKissFrame(kissBytes, text);
  }
  std::string finish() {
    writer_.end(text);
    return text;
  }
  std::string text;

 private:
  generator::NetworkFramesWriter writer_;
};

TEST_F(MakeCapture, WritesTheCapturesFramesInTheNetworksFormats) {
  for (const auto& [name, format] : {std::pair{"lines", generator::NetworkFormat::Lines},
                                     std::pair{"json", generator::NetworkFormat::Json}}) {
    SCOPED_TRACE(name);
    const fs::path out = dir_ / "frames";
    const ProcessRun r =
        run(std::string("--preset one-pass --format ") + name + " --out " + out.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    NetworkText expected(format);
    generateCapture(CaptureOptions{}, expected);
    EXPECT_EQ(readText(out), expected.finish());
    EXPECT_NE(r.out.find("radio frames"), std::string::npos) << r.out;
  }
}

TEST_F(MakeCapture, ReportsAnUnwritableOutputAndLeavesNothingBehind) {
  // A folder that does not exist, and a name that is a folder: the rename
  // over it fails after the capture was written beside it.
  fs::create_directories(dir_ / "taken");
  const struct {
    fs::path out;
    const char* reason;
  } cases[] = {
      {dir_ / "missing" / "c.kss", "No such file or directory"},
      {dir_ / "taken", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out.string());
    const ProcessRun r = run("--preset one-pass --out " + c.out.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.out.string() + " could not be written: " + c.reason), std::string::npos)
        << r.err;
    fs::path partial = c.out;
    partial += ".partial";
    EXPECT_FALSE(fs::exists(partial));
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
}

// KWEL as bundled, and a geostationary satellite that never rises over the
// Pacific at 160 degrees west.
constexpr const char* kKwelElements =
    "KWEL\n"
    "1 99042U 26900A   26289.50000000  .00001032  00000-0  52811-4 0  9990\n"
    "2 99042  97.5712 349.2417 0011823  85.3201 274.8812 15.14893217 73183\n";
constexpr const char* kGeostationaryElements =
    "GEO\n"
    "1 99043U 26901A   26289.50000000  .00000000  00000-0  00000-0 0  9995\n"
    "2 99043   0.0300  90.0000 0002000   0.0000 180.0000  1.00271000  1002\n";

class MakeOrbitCapture : public MakeCapture {
 protected:
  void SetUp() override {
    MakeCapture::SetUp();
    write("kwel.tle", kKwelElements);
    write("geo.tle", kGeostationaryElements);
    // Both sets, KWEL's first line with a wrong checksum: read with a warning.
    std::string both = std::string(kGeostationaryElements) + kKwelElements;
    both[both.find("9990\n")] = '7';
    write("both.tle", both);
    write("junk.tle", "KWEL\n1 99042U 26900A   26289.5x000000\n2 99042\n");
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(MakeOrbitCapture, RejectsBadElementsStationsAndTimes) {
  const std::string out = path("c.kss");
  const std::string kwel = " --tle " + path("kwel.tle");
  const struct {
    std::string arguments;
    const char* message;
    bool usage;  // a mistake in the command line, not in what it names
  } cases[] = {
      {"--preset one-pass --out " + out + kwel, "--tle needs --station", true},
      {"--preset one-pass --station JO62qm --out " + out, "go with --tle", true},
      {"--preset one-pass --start 2026-10-17T00:00:00Z --out " + out, "go with --tle", true},
      {"--preset one-pass --satellite KWEL --out " + out, "go with --tle", true},
      {"--preset stress --station JO62qm --out " + out + kwel, "not go with the stress preset",
       true},
      {"--preset one-pass --station 91,13 --out " + out + kwel,
       "--station: latitude 91 is beyond -90..90 degrees", true},
      {"--preset one-pass --station 52,-181 --out " + out + kwel,
       "--station: longitude -181 is beyond -180..180 degrees", true},
      {"--preset one-pass --station ZZ99 --out " + out + kwel, "--station: ", true},
      {"--preset one-pass --station JO62qm --start 2026-10-17 --out " + out + kwel,
       "--start needs a time such as 2026-10-17T06:00:00Z, not '2026-10-17'", true},
      {"--preset one-pass --station JO62qm --out " + out + " --tle", "--tle needs a value", true},
      {"--preset one-pass --station JO62qm --out " + out + " --tle " + path("missing.tle"),
       "missing.tle: ", false},
      {"--preset one-pass --station JO62qm --out " + out + " --tle " + path("junk.tle"),
       "junk.tle: ", false},
      {"--preset one-pass --station JO62qm --satellite SPUTNIK --out " + out + kwel,
       "no element set named or numbered 'SPUTNIK'", false},
      {"--preset one-day --station 0,-160 --out " + out + " --tle " + path("geo.tle"),
       "GEO makes no pass over the station within 24 hours from 2014-01-19 00:00:00.000 UTC",
       false},
      {"--preset sdr-pass --station 0,-160 --out " + out + " --tle " + path("geo.tle"),
       "that climbs to 10 degrees within 24 hours from 2026-10-17 00:00:00.000 UTC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProcessRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Usage: kwel-make-capture") != std::string::npos, c.usage) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(MakeOrbitCapture, WritesTheCaptureOfTheElementsOverTheStation) {
  const struct {
    std::string arguments;
    const char* elementFile;
    const char* station;
    CapturePreset preset;
    std::optional<std::int64_t> startMs;
    bool warned;
  } cases[] = {
      {"--preset sdr-pass --tle " + path("kwel.tle") + " --station JO62qm", "kwel.tle", "JO62qm",
       CapturePreset::SdrPass, std::nullopt, false},
      {"--preset=one-day --tle=" + path("kwel.tle") +
           " --satellite=99042 --station=52.5,13.4,40 --start=2026-10-17T06:00:00Z",
       "kwel.tle", "52.5,13.4,40", CapturePreset::OneDay, 1792216800000, false},
      {"--preset one-pass --tle " + path("both.tle") +
           " --satellite kwel --station jo62QM --start 2026-10-17T09:30:00.5Z",
       "both.tle", "JO62qm", CapturePreset::OnePass, 1792229400500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path out = dir_ / "capture.kss";
    const ProcessRun r = run(c.arguments + " --out " + out.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("warning: line 5: wrong checksum") != std::string::npos, c.warned)
        << r.err;

    generator::ElementSkyLoading loading =
        generator::loadElementSky(path(c.elementFile), "KWEL", *readStation(c.station).station);
    ASSERT_TRUE(loading.sky) << loading.error;
    CaptureOptions options;
    options.preset = c.preset;
    options.sky = loading.sky.get();
    options.startMs = c.startMs;
    const GeneratedCapture expected = generateCapture(options);
    ASSERT_GT(expected.beacons.size(), 20u);
    const std::string written = readText(out);
    EXPECT_TRUE(std::vector<std::uint8_t>(written.begin(), written.end()) == expected.bytes);
    EXPECT_NE(r.out.find(std::to_string(expected.summary.beacons) + " beacons"), std::string::npos)
        << r.out;
  }
}

TEST_F(MakeCapture, HelpGoesToStandardOutput) {
  const ProcessRun r = run("--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--preset one-pass|one-day|stress|sdr-pass"), std::string::npos);
  EXPECT_NE(r.out.find("--tle PATH"), std::string::npos);
  EXPECT_TRUE(r.err.empty());
}

}  // namespace
}  // namespace kwel
