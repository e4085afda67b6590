// SPDX-License-Identifier: GPL-3.0-or-later
// Tells a reset by the peer from a close: Qt reads both as "the remote host
// closed the connection" and closes its socket at once, so a duplicate of the
// descriptor keeps the connection's last state readable.
#pragma once

#include <QtGlobal>

namespace kwel {

class TcpEndProbe {
 public:
  TcpEndProbe() = default;
  ~TcpEndProbe() { release(); }
  TcpEndProbe(const TcpEndProbe&) = delete;
  TcpEndProbe& operator=(const TcpEndProbe&) = delete;

  // Keeps a duplicate of a connected socket's descriptor.
  void watch(qintptr descriptor);
  // True when the connection watched was ended by a reset from the peer.
  bool peerReset() const;
  void release();

 private:
  int fd_ = -1;
};

}  // namespace kwel
