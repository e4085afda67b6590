// SPDX-License-Identifier: GPL-3.0-or-later
// The misbehaving loopback peer: plain sockets and threads, each wait a poll
// of 50 ms that looks at the stop flag in between.
#include "hostile_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace kwel::test {
namespace {

// Every wait in this file is cut into polls of this length so a set stop flag is seen within about
// 50 ms.
constexpr int kPollMs = 50;
constexpr std::size_t kLargestRequest = std::size_t{64} << 20;

std::size_t contentLength(const std::string& headers) {
  std::string lower(headers);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t at = lower.find("\ncontent-length:");
  if (at == std::string::npos) return 0;
  // The search string is 16 bytes long, so the number starts right after the colon; strtoull skips
  // the leading blanks, and a header block with no such line means a body of 0 bytes.
  return std::strtoull(lower.c_str() + at + 16, nullptr, 10);
}

// A socket listening on 127.0.0.1 at a free port, which goes to port.
int listenOnLoopback(int backlog, std::uint16_t& port, const char* who) {
  // Port 0 in the zeroed address lets the system pick a free port, and getsockname then reads the
  // chosen one back into address.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error(std::string(who) + " could not listen on 127.0.0.1");
  port = ntohs(address.sin_port);
  return listener;
}

}  // namespace

PeerConnection::PeerConnection(int socket, HostilePeer& peer) : socket_(socket), peer_(peer) {}

PeerConnection::~PeerConnection() {
  if (socket_ >= 0) ::close(socket_);
}

bool PeerConnection::waitFor(short events) {
  while (!peer_.stopping()) {
    pollfd entry{socket_, events, 0};
    const int ready = ::poll(&entry, 1, kPollMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

bool PeerConnection::readRequest(HttpRequest& request) {
  std::string received;
  std::size_t headerEnd = std::string::npos;
  std::size_t wanted = 0;
  char buffer[65536];
  // Reading goes on until the blank line is found and the body is complete, e.g. a header block
  // ending at 100 with Content-Length 10 needs 100 + 4 + 10 = 114 bytes.
  while (headerEnd == std::string::npos || received.size() < headerEnd + 4 + wanted) {
    if (socket_ < 0 || !waitFor(POLLIN)) return false;
    const ssize_t count = ::recv(socket_, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(count));
    if (received.size() > kLargestRequest) return false;
    if (headerEnd == std::string::npos) {
      headerEnd = received.find("\r\n\r\n");
      // The +2 keeps the CRLF of the last header line, so every header line is followed by a line
      // break in the text that contentLength searches.
      if (headerEnd != std::string::npos) wanted = contentLength(received.substr(0, headerEnd + 2));
    }
  }
  const std::string header = received.substr(0, headerEnd + 2);
  const std::size_t firstSpace = header.find(' ');
  const std::size_t secondSpace = header.find(' ', firstSpace + 1);
  request.method = header.substr(0, firstSpace);
  request.target = header.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  // headers is everything after the request line up to and including the last header's CRLF.
  request.headers = header.substr(header.find("\r\n") + 2);
  request.body = received.substr(headerEnd + 4, wanted);
  // Only a complete request is recorded; an early close, a stop or more than 64 MiB returns false
  // without recording.
  peer_.addRequest(request);
  return true;
}

void PeerConnection::drain() {
  char buffer[65536];
  // Reads and throws away data until the client closes, an error occurs or the peer stops.
  while (socket_ >= 0 && waitFor(POLLIN) && ::recv(socket_, buffer, sizeof buffer, 0) > 0) {
  }
}

bool PeerConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (socket_ < 0 || !waitFor(POLLOUT)) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the test process.
    const ssize_t count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool PeerConnection::trickle(std::string_view bytes, std::chrono::milliseconds pause) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!send(bytes.substr(i, 1))) return false;
    const auto until = std::chrono::steady_clock::now() + pause;
    for (auto now = std::chrono::steady_clock::now(); now < until;
         now = std::chrono::steady_clock::now()) {
      if (peer_.stopping()) return false;
      // The pause is slept in steps of at most kPollMs / 5 = 10 ms, so a stop cuts it short.
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          until - now, std::chrono::milliseconds(kPollMs / 5)));
    }
  }
  return true;
}

