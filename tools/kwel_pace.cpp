// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-pace: copies a WAV file to standard output at the rate it plays, so
// that a software TNC reading its standard input hears a pass as long as the
// pass lasted.
//
//   kwel-pace FILE
//
// The rate is read from the file's header (bytes per second at offset 28).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: kwel-pace FILE\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "kwel-pace: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::uint8_t header[44];
  if (std::fread(header, 1, sizeof header, in) != sizeof header) {
    std::fprintf(stderr, "kwel-pace: %s: not a WAV file\n", argv[1]);
    return 1;
  }
  const std::uint32_t bytesPerSecond = header[28] | header[29] << 8 | header[30] << 16 |
                                       static_cast<std::uint32_t>(header[31]) << 24;
  if (bytesPerSecond == 0) {
    std::fprintf(stderr, "kwel-pace: %s: no rate in its header\n", argv[1]);
    return 1;
  }
  std::fwrite(header, 1, sizeof header, stdout);
  // A tenth of a second at a time, each due at its own time from the start,
  // so that no delay adds up.
  std::vector<std::uint8_t> block(bytesPerSecond / 10);
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t n = 1;; ++n) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), in);
    if (count == 0) break;
    std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * (n - 1)));
    if (std::fwrite(block.data(), 1, count, stdout) != count || std::fflush(stdout) != 0) return 1;
  }
  std::fclose(in);
  return 0;
}
