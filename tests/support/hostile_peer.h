// SPDX-License-Identifier: GPL-3.0-or-later
// A peer on the loopback interface that misbehaves on purpose: it answers
// late, never, in single bytes, with floods, resets or redirects, as a test's
// script tells it. It runs on threads of its own, so it keeps misbehaving
// whatever the code under test does with its event loop, in this process or
// in a child. Every wait in it ends when the peer is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kwel::test {

struct HttpRequest {
  std::string method;  // "POST"
  std::string target;  // "/write?db=kwel&precision=ms"
  std::string headers;
  std::string body;
};

class HostilePeer;

// One accepted connection, handed to the script on its own thread.
class PeerConnection {
 public:
  PeerConnection(int socket, HostilePeer& peer);
  ~PeerConnection();
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  // One HTTP request: the header and a Content-Length body, at most 64 MiB,
  // also kept in the peer's requests(). False when the client closed first
  // or the peer is stopping.
  bool readRequest(HttpRequest& request);
  // Reads and drops what comes until the client closes or the peer stops.
  void drain();
  // False when the client is gone or the peer stops.
  bool send(std::string_view bytes);
  // One byte, then a pause, until all is sent, the client leaves or the
  // peer stops.
  bool trickle(std::string_view bytes, std::chrono::milliseconds pause);
  // chunk again and again, as fast as the client takes it, up to limit
  // bytes. Returns the bytes sent.
  std::uint64_t flood(std::string_view chunk, std::uint64_t limit);
  // Holds the connection open, reading nothing, until the client leaves or
  // the peer stops.
  void stayQuiet();
  // Ends the connection with a TCP reset instead of a close.
  void reset();

 private:
  bool waitFor(short events);

  int socket_;
  HostilePeer& peer_;
};

class HostilePeer {
 public:
  using Script = std::function<void(PeerConnection&, int connectionIndex)>;

  // Listens on 127.0.0.1 at a free port; each connection runs the script.
  explicit HostilePeer(Script script);
  ~HostilePeer();
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;

  std::uint16_t port() const { return port_; }
  int connections() const { return connections_.load(); }
  // The requests the scripts read, in order.
  std::vector<HttpRequest> requests() const;
  bool stopping() const { return stopping_.load(); }

 private:
  friend class PeerConnection;
  void addRequest(const HttpRequest& request);
  void acceptLoop();

  Script script_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<HttpRequest> requests_;
};

// A port on 127.0.0.1 that is listened on and never answers: its backlog is
// full, so a client's connection attempt waits (SYN sent, never answered)
// until the client gives up.
class UnansweredPort {
 public:
  UnansweredPort();
  ~UnansweredPort();
  UnansweredPort(const UnansweredPort&) = delete;
  UnansweredPort& operator=(const UnansweredPort&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  std::uint16_t port_ = 0;
};

// "HTTP/1.1 <status> <reason>", the headers given (each ending in "\r\n"),
// Content-Length and the body.
std::string httpAnswer(int status, std::string_view reason, std::string_view body = {},
                       std::string_view headers = {});

}  // namespace kwel::test
