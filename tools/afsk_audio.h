// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of the radio frames as a 1200-baud packet modem sends them:
// Bell 202 AFSK (mark 1200 Hz, space 2200 Hz), NRZI, HDLC flags and bit
// stuffing, and the AX.25 frame check sequence; 48 kHz, 16-bit mono WAV.
// A software TNC that hears this file decodes the frames back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture_generator.h"

namespace kwel::generator {

inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAudioBaud = 1200;

// The AX.25 frame check sequence (CRC-16 of ITU-T X.25, reflected, 0xFFFF
// in and out), sent low byte first.
std::uint16_t ax25Fcs(std::span<const std::uint8_t> frame);

// Phase-continuous AFSK: each frame after a preamble of flags, its bits
// stuffed and NRZI-coded, then the FCS and closing flags.
class AfskModulator {
 public:
  void appendFrame(std::span<const std::uint8_t> ax25, std::vector<std::int16_t>& samples);
  void appendSilence(std::int64_t ms, std::vector<std::int16_t>& samples);

 private:
  void appendBit(bool bit, std::vector<std::int16_t>& samples);  // after NRZI
  void appendByte(std::uint8_t byte, bool stuffed, std::vector<std::int16_t>& samples);

  double phase_ = 0;
  bool markTone_ = true;  // NRZI: a 0 changes the tone, a 1 keeps it
  int ones_ = 0;
  std::int64_t bitsSent_ = 0;
};

// A WAV file written as it goes: the sizes in its header are set at the end.
class WavWriter {
 public:
  // Returns false (with errno set) when the file cannot be made.
  bool open(const std::string& path);
  bool write(std::span<const std::int16_t> samples);
  // Sets the sizes and closes; false when anything failed on the way.
  bool close();
  ~WavWriter();

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

// Takes a generated capture and writes its radio frames (KISS command 0) as
// audio. realTime: frames stand as far apart as the station stamps say
// (within a pass); otherwise a short pause between frames. passes: only the
// first so many passes (a new pass begins when the stamps jump by more than
// half an hour); 0 for all.
class RadioAudioSink : public CaptureSink {
 public:
  RadioAudioSink(WavWriter& wav, bool realTime, int passes);
  void writeFrame(std::span<const std::uint8_t> kissBytes) override;
  // Writes what is pending; false when the WAV could not be written.
  bool finish();
  std::int64_t framesWritten() const { return frames_; }
  double seconds() const;

 private:
  void flushSamples();

  WavWriter& wav_;
  AfskModulator modulator_;
  std::vector<std::int16_t> samples_;
  std::vector<std::uint8_t> content_;
  bool realTime_;
  int passesLeft_;
  bool done_ = false;
  bool ok_ = true;
  std::int64_t frames_ = 0;
  std::int64_t samplesWritten_ = 0;
  std::optional<std::int64_t> firstStampMs_;
  std::optional<std::int64_t> lastStampMs_;
  std::optional<std::int64_t> dueMs_;  // where the next frame starts, from the stamps
};

// Milliseconds since 1970 of a stamp text "YYYY-MM-DD hh:mm:ss.mmm UTC...".
std::optional<std::int64_t> parseStampTime(std::string_view text);

}  // namespace kwel::generator
