// SPDX-License-Identifier: GPL-3.0-or-later
// A live session of kwel-decode: --live or --serial until the peer closes or
// Ctrl+C.
#pragma once

#include "cli/options.h"

namespace kwel {

// The exit code.
int runLive(const Options& options);

}  // namespace kwel
