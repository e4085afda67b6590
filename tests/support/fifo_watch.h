// SPDX-License-Identifier: GPL-3.0-or-later
// A FIFO for tests of code that must never open one. A reader's open() of a
// FIFO waits for a writer, so a fault would hang the test; instead a thread
// stands ready to open it for writing, which sets such a reader free (it
// then reads an empty stream) and records that it came.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace kwel::test {

class WatchedFifo {
 public:
  explicit WatchedFifo(std::string path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_) watcher_ = std::thread([this] { watch(); });
  }
  ~WatchedFifo() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    if (made_) ::unlink(path_.c_str());
  }
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  bool made() const { return made_; }
  // Someone opened the FIFO for reading.
  bool wasOpened() const { return opened_; }

 private:
  void watch() {
    using namespace std::chrono_literals;
    while (!stop_) {
      // Succeeds only while a reader has it open or waits in open().
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        opened_ = true;
        ::close(fd);
      }
      std::this_thread::sleep_for(2ms);
    }
  }

  std::string path_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::thread watcher_;
};

}  // namespace kwel::test