std::uint64_t PeerConnection::flood(std::string_view chunk, std::uint64_t limit) {
  std::uint64_t sent = 0;
  while (sent < limit && !chunk.empty()) {
    // The chunk is repeated and the last copy cut to what remains, e.g. chunk 4096 and limit 10000
    // send 4096, 4096 and 1808 bytes; a copy counts only when send returns true for all of it.
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - sent));
    if (!send(chunk.substr(0, size))) break;
    sent += size;
  }
  return sent;
}

void PeerConnection::stayQuiet() {
  while (socket_ >= 0 && waitFor(POLLIN)) {
    // Only a close (or a reset) is awaited: whatever else comes stays unread.
    char byte = 0;
    // A peek reads nothing away, so received data keeps the socket readable; the sleep keeps the
    // loop from spinning on it, and a peek of 0 means the client closed.
    const ssize_t count = ::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

void PeerConnection::reset() {
  if (socket_ < 0) return;
  // A linger time of zero makes close abort the connection with a reset instead of an orderly FIN.
  const linger abort{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(socket_);
  socket_ = -1;
}

HostilePeer::HostilePeer(Script script) : script_(std::move(script)) {
  listener_ = listenOnLoopback(16, port_, "the hostile peer");
  acceptor_ = std::thread([this] { acceptLoop(); });
}

HostilePeer::~HostilePeer() {
  stopping_.store(true);
  // Joining the acceptor first means no worker can be added after the swap below.
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> workers;
  {
    const std::lock_guard lock(mutex_);
    // Workers are joined outside the lock because they call addRequest, which takes mutex_.
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
}

void HostilePeer::acceptLoop() {
  while (!stopping_.load()) {
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, kPollMs) <= 0) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // Each accepted connection takes the next number from connections_, and the script runs on its
    // own worker thread.
    const int index = connections_.fetch_add(1);
    const std::lock_guard lock(mutex_);
    workers_.emplace_back([this, socket, index] {
      PeerConnection connection(socket, *this);
      script_(connection, index);
    });
  }
}

std::vector<HttpRequest> HostilePeer::requests() const {
  const std::lock_guard lock(mutex_);
  // The list is copied under the lock, so callers get a snapshot while workers go on adding.
  return requests_;
}

void HostilePeer::addRequest(const HttpRequest& request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(request);
}

UnansweredPort::UnansweredPort() {
  listener_ = listenOnLoopback(0, port_, "the unanswered port");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  const socklen_t length = sizeof address;
  // Connections never accepted fill the backlog; the system then leaves
  // every further SYN unanswered.
  for (int i = 0; i < 3; ++i) {
    // Non-blocking sockets make connect return at once instead of waiting for the handshake; its
    // result is not checked.
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (filler < 0) break;
    ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
    fillers_.push_back(filler);
  }
}

UnansweredPort::~UnansweredPort() {
  // The fillers are closed before the listener that holds their queued connections.
  for (const int filler : fillers_) ::close(filler);
  if (listener_ >= 0) ::close(listener_);
}

std::string httpAnswer(int status, std::string_view reason, std::string_view body,
                       std::string_view headers) {
  std::string answer = "HTTP/1.1 " + std::to_string(status) + ' ' + std::string(reason) + "\r\n";
  answer += headers;
  // headers must end each of its lines with CRLF; the computed Content-Length closes the header
  // block, e.g. httpAnswer(200, "OK", "hi", "") yields "HTTP/1.1 200 OK\r\nContent-Length:
  // 2\r\n\r\nhi".
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  answer += body;
  return answer;
}

}  // namespace kwel::test
