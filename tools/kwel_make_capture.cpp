// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-make-capture: writes a sample capture file made by the generator.
//
//   kwel-make-capture --preset one-pass|one-day|stress|sdr-pass [--frames N] [--seed S]
//                     [--format kss|lines|json] --out FILE
//   kwel-make-capture --preset ... --wav FILE [--passes N] [--real-time]
//   ... --tle PATH [--satellite NAME|NUMBER] --station LAT,LON[,ALT]|LOCATOR [--start TIME]
//
// Exit status 0 when written, 2 for a usage error or elements and a station
// that give no capture, 1 when the file cannot be written. The file appears only when complete: it
// is written beside its final name and renamed over it.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "afsk_audio.h"
#include "capture_generator.h"
#include "decode/utc_time.h"
#include "element_sky.h"
#include "network_frames_writer.h"
#include "orbit/station.h"

namespace {

namespace gen = kwel::generator;

// Printed on stdout for --help, and on stderr after the message of every usage error.
constexpr std::string_view kUsage =
    "Usage: kwel-make-capture --preset one-pass|one-day|stress|sdr-pass [--frames N] [--seed S]\n"
    "                         [--format kss|lines|json] --out FILE\n"
    "       kwel-make-capture --preset ... --wav FILE [--passes N] [--real-time]\n"
    "       kwel-make-capture ... --tle PATH [--satellite NAME|NUMBER]\n"
    "                         --station LAT,LON[,ALT]|LOCATOR [--start TIME]\n"
    "\n"
    "Writes a deterministic sample capture (.kss) of the KWEL satellite, or the\n"
    "sound of its radio frames as a 1200-baud packet modem sends them.\n"
    "  --preset NAME  one-pass: one pass of about 10 minutes;\n"
    "                 one-day: the passes of one day;\n"
    "                 stress: exactly N frames, about half of them beacons;\n"
    "                 sdr-pass: one pass with an SDR decoder's time stamps and\n"
    "                 no station frames\n"
    "  --frames N     the frame count of the stress preset (default 100000)\n"
    "  --seed S       any other seed gives another capture (default 20140119)\n"
    "  --format F     kss: the capture (default); lines or json: its radio frames as\n"
    "                 the ground-station network publishes them, timed by the stamps\n"
    "  --out FILE     where the capture goes\n"
    "  --wav FILE     where the audio goes: Bell 202 AFSK, 48 kHz 16-bit mono WAV\n"
    "  --passes N     the audio of the first N passes only\n"
    "  --real-time    frames in the audio as far apart as when they were heard\n"
    "                 (otherwise 0.15 s apart)\n"
    "  --tle PATH     the passes, look angles and sunlight of these orbital\n"
    "                 elements (TLE or OMM JSON) over --station instead of\n"
    "                 made-up ones: a pass that climbs to 10 degrees, or the\n"
    "                 passes of a day, from the start on\n"
    "  --satellite S  the element set of this name or catalogue number\n"
    "                 (default the file's first)\n"
    "  --station S    latitude,longitude[,altitude in m] or a Maidenhead locator\n"
    "  --start TIME   e.g. 2026-10-17T06:00:00Z (default the preset's day)\n"
    "  --help         this text\n";

// The command line as parsed. An unset field means the option was not given, and the checks after
// the parsing loop rely on that to tell which options go together.
struct Arguments {
  std::optional<gen::CapturePreset> preset;
  std::optional<std::int64_t> frames;
  std::uint64_t seed = gen::kDefaultSeed;
  // Also left unset by --format kss, so only lines and json change what FileSink writes.
  std::optional<gen::NetworkFormat> network;  // none: the capture itself
  std::string out;
  std::string wav;
  // 0 means --passes was not given, since the parser refuses any value below 1.
  int passes = 0;
  bool realTime = false;
  bool help = false;
  std::string tle;
  std::string satellite;
  // Present only when the --station text was read as a station; --tle requires it.
  std::optional<kwel::Station> station;
  std::optional<std::int64_t> startMs;
};

// Thrown only by the parser and caught only in main, which prints it with the usage text and exits
// with status 2.
struct UsageError {
  std::string message;
};

// Takes only text that is wholly one number of the type. "12x" stops from_chars early and is
// refused, a value outside the type's range is refused, and "-1" for the unsigned seed is refused
// because from_chars reads no minus sign for unsigned types.
template <typename Number>
Number parseNumber(std::string_view option, std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw UsageError{std::string(option) + " needs a whole number, not '" + std::string(text) +
                     "'"};
  return value;
}

Arguments parseArguments(const std::vector<std::string_view>& args) {
  Arguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Help does not end parsing: later arguments are still read, so an unknown one still fails,
    // but the checks after the loop are skipped.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg == "--real-time") {
      parsed.realTime = true;
      continue;
    }
    // --option value or --option=value
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Only a "--" argument is split, at its first '=', so "--out=a=b" names --out with the value
    // "a=b".
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    constexpr std::array<std::string_view, 11> kValued{
        "--preset", "--frames",    "--seed",    "--format", "--out", "--wav",
        "--passes", "--satellite", "--station", "--start",  "--tle"};
    // Unknown names fail before any value is taken, so a stray word or "-x" is refused rather than
    // swallowed.
    if (std::find(kValued.begin(), kValued.end(), name) == kValued.end())
      throw UsageError{"unknown argument '" + std::string(arg) + "'"};
    if (!value) {
      // The next argument is taken as the value whatever it looks like, so "--out --seed" writes
      // to a file named "--seed"; only a missing value at the end is an error.
      if (i + 1 >= args.size()) throw UsageError{std::string(name) + " needs a value"};
      value = args[++i];
    }
    if (name == "--preset") {
      parsed.preset = gen::presetNamed(*value);
      if (!parsed.preset) throw UsageError{"unknown preset '" + std::string(*value) + "'"};
    } else if (name == "--frames") {
      parsed.frames = parseNumber<std::int64_t>(name, *value);
    } else if (name == "--seed") {
      parsed.seed = parseNumber<std::uint64_t>(name, *value);
    } else if (name == "--wav") {
      parsed.wav = std::string(*value);
    } else if (name == "--passes") {
      parsed.passes = parseNumber<int>(name, *value);
      if (parsed.passes < 1) throw UsageError{"--passes needs a number from 1 on"};
    } else if (name == "--tle") {
      parsed.tle = std::string(*value);
      if (parsed.tle.empty()) throw UsageError{"--tle needs a file"};
    } else if (name == "--satellite") {
      parsed.satellite = std::string(*value);
    } else if (name == "--station") {
      // readStation's own error text is passed on after the option's name.
      const kwel::StationReading reading = kwel::readStation(*value);
      if (!reading.station) throw UsageError{"--station: " + reading.error};
      parsed.station = reading.station;
    } else if (name == "--start") {
      // isoTimeMs gives nullopt for text it cannot read as a time.
      parsed.startMs = kwel::isoTimeMs(*value);
      if (!parsed.startMs)
        throw UsageError{"--start needs a time such as 2026-10-17T06:00:00Z, not '" +
                         std::string(*value) + "'"};
    } else if (name == "--format") {
      if (*value == "lines") {
        parsed.network = gen::NetworkFormat::Lines;
      } else if (*value == "json") {
        parsed.network = gen::NetworkFormat::Json;
      } else if (*value != "kss") {
        throw UsageError{"unknown format '" + std::string(*value) + "'"};
      }
    } else {
      // kValued has no other name left after the branches above, so this is --out.
      parsed.out = std::string(*value);
    }
  }
  if (parsed.help) return parsed;
  if (!parsed.preset) throw UsageError{"--preset is required"};
  if (parsed.out.empty() && parsed.wav.empty()) throw UsageError{"--out or --wav is required"};
  if (!parsed.out.empty() && !parsed.wav.empty())
    throw UsageError{"--out and --wav are written one at a time"};
  // --passes and --real-time shape only the audio, so they are refused without --wav.
  if (parsed.wav.empty() && (parsed.passes != 0 || parsed.realTime))
    throw UsageError{"--passes and --real-time go with --wav"};
  if (!parsed.wav.empty() && parsed.network) throw UsageError{"--format goes with --out"};
  // --station, --satellite and --start matter only to the orbit, so "--station JO62" without --tle
  // is refused.
  if (parsed.tle.empty() && (parsed.station || !parsed.satellite.empty() || parsed.startMs))
    throw UsageError{"--station, --satellite and --start go with --tle"};
  if (!parsed.tle.empty() && !parsed.station) throw UsageError{"--tle needs --station"};
  if (!parsed.tle.empty() && *parsed.preset == gen::CapturePreset::Stress)
    throw UsageError{"--tle does not go with the stress preset"};
  // The frame range is checked here as well, so a bad --frames is a usage error with status 2
  // rather than a generator failure with status 1.
  if (parsed.frames) {
    if (*parsed.preset != gen::CapturePreset::Stress)
      throw UsageError{"--frames applies only to the stress preset"};
    if (*parsed.frames < 1 || *parsed.frames > gen::kMaxStressFrames)
      throw UsageError{"--frames must be between 1 and " + std::to_string(gen::kMaxStressFrames)};
  }
  return parsed;
}

