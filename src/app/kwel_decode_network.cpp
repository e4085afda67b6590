// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode-network: kwel-decode with the live sources and InfluxDB, which
// need Qt Network and Qt SerialPort. kwel-decode execs it for the runs that
// need them, so that a run from files to files never loads those libraries.
#include "cli/network_parts.h"
#include "cli/run.h"

int main(int argc, char** argv) {
  return kwel::runDecoder(argc, argv, &kwel::networkParts());
}
