// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode handing a run that needs the network to kwel-decode-network,
// with the same arguments, so that what it says and its exit code are those
// of kwel-decode.
#pragma once

namespace kwel {

// Replaces this process with kwel-decode-network: beside an installed
// kwel-decode in libexec, else beside it in a build tree. Returns only when
// that failed, said on standard error, with the exit code. A Ctrl+C that
// came or comes meanwhile reaches the new program.
int handOffToNetworkProgram(char* const* argv);

}  // namespace kwel