// The capture's bytes, or its frames in a network format.
class FileSink : public gen::CaptureSink {
 public:
  // In a network format, the writer's opening text goes to the file at once, before any frame.
  // Without one, each frame's KISS bytes go to the file unchanged.
  FileSink(std::FILE* file, std::optional<gen::NetworkFormat> network) : file_(file) {
    if (network) {
      network_.emplace(*network);
      network_->begin(text_);
      write({reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()});
    }
  }
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    if (!network_) {
      write(kissBytes);
      return;
    }
    // text_ is reused for each frame and cleared first, so only this frame's text is written.
    text_.clear();
    network_->addKissFrame(kissBytes, text_);
    write({reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()});
  }
  // Must follow the last frame, to write the network format's closing text. The plain capture
  // needs nothing.
  void finish() {
    if (!network_) return;
    text_.clear();
    network_->end(text_);
    write({reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()});
  }
  int failure() const { return failed_; }
  // Counts only the frames the network writer took; 0 for the plain capture.
  std::int64_t published() const { return network_ ? network_->framesWritten() : 0; }

 private:
  // The first failure sticks: later writes are dropped, and failed_ keeps that errno, or EIO when
  // fwrite left errno at 0.
  void write(std::span<const std::uint8_t> bytes) {
    if (failed_ != 0) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      failed_ = errno != 0 ? errno : EIO;
  }

  std::FILE* file_;
  std::optional<gen::NetworkFramesWriter> network_;
  std::string text_;
  int failed_ = 0;
};

