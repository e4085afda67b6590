// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the ground-station network's JSON array of frames.
#include "network_reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kwel::fuzzing::fuzzNetworkReader<kwel::NetworkJsonReader>(data, size, "[");
}
