// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's audio: the AX.25 check sequence, the WAV file, and frames
// placed as far apart as they were heard. That a TNC decodes it is shown by
// the end-to-end test with direwolf.
#include "afsk_audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace kwel::generator {
namespace {

TEST(AfskAudio, TheFrameCheckSequenceOfX25) {
  const std::string check = "123456789";  // the CRC catalogue's check input
  EXPECT_EQ(ax25Fcs({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0x906E);
  EXPECT_EQ(ax25Fcs({}), 0x0000);
}

TEST(AfskAudio, StampTimesReadBackAsWritten) {
  for (const std::int64_t ms : {0LL, 1'390'134'896'789LL, 951'827'696'001LL, 4'102'444'799'999LL}) {
    EXPECT_EQ(parseStampTime(formatStampTime(ms) + ";1;2;3"), ms) << ms;
  }
  EXPECT_FALSE(parseStampTime("2014-01-19 12:34"));
  EXPECT_FALSE(parseStampTime("2014-01-19 12:34:5x.789 UTC"));
}

struct Audio {
  std::int64_t frames = 0;
  double seconds = 0;
  std::string file;
};

Audio audioOf(CapturePreset preset, bool realTime, int passes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("kwel-afsk-" + std::to_string(::getpid()) + "-" + std::to_string(realTime) + ".wav");
  WavWriter wav;
  EXPECT_TRUE(wav.open(path.string()));
  RadioAudioSink sink(wav, realTime, passes);
  CaptureOptions options;
  options.preset = preset;
  generateCapture(options, sink);
  EXPECT_TRUE(sink.finish());
  EXPECT_TRUE(wav.close());
  // Read in one go: a pass in real time is some 80 MB.
  std::string file(std::filesystem::file_size(path), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(file.data(), static_cast<std::streamsize>(file.size()));
  EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(file.size()));
  Audio audio{sink.framesWritten(), sink.seconds(), std::move(file)};
  std::filesystem::remove(path);
  return audio;
}

std::uint32_t littleEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST(AfskAudio, AWavOfTheRadioFramesOnlySpacedAsHeard) {
  const Audio compact = audioOf(CapturePreset::OnePass, false, 0);
  const GeneratedCapture capture = generateCapture(CaptureOptions{});
  EXPECT_EQ(compact.frames, capture.summary.frames - capture.summary.stationFrames);
  // RIFF, 16-bit PCM mono at 48 kHz, and sizes that match the file.
  ASSERT_GT(compact.file.size(), 44u);
  EXPECT_EQ(compact.file.substr(0, 4), "RIFF");
  EXPECT_EQ(littleEndian(compact.file, 4), compact.file.size() - 8);
  EXPECT_EQ(compact.file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(littleEndian(compact.file, 20) & 0xFFFF, 1u);  // PCM
  EXPECT_EQ(littleEndian(compact.file, 22) & 0xFFFF, 1u);  // mono
  EXPECT_EQ(littleEndian(compact.file, 24), 48000u);
  EXPECT_EQ(littleEndian(compact.file, 34) & 0xFFFF, 16u);
  EXPECT_EQ(littleEndian(compact.file, 40), compact.file.size() - 44);
  EXPECT_NEAR(compact.seconds, static_cast<double>(compact.file.size() - 44) / 96000, 1e-6);

  // In real time the audio lasts as long as the pass: from the first stamp
  // to the last, and the last frame.
  const Audio real = audioOf(CapturePreset::OnePass, true, 0);
  EXPECT_EQ(real.frames, compact.frames);
  const std::int64_t first = *parseStampTime(capture.beacons.front().stampText);
  const std::int64_t last = *parseStampTime(capture.beacons.back().stampText);
  EXPECT_GT(real.seconds, static_cast<double>(last - first) / 1000);
  EXPECT_LT(real.seconds, static_cast<double>(last - first) / 1000 + 30);

  // An SDR decoder's time stamps space the frames as well.
  const Audio sdr = audioOf(CapturePreset::SdrPass, true, 0);
  const GeneratedCapture sdrCapture = generateCapture({CapturePreset::SdrPass, kDefaultSeed, 0});
  EXPECT_EQ(sdr.frames, sdrCapture.summary.frames - sdrCapture.summary.stationFrames);
  const std::int64_t sdrFirst = *parseStampTime(sdrCapture.beacons.front().stampText);
  const std::int64_t sdrLast = *parseStampTime(sdrCapture.beacons.back().stampText);
  EXPECT_GT(sdr.seconds, static_cast<double>(sdrLast - sdrFirst) / 1000);
  EXPECT_LT(sdr.seconds, static_cast<double>(sdrLast - sdrFirst) / 1000 + 30);

  // The first pass of a day, and no more.
  const Audio day = audioOf(CapturePreset::OneDay, false, 1);
  std::int64_t firstPassFrames = 0;
  CaptureOptions dayOptions;
  dayOptions.preset = CapturePreset::OneDay;
  const GeneratedCapture wholeDay = generateCapture(dayOptions);
  EXPECT_GT(wholeDay.summary.passes, 1);
  for (const BeaconTruth& beacon : wholeDay.beacons) firstPassFrames += beacon.pass == 0 ? 1 : 0;
  EXPECT_GE(day.frames, firstPassFrames);
  EXPECT_LT(day.frames, wholeDay.summary.frames - wholeDay.summary.stationFrames);
}

}  // namespace
}  // namespace kwel::generator