// frames keeps the generator's default unless --frames was given, and sky is null without --tle.
gen::CaptureOptions captureOptions(const Arguments& args, const gen::SkyTrack* sky) {
  gen::CaptureOptions options;
  options.preset = *args.preset;
  options.seed = args.seed;
  if (args.frames) options.frames = *args.frames;
  options.sky = sky;
  options.startMs = args.startMs;
  return options;
}

// The sky of --tle over --station, with a pass for the preset; nothing and
// the reason printed otherwise.
std::unique_ptr<gen::ElementSky> loadSky(const Arguments& args) {
  gen::ElementSkyLoading loading = gen::loadElementSky(args.tle, args.satellite, *args.station);
  for (const std::string& warning : loading.warnings)
    std::cerr << "kwel-make-capture: " << args.tle << ": warning: " << warning << "\n";
  if (!loading.sky) {
    std::cerr << "kwel-make-capture: " << args.tle << ": " << loading.error << "\n";
    return nullptr;
  }
  // The same start the generator will use, so a preset that would find no pass is refused before
  // any file is opened.
  const std::int64_t startMs = args.startMs.value_or(gen::presetStartMs(*args.preset));
  // An empty list means the preset has no pass to write. Every preset except one-day is told it
  // needs a pass that climbs to 10 degrees.
  if (gen::skyPassesOf(*args.preset, *loading.sky, startMs).empty()) {
    const bool onePass = *args.preset != gen::CapturePreset::OneDay;
    std::cerr << "kwel-make-capture: " << loading.satellite << " makes no pass over the station"
              << (onePass ? " that climbs to 10 degrees" : "") << " within 24 hours from "
              << gen::formatStampTime(startMs) << "\n";
    return nullptr;
  }
  return std::move(loading.sky);
}

