// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-make-capture run as a process: its options, exit codes and messages,
// and that the file it writes is the generator's capture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "network_frames_writer.h"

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

TEST_F(MakeCapture, HelpGoesToStandardOutput) {
  const ProcessRun r = run("--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--preset one-pass|one-day|stress"), std::string::npos);
  EXPECT_TRUE(r.err.empty());
}

}  // namespace
}  // namespace kwel
