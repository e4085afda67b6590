// kwel-make-capture: writes a sample capture file made by the generator.
//
//   kwel-make-capture --preset one-pass|one-day|stress [--frames N] [--seed S] --out FILE
//
// Exit status 0 when written, 2 for a usage error, 1 when the file cannot be
// written. The file appears only when complete: it is written beside its
// final name and renamed over it.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "capture_generator.h"

namespace {

namespace gen = kwel::generator;

constexpr std::string_view kUsage =
    "Usage: kwel-make-capture --preset one-pass|one-day|stress [--frames N] [--seed S] --out FILE\n"
    "\n"
    "Writes a deterministic sample capture (.kss) of the KWEL satellite.\n"
    "  --preset NAME  one-pass: one pass of about 10 minutes;\n"
    "                 one-day: the passes of one day;\n"
    "                 stress: exactly N frames, about half of them beacons\n"
    "  --frames N     the frame count of the stress preset (default 100000)\n"
    "  --seed S       any other seed gives another capture (default 20140119)\n"
    "  --out FILE     where the capture goes\n"
    "  --help         this text\n";

struct Arguments {
  std::optional<gen::CapturePreset> preset;
  std::optional<std::int64_t> frames;
  std::uint64_t seed = gen::kDefaultSeed;
  std::string out;
  bool help = false;
};

struct UsageError {
  std::string message;
};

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
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // --option value or --option=value
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (name != "--preset" && name != "--frames" && name != "--seed" && name != "--out")
      throw UsageError{"unknown argument '" + std::string(arg) + "'"};
    if (!value) {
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
    } else {
      parsed.out = std::string(*value);
    }
  }
  if (parsed.help) return parsed;
  if (!parsed.preset) throw UsageError{"--preset is required"};
  if (parsed.out.empty()) throw UsageError{"--out is required"};
  if (parsed.frames) {
    if (*parsed.preset != gen::CapturePreset::Stress)
      throw UsageError{"--frames applies only to the stress preset"};
    if (*parsed.frames < 1 || *parsed.frames > gen::kMaxStressFrames)
      throw UsageError{"--frames must be between 1 and " + std::to_string(gen::kMaxStressFrames)};
  }
  return parsed;
}

class FileSink : public gen::CaptureSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void writeFrame(std::span<const std::uint8_t> kissBytes) override {
    if (failed_ != 0) return;
    if (std::fwrite(kissBytes.data(), 1, kissBytes.size(), file_) != kissBytes.size())
      failed_ = errno != 0 ? errno : EIO;
  }
  int failure() const { return failed_; }

 private:
  std::FILE* file_;
  int failed_ = 0;
};

// Writes to a temporary name beside the target and renames it over the
// target, so an interrupted run never leaves half a capture under its name.
// Returns an error text, empty when written.
std::string writeCapture(const Arguments& args, gen::CaptureSummary& summary) {
  const std::filesystem::path target(args.out);
  std::filesystem::path temporary = target;
  temporary += ".partial";
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  FileSink sink(file);
  gen::CaptureOptions options;
  options.preset = *args.preset;
  options.seed = args.seed;
  if (args.frames) options.frames = *args.frames;
  std::string internalError;
  try {
    summary = gen::generateCapture(options, sink);
  } catch (const std::exception& error) {
    internalError = error.what();
  }
  int failure = sink.failure();
  if (std::fflush(file) != 0 && failure == 0) failure = errno;
  if (std::fclose(file) != 0 && failure == 0) failure = errno;
  std::error_code ec;
  if (failure != 0 || !internalError.empty()) {
    std::filesystem::remove(temporary, ec);
    return internalError.empty() ? std::strerror(failure) : "generator failure: " + internalError;
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return ec.message();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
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
  gen::CaptureSummary summary;
  const std::string error = writeCapture(parsed, summary);
  if (!error.empty()) {
    std::cerr << "kwel-make-capture: " << parsed.out << " could not be written: " << error << "\n";
    return 1;
  }
  std::cout << parsed.out << ": " << summary.frames << " frames, " << summary.beacons
            << " beacons, " << summary.bytes << " bytes\n";
  return 0;
}
