// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the ground-station network's text lines.
#include "network_reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kwel::fuzzing::fuzzNetworkReader<kwel::NetworkLineReader>(data, size,
                                                                   "2014-01-19 10:54:15|00\n");
}
