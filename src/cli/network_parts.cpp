// SPDX-License-Identifier: GPL-3.0-or-later
// The network parts as kwel-decode-network links them.
#include "cli/network_parts.h"

#include "cli/influx_outlet.h"
#include "cli/live_run.h"

namespace kwel {

const NetworkParts& networkParts() {
  static constexpr NetworkParts kParts{&runLive, &sendLoadToInflux};
  return kParts;
}

}  // namespace kwel
