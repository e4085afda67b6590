// SPDX-License-Identifier: GPL-3.0-or-later
// Bell 202 AFSK audio of AX.25 frames, and the WAV file around it.
#include "afsk_audio.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "kiss_writer.h"
#include "radio_frames.h"

namespace kwel::generator {
namespace {

// Bell 202 tones, a 1 sent as 1200 Hz (mark) and a 0 as 2200 Hz (space); samples swing to half of
// the 16-bit range.
constexpr double kMarkHz = 1200;
constexpr double kSpaceHz = 2200;
constexpr double kAmplitude = 0.5 * 32767;
constexpr std::uint8_t kFlag = 0x7E;
// The flag is sent unstuffed, so its six ones in a row mark frame edges.
constexpr int kPreambleFlags = 40;  // a third of a second for the receiver to settle
constexpr int kClosingFlags = 3;
// The least silence before each frame; stamps more than 30 minutes apart start a new pass.
constexpr std::int64_t kPauseMs = 150;
constexpr std::int64_t kNewPassMs = 30 * 60 * 1000;

// Writes the low byte first, for the little-endian fields of the WAV header and samples.
void putLittleEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// CRC-16 as AX.25 uses it: reflected polynomial 0x8408, start 0xFFFF, result inverted; appendFrame
// sends it low byte first.
std::uint16_t ax25Fcs(std::span<const std::uint8_t> frame) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : frame) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return static_cast<std::uint16_t>(crc ^ 0xFFFF);
}

// NRZI: a 0 switches the tone and a 1 keeps it, so the receiver reads bits from tone changes, not
// tones.
void AfskModulator::appendBit(bool bit, std::vector<std::int16_t>& samples) {
  if (!bit) markTone_ = !markTone_;
  // Sample times of this bit, counted on the whole stream so that bits of
  // 40 samples each stay on the 1200-baud grid.
  const std::int64_t first = bitsSent_ * kAudioSampleRate / kAudioBaud;
  const std::int64_t last = (bitsSent_ + 1) * kAudioSampleRate / kAudioBaud;
  // Phase step per sample; phase_ carries across bits, so a tone change has no jump in the wave.
  const double step = 2 * std::numbers::pi * (markTone_ ? kMarkHz : kSpaceHz) / kAudioSampleRate;
  for (std::int64_t i = first; i < last; ++i) {
    samples.push_back(static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(phase_))));
    // Wrapping the phase keeps sin's argument small over streams of any length.
    phase_ = std::fmod(phase_ + step, 2 * std::numbers::pi);
  }
  ++bitsSent_;
}

// ones_ is kept across bytes, so a run of ones spanning two bytes is still stuffed after its fifth
// one.
void AfskModulator::appendByte(std::uint8_t byte, bool stuffed,
                               std::vector<std::int16_t>& samples) {
  for (int i = 0; i < 8; ++i) {  // least significant bit first
    const bool bit = ((byte >> i) & 1) != 0;
    appendBit(bit, samples);
    if (!stuffed) continue;
    ones_ = bit ? ones_ + 1 : 0;
    if (ones_ == 5) {  // five ones in a row: a 0 follows, so data never looks like a flag
      appendBit(false, samples);
      ones_ = 0;
    }
  }
}

void AfskModulator::appendFrame(std::span<const std::uint8_t> ax25,
                                std::vector<std::int16_t>& samples) {
  for (int i = 0; i < kPreambleFlags; ++i) appendByte(kFlag, false, samples);
  // Flags do not update ones_, so a run left over from the last frame's data is cleared here
  // before new data is counted.
  ones_ = 0;
  for (const std::uint8_t byte : ax25) appendByte(byte, true, samples);
  // The FCS covers the unstuffed frame bytes, but is itself stuffed like data.
  const std::uint16_t fcs = ax25Fcs(ax25);
  appendByte(static_cast<std::uint8_t>(fcs & 0xFF), true, samples);
  appendByte(static_cast<std::uint8_t>(fcs >> 8), true, samples);
  for (int i = 0; i < kClosingFlags; ++i) appendByte(kFlag, false, samples);
}

// Zero samples for the given time, e.g. 150 ms gives 150 * rate / 1000 samples; the next tone
// starts at phase 0.
void AfskModulator::appendSilence(std::int64_t ms, std::vector<std::int16_t>& samples) {
  if (ms <= 0) return;
  samples.insert(samples.end(), static_cast<std::size_t>(ms * kAudioSampleRate / 1000), 0);
  phase_ = 0;
}

bool WavWriter::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  // Bytes 20 to 23 give PCM format 1 and one channel; the RIFF size at 4 and data size at 40 stay
  // zero until close patches them.
  std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                             'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
  putLittleEndian(header + 24, kAudioSampleRate, 4);
  putLittleEndian(header + 28, kAudioSampleRate * 2, 4);  // bytes per second
  putLittleEndian(header + 32, 2, 2);                     // bytes per sample
  putLittleEndian(header + 34, 16, 2);                    // bits per sample
  header[36] = 'd';
  header[37] = 'a';
  header[38] = 't';
  header[39] = 'a';
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  return !failed_;
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
  if (file_ == nullptr || failed_) return false;
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    putLittleEndian(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
  failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
  dataBytes_ += bytes.size();
  return !failed_;
}