// Writes to a temporary name beside the target and renames it over the
// target, so an interrupted run never leaves half a capture under its name.
// Returns an error text, empty when written.
// published counts the frames written in a network format.
std::string writeCapture(const Arguments& args, const gen::SkyTrack* sky,
                         gen::CaptureSummary& summary, std::int64_t& published) {
  // --out day.kss is first written as day.kss.partial.
  const std::filesystem::path target(args.out);
  std::filesystem::path temporary = target;
  temporary += ".partial";
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  // The strerror text of fopen's errno; no file exists yet, so there is nothing to remove.
  if (file == nullptr) return std::strerror(errno);
  FileSink sink(file, args.network);
  const gen::CaptureOptions options = captureOptions(args, sky);
  std::string internalError;
  // A throw from the generator, such as a sky with no answer at some time, becomes the error text.
  // finish and published run only after the whole capture was generated.
  try {
    summary = gen::generateCapture(options, sink);
    sink.finish();
    published = sink.published();
  } catch (const std::exception& error) {
    internalError = error.what();
  }
  // The first write error outranks flush and close errors; theirs are taken only when nothing
  // failed before.
  int failure = sink.failure();
  if (std::fflush(file) != 0 && failure == 0) failure = errno;
  if (std::fclose(file) != 0 && failure == 0) failure = errno;
  std::error_code ec;
  // On any failure the partial file is removed, and a generator failure is reported in place of
  // the write errno.
  if (failure != 0 || !internalError.empty()) {
    std::filesystem::remove(temporary, ec);
    return internalError.empty() ? std::strerror(failure) : "generator failure: " + internalError;
  }
  // std::filesystem::rename replaces an existing file at the target. On error the partial file is
  // removed and the error's message returned.
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return ec.message();
  }
  return {};
}

// The audio goes beside its name too, renamed over it when complete.
std::string writeAudio(const Arguments& args, const gen::SkyTrack* sky, double& seconds,
                       std::int64_t& frames) {
  const std::filesystem::path target(args.wav);
  std::filesystem::path temporary = target;
  temporary += ".partial";
  gen::WavWriter wav;
  // A WAV that cannot be opened is reported with errno's text, and nothing has been written yet.
  if (!wav.open(temporary.string())) return std::strerror(errno);
  gen::RadioAudioSink sink(wav, args.realTime, args.passes);
  const gen::CaptureOptions options = captureOptions(args, sky);
  std::string problem;
  try {
    // The summary is not needed here: the counts printed come from the audio sink.
    gen::generateCapture(options, sink);
  } catch (const std::exception& error) {
    problem = "generator failure: " + std::string(error.what());
  }
  // errno is cleared, so a failing finish or close that sets none is reported as EIO rather than
  // as some older errno.
  errno = 0;
  const bool written = sink.finish() && wav.close();
  if (problem.empty() && !written) problem = std::strerror(errno != 0 ? errno : EIO);
  std::error_code ec;
  // The rename happens only when generation, finish and close all succeeded.
  if (problem.empty()) std::filesystem::rename(temporary, target, ec);
  if (!problem.empty() || ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return problem.empty() ? ec.message() : problem;
  }
  // seconds and frames are set only on success, after the rename.
  seconds = sink.seconds();
  frames = sink.framesWritten();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program's name, is skipped.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  Arguments parsed;
  try {
    parsed = parseArguments(args);
  } catch (const UsageError& error) {
    std::cerr << "kwel-make-capture: " << error.message << "\n" << kUsage;
    return 2;
  }
  if (parsed.help) {
    std::cout << kUsage;
    return 0;
  }
  std::unique_ptr<gen::ElementSky> sky;
  // The sky is loaded before any file is opened, so bad elements or a missing pass leave no
  // partial file and exit with status 2.
  if (!parsed.tle.empty()) {
    sky = loadSky(parsed);
    if (!sky) return 2;
  }
  // The parser allows only one of --wav and --out, so exactly one of the two writes runs.
  if (!parsed.wav.empty()) {
    double seconds = 0;
    std::int64_t frames = 0;
    const std::string error = writeAudio(parsed, sky.get(), seconds, frames);
    if (!error.empty()) {
      std::cerr << "kwel-make-capture: " << parsed.wav << " could not be written: " << error
                << "\n";
      return 1;
    }
    std::cout << parsed.wav << ": " << frames << " radio frames, " << seconds << " s of audio\n";
    return 0;
  }
  gen::CaptureSummary summary;
  std::int64_t published = 0;
  const std::string error = writeCapture(parsed, sky.get(), summary, published);
  if (!error.empty()) {
    std::cerr << "kwel-make-capture: " << parsed.out << " could not be written: " << error << "\n";
    return 1;
  }
  // published counts the frames the network writer took, printed beside the capture's own frame
  // and beacon counts.
  if (parsed.network) {
    std::cout << parsed.out << ": " << published << " radio frames of a capture of "
              << summary.frames << " frames, " << summary.beacons << " beacons\n";
  } else {
    std::cout << parsed.out << ": " << summary.frames << " frames, " << summary.beacons
              << " beacons, " << summary.bytes << " bytes\n";
  }
  return 0;
}
