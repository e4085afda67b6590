// SPDX-License-Identifier: GPL-3.0-or-later
// The state of a TCP connection after Qt has let go of it: where the system
// tells it (Linux), a reset leaves the socket closed, a peer's close leaves it
// waiting for our own.
#include "sources/tcp_end_probe.h"

#if defined(__linux__)
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kwel {

void TcpEndProbe::watch(qintptr descriptor) {
  release();
#if defined(__linux__)
  if (descriptor >= 0) fd_ = ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
#else
  Q_UNUSED(descriptor);
#endif
}

bool TcpEndProbe::peerReset() const {
#if defined(__linux__)
  if (fd_ < 0) return false;
  tcp_info info{};
  socklen_t length = sizeof info;
  return ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
         info.tcpi_state == TCP_CLOSE;
#else
  return false;
#endif
}

void TcpEndProbe::release() {
#if defined(__linux__)
  if (fd_ >= 0) ::close(fd_);
#endif
  fd_ = -1;
}

}  // namespace kwel