// Patches both sizes: the RIFF size is the data plus the 36 header bytes after offset 8. Once
// failed_ is set the later seeks and writes are skipped, but fclose always runs.
bool WavWriter::close() {
  if (file_ == nullptr) return false;
  std::uint8_t size[4];
  putLittleEndian(size, static_cast<std::uint32_t>(dataBytes_ + 36), 4);
  failed_ = failed_ || std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file_) != 4;
  putLittleEndian(size, static_cast<std::uint32_t>(dataBytes_), 4);
  failed_ = failed_ || std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file_) != 4;
  failed_ = std::fclose(file_) != 0 || failed_;
  file_ = nullptr;
  return !failed_;
}

WavWriter::~WavWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

// Reads only the first 23 characters at fixed places and returns milliseconds since 1970, e.g.
// "1970-01-02 00:00:01.000" gives 86 400 000 + 1000 = 86 401 000; any non-digit where a number
// belongs gives nullopt.
std::optional<std::int64_t> parseStampTime(std::string_view text) {
  // "2014-01-19 12:34:56.789 UTC": fixed places.
  if (text.size() < 23) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t width) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  const auto ms = number(20, 3);
  if (!year || !month || !day || !hour || !minute || !second || !ms) return std::nullopt;
  using namespace std::chrono;
  const sys_days date{year_month_day{std::chrono::year{*year},
                                     std::chrono::month{static_cast<unsigned>(*month)},
                                     std::chrono::day{static_cast<unsigned>(*day)}}};
  return duration_cast<milliseconds>(date.time_since_epoch()).count() +
         ((*hour * 60LL + *minute) * 60 + *second) * 1000 + *ms;
}

RadioAudioSink::RadioAudioSink(WavWriter& wav, bool realTime, int passes)
    : wav_(wav), realTime_(realTime), passesLeft_(passes) {}

// Counts buffered samples too, so timing is right before a flush.
double RadioAudioSink::seconds() const {
  return static_cast<double>(samplesWritten_ + static_cast<std::int64_t>(samples_.size())) /
         kAudioSampleRate;
}

// After a failed write ok_ stays false and later samples are dropped, but still counted, so timing
// goes on.
void RadioAudioSink::flushSamples() {
  if (ok_ && !wav_.write(samples_)) ok_ = false;
  samplesWritten_ += static_cast<std::int64_t>(samples_.size());
  samples_.clear();
}

void RadioAudioSink::writeFrame(std::span<const std::uint8_t> kissBytes) {
  if (done_) return;
  content_.clear();
  bool escape = false;
  // KISS unescape: FEND bytes are dropped; after FESC, TFEND and TFESC become FEND and FESC and
  // any other byte is kept.
  for (const std::uint8_t byte : kissBytes) {
    if (byte == kFend) continue;
    if (escape) {
      content_.push_back(byte == kTfend ? kFend : byte == kTfesc ? kFesc : byte);
      escape = false;
    } else if (byte == kFesc) {
      escape = true;
    } else {
      content_.push_back(byte);
    }
  }
  if (content_.empty()) return;
  // A station frame sends nothing; its stamp, binary first, else text, sets when the next data
  // frame is due, measured from the pass's first stamp.
  if (content_[0] == kStationCommand) {
    const std::string_view text(reinterpret_cast<const char*>(content_.data()) + 1,
                                content_.size() - 1);
    std::optional<std::int64_t> stamp = timeStampTime(content_);
    if (!stamp) stamp = parseStampTime(text);
    if (!stamp) return;
    if (lastStampMs_ && *stamp - *lastStampMs_ > kNewPassMs) {
      // passes of 0 or less means no limit; otherwise the pass that would exceed the count ends
      // the run and every later frame is ignored.
      if (passesLeft_ > 0 && --passesLeft_ == 0) {
        done_ = true;
        return;
      }
      // Rebases the new pass so its first frame follows the audio so far: at 12.0 s of audio, due
      // = 12 000 + 150 = 12 150 ms.
      firstStampMs_ = *stamp - static_cast<std::int64_t>(seconds() * 1000) - kPauseMs;
    }
    if (!firstStampMs_) firstStampMs_ = *stamp;
    lastStampMs_ = stamp;
    dueMs_ = *stamp - *firstStampMs_;
    return;
  }
  // Content byte 0 is the KISS data command; station and other commands are skipped.
  if (content_[0] != 0) return;  // only data frames go on the air
  const auto nowMs = static_cast<std::int64_t>(seconds() * 1000);
  // In real time a frame waits until its stamp is due, but never less than kPauseMs; a frame with
  // no fresh stamp gets just the pause, since dueMs_ is reset.
  const std::int64_t pause =
      realTime_ && dueMs_ ? std::max<std::int64_t>(*dueMs_ - nowMs, kPauseMs) : kPauseMs;
  dueMs_.reset();
  modulator_.appendSilence(pause, samples_);
  modulator_.appendFrame(std::span(content_).subspan(1), samples_);
  ++frames_;
  // Flushing past 2^20 samples bounds the buffer's memory.
  if (samples_.size() > 1 << 20) flushSamples();
}

bool RadioAudioSink::finish() {
  modulator_.appendSilence(500, samples_);  // the last frame's flags fully out
  flushSamples();
  return ok_;
}

}  // namespace kwel::generator
