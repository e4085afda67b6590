// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode's run: the command line read, the outputs planned and checked,
// then a load from capture files or a live session.
#pragma once

#include "cli/network_parts.h"

namespace kwel {

// The whole of kwel-decode's main(); the exit code. Without network (in
// kwel-decode itself), a run that needs it is handed, with argv, to
// kwel-decode-network before anything is read or written.
int runDecoder(int argc, char** argv, const NetworkParts* network);

}  // namespace kwel
