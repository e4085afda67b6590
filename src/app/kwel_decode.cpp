// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode: the viewer's decoding and exports without a window. Decodes
// capture files as one load and writes the CSV of all beacons, the TLM table
// of one of them, or the satellite's text messages; or reads a live source
// (a TNC over TCP or a serial line) and writes each beacon and message as it
// arrives. The program itself lives in src/cli. It links no network: live
// sources and InfluxDB are kwel-decode-network's, which it hands such runs.
#include "cli/run.h"

int main(int argc, char** argv) {
  return kwel::runDecoder(argc, argv, nullptr);
}
